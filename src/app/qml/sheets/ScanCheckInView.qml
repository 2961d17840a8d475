import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Voridez

// The scan check-in sheet: the camera's live picture reading check-in QR codes, and a field that takes a USB
// scanner's typed code or a pasted one. Every code checks its person in from the saved session, offline too,
// and every outcome is told under the field. The sheet belongs to the workspace, production, day and display
// of the moment it opened, and asks to be closed (`done`) once they change.
SheetFrame {
    id: view

    signal done()

    implicitWidth: 600
    contentShown: sheet.hasContext
    title: "Scan to check in"
    cancelText: "Done"
    cancelName: "scanDone"
    primaryText: "Check in with code"
    primaryName: "checkInWithCode"
    primaryEnabled: sheet.code !== ""
    onCancelClicked: view.done()
    onPrimaryClicked: sheet.submit()

    ScanCheckInSheet {
        id: sheet

        onDismissed: view.done()
    }

    Component.onCompleted: sheet.open()
    Component.onDestruction: sheet.close()

    Label {
        text: "Hold the Voridez QR code up to the camera. Scans and check-ins work from the saved session, "
              + "even offline."
        color: TextStyle.secondary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    Rectangle {
        objectName: "scanPicture"
        radius: 12
        color: Brand.ink
        clip: true
        Layout.fillWidth: true
        Layout.preferredHeight: 240

        CameraPreview {
            anchors.fill: parent
            preview: sheet.scanner.preview
            fillMode: VideoOutput.PreserveAspectCrop
            radius: 12
        }
    }

    Label {
        objectName: "cameraProblem"
        visible: sheet.scanner.problem !== ""
        text: sheet.scanner.problem
        color: TextStyle.secondary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    TextField {
        id: codeField

        objectName: "codeField"
        placeholderText: "USB scanner or pasted Voridez code"
        Accessible.name: placeholderText
        text: sheet.code
        focus: true
        Layout.fillWidth: true
        onTextEdited: sheet.code = text
        // Return, which USB scanners send after the code, checks in with it. The field keeps the key, so that
        // the sheet does not press "Check in with code" a second time; with no code yet it is told why.
        Keys.onReturnPressed: sheet.submit()
        Keys.onEnterPressed: sheet.submit()
    }

    // A text edit rather than a label: a label is always read as plain text, never heard as it appears.
    TextEdit {
        objectName: "scanMessage"
        visible: sheet.message !== ""
        text: sheet.message
        readOnly: true
        selectByMouse: true
        font.pixelSize: TextStyle.callout
        color: TextStyle.text
        selectionColor: Brand.accent
        selectedTextColor: Brand.accentText
        wrapMode: TextEdit.Wrap
        // The result of the last code: a screen reader reads it, and hears it as it appears.
        Accessible.role: Accessible.Notification
        Accessible.name: sheet.message
        Announcer.text: text
        Layout.fillWidth: true
    }
}
