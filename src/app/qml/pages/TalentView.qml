import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The page of the store's selected person: who they are, when and where they are called, their room
// actions, recording and reading their sides, and on the right the evaluation form with the evaluations
// saved for them.
Item {
    id: page

    readonly property var talent: TalentViewLogic.page(DudidirStore.person, DudidirStore.production,
                                                       DudidirStore.busy)

    implicitWidth: talent.hasPerson ? columns.implicitWidth : empty.implicitWidth
    implicitHeight: talent.hasPerson ? columns.implicitHeight : empty.implicitHeight

    ColumnLayout {
        id: empty

        visible: !page.talent.hasPerson
        width: page.width
        spacing: 0

        Empty {
            objectName: "chooseTalent"
            title: "Choose a talent"
            detail: "Open a talent from the session roster to review details, take notes, and record."
            icon: "person.crop.rectangle"
            Layout.fillWidth: true
        }
        Button {
            objectName: "openRoster"
            text: "Open session roster"
            Layout.alignment: Qt.AlignHCenter
            onClicked: DudidirStore.screen = Screens.page("Session room")
        }
    }

    RowLayout {
        id: columns

        visible: page.talent.hasPerson
        width: page.width
        spacing: 24

        ColumnLayout {
            spacing: 20
            Layout.preferredWidth: 290
            Layout.maximumWidth: 290
            Layout.alignment: Qt.AlignTop

            Card {
                objectName: "personCard"
                padding: 22
                Layout.fillWidth: true

                ColumnLayout {
                    spacing: 18

                    Avatar {
                        person: DudidirStore.person ?? {}
                        size: 94
                    }
                    Label {
                        objectName: "talentName"
                        text: page.talent.name
                        font.pixelSize: TextStyle.title1
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    Label {
                        text: page.talent.role
                        font.pixelSize: TextStyle.title3
                        color: TextStyle.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                        Layout.topMargin: -12
                    }
                    Badge {
                        objectName: "talentArrival"
                        text: page.talent.badge
                        color: Brand.greenTint
                    }
                    Divider {}
                    RowLayout {
                        spacing: 8

                        SymbolIcon {
                            symbol: "clock"
                            size: 14
                            color: TextStyle.text
                        }
                        Label {
                            objectName: "callTime"
                            text: page.talent.callTime
                        }
                    }
                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true

                        SymbolIcon {
                            symbol: "mappin.and.ellipse"
                            size: 14
                            color: TextStyle.text
                        }
                        Label {
                            objectName: "location"
                            text: page.talent.location
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                    Label {
                        objectName: "bio"
                        text: page.talent.bio
                        font.pixelSize: TextStyle.callout
                        color: TextStyle.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "recordTake"
                        role: TalentViewLogic.role(objectName, evaluation.savable)
                        text: "Record a take"
                        icon.source: SymbolIcons.source("video")
                        enabled: page.talent.editEnabled
                        onClicked: DudidirStore.screen = Screens.page("Record")
                    }
                    Button {
                        objectName: "readSides"
                        text: "Read saved sides"
                        onClicked: DudidirStore.screen = Screens.page("Script reader")
                    }
                }
            }

            Card {
                objectName: "roomActions"
                padding: 22
                Layout.fillWidth: true

                ColumnLayout {
                    spacing: 14

                    Label {
                        text: "Room actions"
                        font.pixelSize: TextStyle.headline
                        font.weight: Font.DemiBold
                    }
                    Repeater {
                        model: page.talent.actions

                        delegate: Button {
                            required property var modelData

                            objectName: "roomAction-" + modelData.action
                            text: modelData.title
                            enabled: page.talent.editEnabled
                            destructive: modelData.destructive
                            onClicked: DudidirStore.actOn(modelData.action, DudidirStore.person.id)
                        }
                    }
                }
            }
        }

        EvaluationForm {
            id: evaluation

            personId: DudidirStore.person?.id ?? ""
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
    }
}
