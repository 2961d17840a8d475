import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The right column of the talent page: the evaluation of the shown person (stars, notes, a local shortlist
// choice and strength tags), saved on this device and queued for ORV, and the evaluations saved for them,
// newest first. The form empties when another person is shown.
ColumnLayout {
    id: form

    // The shown person's id.
    property alias personId: draft.personId
    // The form may be saved: its save button is then the page's primary one.
    readonly property bool savable: draft.saveEnabled

    spacing: 20

    EvaluationDraft {
        id: draft
    }

    Card {
        objectName: "evaluationForm"
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 18

            RowLayout {
                Layout.fillWidth: true

                Label {
                    text: "Your evaluation"
                    font.pixelSize: TextStyle.title3
                    font.weight: Font.DemiBold
                }
                Item { Layout.fillWidth: true }
                Badge {
                    text: "Private to the casting team"
                    color: TextStyle.secondary
                }
            }

            Label {
                text: "Overall performance"
                font.pixelSize: TextStyle.callout
                color: TextStyle.secondary
            }

            RowLayout {
                spacing: 10

                Repeater {
                    model: 5

                    delegate: AbstractButton {
                        id: star

                        required property int index
                        readonly property int stars: index + 1
                        readonly property bool lit: draft.rating >= stars

                        objectName: "star-" + stars
                        implicitWidth: 27
                        implicitHeight: 27
                        Accessible.name: draft.starsName(stars)
                        onClicked: draft.rating = stars

                        contentItem: SymbolIcon {
                            symbol: star.lit ? "star.fill" : "star"
                            size: 27
                            color: star.lit ? Brand.accentTint : TextStyle.secondary
                        }

                        FocusRing {
                            shown: star.visualFocus
                            offset: 3
                            itemRadius: 5
                        }
                    }
                }
                Label {
                    objectName: "ratingCaption"
                    text: draft.ratingCaption
                    font.pixelSize: TextStyle.caption
                    color: TextStyle.secondary
                    Layout.leftMargin: 10
                }
            }

            Label {
                text: "Performance notes"
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
            }

            ScrollView {
                objectName: "notesEditor"
                // Never wider than the view: no horizontal bar lies over the last line.
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                Layout.fillWidth: true
                Layout.preferredHeight: 150
                Layout.minimumHeight: 150

                TextArea {
                    objectName: "notes"
                    text: draft.notes
                    Accessible.name: "Performance notes"
                    wrapMode: TextEdit.Wrap
                    onTextChanged: draft.notes = text
                }
            }

            RowLayout {
                Layout.fillWidth: true

                Label {
                    objectName: "notesCounter"
                    text: draft.counter
                    font.pixelSize: TextStyle.caption
                    color: TextStyle.secondary
                }
                Item { Layout.fillWidth: true }
                RowLayout {
                    spacing: 8
                    Layout.preferredWidth: 235
                    Layout.maximumWidth: 235

                    Label {
                        text: "Local shortlist"
                    }
                    ComboBox {
                        objectName: "recommendation"
                        model: draft.recommendations
                        currentIndex: draft.recommendations.indexOf(draft.recommendation)
                        Accessible.name: "Local shortlist"
                        Layout.fillWidth: true
                        onActivated: draft.recommendation = currentText
                    }
                }
            }

            Flow {
                spacing: 8
                Layout.fillWidth: true

                Repeater {
                    model: draft.strengthOptions

                    // A toggle button: tinted while the strength is chosen.
                    delegate: Button {
                        required property string modelData

                        objectName: "strength-" + modelData
                        text: modelData
                        checkable: true
                        checked: draft.strengths.indexOf(modelData) >= 0
                        font.weight: Font.Normal
                        onToggled: draft.setStrength(modelData, checked)
                    }
                }
            }

            Button {
                objectName: "saveEvaluation"
                role: TalentViewLogic.role(objectName, form.savable)
                text: "Save evaluation on this device"
                icon.source: SymbolIcons.source("checkmark")
                enabled: draft.saveEnabled
                onClicked: draft.save()
            }

            Label {
                text: "Shortlist choices remain local. Ratings and notes queue for ORV."
                font.pixelSize: TextStyle.caption
                color: TextStyle.secondary
            }
        }
    }

    Card {
        objectName: "savedEvaluations"
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 12

            Label {
                text: "Saved evaluations"
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
            }
            Label {
                visible: draft.saved.length === 0
                text: "Your saved notes will appear here."
                color: TextStyle.secondary
            }
            Repeater {
                model: KeyedListModel {
                    values: draft.saved
                }

                delegate: RowLayout {
                    required property var record

                    objectName: "evaluation-" + record.id
                    spacing: 12
                    Layout.fillWidth: true

                    Label {
                        text: record.stars
                        color: Brand.accentTint
                        Layout.alignment: Qt.AlignTop
                    }
                    ColumnLayout {
                        spacing: 6
                        Layout.fillWidth: true

                        Label {
                            text: record.notes
                            wrapMode: Text.WordWrap
                            maximumLineCount: 6
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "evaluationStatus"
                            text: record.status
                            font.pixelSize: TextStyle.caption
                            color: TextStyle.secondary
                        }
                    }
                }
            }
        }
    }
}
