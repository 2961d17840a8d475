import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The line of one booked person (a person's map from the store): portrait, name and role (which open the
// talent page), call time, room state, the next room action and the button of the person's check-in code.
// Rows of a list keep their state (an open code sheet) when fed through a KeyedListModel. Every column but the
// name and the action has a width of its own that no row's content changes (PersonColumns), so that the
// times, states and actions of a list's rows, and the titles above them, line up at any width.
Item {
    id: row

    required property var person
    // Whether the person's check-in code sheet is open.
    readonly property bool showCode: codeSheet.item?.visible ?? false

    readonly property var shown: PersonRowLogic.row(person, DudidirStore.production, DudidirStore.busy)

    objectName: "row-" + (person?.id ?? "")
    implicitWidth: line.implicitWidth
    implicitHeight: line.implicitHeight + 20

    PersonColumns {
        id: line

        anchors.fill: parent
        anchors.topMargin: 10
        anchors.bottomMargin: 10

        talent: RowLayout {
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: line.spacing

            Avatar {
                person: row.person
                size: 40
            }

            AbstractButton {
                id: openTalent

                objectName: "openTalent-" + (row.person?.id ?? "")
                Layout.fillWidth: true
                Accessible.name: row.shown.name
                onClicked: {
                    DudidirStore.selectedPersonId = row.person.id
                    DudidirStore.screen = Screens.page("Talent")
                }

                contentItem: ColumnLayout {
                    spacing: 4

                    // A name too long for a narrow row goes on to a second line before it is cut short.
                    Label {
                        objectName: "name-" + (row.person?.id ?? "")
                        text: row.shown.name
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: row.shown.role
                        font.pixelSize: TextStyle.caption
                        color: TextStyle.secondary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        visible: row.shown.removal !== ""
                        text: row.shown.removal
                        font.pixelSize: TextStyle.caption
                        color: Brand.accentTint
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }

                // Around the name and role, which the row leaves room for above and below.
                FocusRing {
                    shown: openTalent.visualFocus
                    offset: 3
                    itemRadius: 4
                }
            }
        }

        callTime: Label {
            objectName: "callTime-" + (row.person?.id ?? "")
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            text: row.shown.callTime
            font.pixelSize: TextStyle.callout
            color: TextStyle.secondary
            elide: Text.ElideRight
        }

        arrival: Badge {
            objectName: "arrival-" + (row.person?.id ?? "")
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width)
            text: row.shown.badge
            color: Brand.tone(row.shown.badgeTone)
        }

        // The action is a button of the regular height, as the code's beside it is: one height for the
        // controls of a row.
        action: [
            Button {
                objectName: "roomAction-" + (row.person?.id ?? "")
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                visible: row.shown.actionTitle !== ""
                text: row.shown.actionTitle
                enabled: row.shown.actionEnabled
                font.pixelSize: TextStyle.callout
                onClicked: DudidirStore.actOn(row.shown.action, row.person.id)
            },
            SymbolIcon {
                anchors.centerIn: parent
                visible: row.shown.symbol !== ""
                symbol: row.shown.symbol
                size: 16
                color: TextStyle.secondary
            }
        ]

        // The code's column is kept on rows without a code, so that the columns before it stay in line. Its
        // button is square, as wide as the column.
        code: Button {
            objectName: "showCode-" + (row.person?.id ?? "")
            anchors.centerIn: parent
            implicitWidth: parent.width
            visible: row.shown.showsCode
            icon.source: SymbolIcons.source("qrcode")
            display: AbstractButton.IconOnly
            Accessible.name: "Show check-in QR code"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Show check-in QR code"
            onClicked: {
                codeSheet.active = true
                codeSheet.item.present(row.person)
            }
        }
    }

    // The sheet is made when it is first presented: a list of rows makes none until one is asked for, and
    // its file is read only then.
    Loader {
        id: codeSheet

        active: false
        source: "CheckInCodeSheet.qml"
    }
}
