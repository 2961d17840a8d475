import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The check-in reminder sheet: the talent of the day who have not checked in, the ones chosen and the
// channels, the reminder's text, and one request asking the service to send it. It needs a connection and
// sends nothing in a rehearsal. `done` asks to close it.
SheetFrame {
    id: view

    // False while the request is under way: the sheet stays until it is answered.
    readonly property bool closable: sheet.closeEnabled

    signal done()

    implicitWidth: 600
    contentShown: sheet.hasContext
    title: "Check-in reminders"
    cancelText: sheet.closeTitle
    cancelName: "closeReminders"
    cancelEnabled: sheet.closeEnabled
    primaryText: sheet.sendTitle
    primaryName: "sendReminders"
    primaryEnabled: sheet.sendEnabled
    onCancelClicked: view.done()
    onPrimaryClicked: sheet.startSend()

    CheckInReminderSheet {
        id: sheet
    }

    Component.onCompleted: sheet.open()

    Label {
        text: "Only selected talent who have not checked in will be contacted. ORV checks attendance again "
              + "before sending. A connection is required."
        color: TextStyle.secondary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    RowLayout {
        spacing: 20
        enabled: sheet.choicesEnabled

        Switch {
            objectName: "email"
            text: "Email"
            checked: sheet.email
            onToggled: sheet.email = checked
        }
        Switch {
            objectName: "sms"
            text: "Text message"
            checked: sheet.sms
            onToggled: sheet.sms = checked
        }
    }

    // A day may have thousands yet to arrive: only the lines in sight are made.
    ScrollView {
        objectName: "candidates"
        enabled: sheet.choicesEnabled
        clip: true
        contentWidth: availableWidth
        // Never wider than the view: no horizontal bar lies over the last line.
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(180, candidates.contentHeight)

        ListView {
            id: candidates

            spacing: 10
            model: KeyedListModel {
                objectName: "candidateRows"
                records: sheet.candidates
            }

            delegate: CheckBox {
                required property var record

                objectName: "remind-" + record.id
                width: ListView.view.width
                text: record.label
                checked: record.selected
                padding: 0
                onToggled: sheet.setSelected(record.id, checked)
            }
        }
    }

    Card {
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 10

            Label {
                text: "Message preview"
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
            }
            Label {
                text: sheet.preview
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                text: "Each message includes that talent’s personal check-in link."
                font.pixelSize: TextStyle.caption
                color: TextStyle.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }

    TextEdit {
        objectName: "reminderMessage"
        // The result of the last action: a screen reader reads it, and hears it as it appears.
        Accessible.role: Accessible.Notification
        Accessible.name: text
        Announcer.text: text
        visible: sheet.message !== ""
        text: sheet.message
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: TextStyle.text
        selectionColor: Brand.accent
        font.pixelSize: TextStyle.body
        Layout.fillWidth: true
    }

    Label {
        objectName: "rehearsalNote"
        visible: sheet.rehearsal
        text: "Local rehearsal · no messages are sent."
        color: TextStyle.secondary
    }
}
