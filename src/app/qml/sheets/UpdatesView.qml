import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The updates sheet: the installed version, one check against the update feed, its outcome, and for a newer
// release its notes and the way to its download. It checks as soon as it is shown. Every presentation
// starts fresh.
Item {
    id: sheet

    signal done()

    implicitWidth: 510
    implicitHeight: content.implicitHeight + 56

    UpdatesCheck {
        id: check
    }

    Component.onCompleted: check.start()

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 28
        spacing: 18

        ColumnLayout {
            spacing: 5
            Layout.fillWidth: true
            Label {
                text: "ORV Voridez updates"
                font.pixelSize: TextStyle.title2
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "installedLine"
                text: check.installedLine
                font.pixelSize: TextStyle.caption
                color: TextStyle.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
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

        Button {
            objectName: "downloadUpdate"
            visible: check.hasRelease
            text: "Download update"
            role: "primary"
            enabled: check.canDownload(DudidirStore.isRecording, DudidirStore.busy, DudidirStore.syncing)
            onClicked: check.download(DudidirStore.isRecording, DudidirStore.busy, DudidirStore.syncing)
        }

        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "checkAgain"
                text: check.checkTitle
                enabled: !check.checking
                onClicked: check.start()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "done"
                text: "Done"
                onClicked: sheet.done()
            }
        }
    }
}
