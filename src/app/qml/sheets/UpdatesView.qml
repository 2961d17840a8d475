import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The updates sheet: the installed version, one check against the update feed, its outcome, and for a newer
// release its notes and the way to its download. It checks as soon as it is shown. Every presentation
// starts fresh.
SheetFrame {
    id: sheet

    signal done()

    implicitWidth: 520
    title: "ORV Voridez updates"
    // With a newer release the sheet leads to its download, else it is only read and left.
    cancelText: check.hasRelease ? "Done" : ""
    cancelName: check.hasRelease ? "done" : ""
    primaryText: check.hasRelease ? "Download update" : "Done"
    primaryName: check.hasRelease ? "downloadUpdate" : "done"
    primaryEnabled: !check.hasRelease
                    || check.canDownload(DudidirStore.isRecording, DudidirStore.busy, DudidirStore.syncing)
    onCancelClicked: sheet.done()
    onPrimaryClicked: {
        if (check.hasRelease)
            check.download(DudidirStore.isRecording, DudidirStore.busy, DudidirStore.syncing)
        else
            sheet.done()
    }

    leadingButtons: Button {
        objectName: "checkAgain"
        text: check.checkTitle
        enabled: !check.checking
        onClicked: check.start()
    }

    UpdatesCheck {
        id: check
    }

    Component.onCompleted: check.start()

    Label {
        objectName: "installedLine"
        text: check.installedLine
        font.pixelSize: TextStyle.caption
        color: TextStyle.secondary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        Layout.topMargin: -12
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: TextStyle.tertiary
        opacity: 0.5
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        BusyIndicator {
            visible: check.checking
            running: check.checking
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        TextEdit {
            objectName: "status"
            // The result of the last action: a screen reader reads it, and hears it as it appears.
            Accessible.role: Accessible.Notification
            Accessible.name: text
            Announcer.text: text
            text: check.status
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WordWrap
            color: TextStyle.text
            selectionColor: Brand.accent
            font.pixelSize: TextStyle.body
            Layout.fillWidth: true
        }
    }

    ScrollView {
        objectName: "notes"
        visible: check.hasRelease && check.notes !== ""
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(notes.implicitHeight, 160)
        ScrollBar.vertical.policy: ScrollBar.AsNeeded
        contentWidth: availableWidth

        Label {
            id: notes

            width: parent.width
            text: check.notes
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
        }
    }

    Label {
        visible: check.hasRelease
        text: "Download the update, then quit Voridez after saving your work and replace the app with the downloaded copy."
        font.pixelSize: TextStyle.caption
        color: TextStyle.secondary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
