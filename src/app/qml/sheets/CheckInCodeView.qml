import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// One person's check-in code: the personal link a phone opens to check in online, or else the desk code that
// staff scan offline, as a QR code, with a button that copies the same code as text.
SheetFrame {
    id: sheet

    required property var person
    // The code was copied while the sheet is open.
    property bool copied: false

    readonly property var code: CheckInCodeViewLogic.code(person, DudidirStore.productionId)

    signal done()

    implicitWidth: 420
    title: sheet.code.name
    primaryText: "Done"
    primaryName: "codeDone"
    onPrimaryClicked: sheet.done()

    leadingButtons: Button {
        objectName: "copyCode"
        visible: sheet.code.hasImage
        text: CheckInCodeViewLogic.copyTitle(sheet.code.link, sheet.copied)
        onClicked: {
            CheckInCodeViewLogic.copy(sheet.code.value)
            sheet.copied = true
        }
    }

    Rectangle {
        visible: sheet.code.hasImage
        color: "white"
        implicitWidth: 240 + 2 * 18
        implicitHeight: 240 + 2 * 18
        Layout.alignment: Qt.AlignHCenter

        Image {
            objectName: "qrImage"
            anchors.fill: parent
            anchors.margins: 18
            source: sheet.code.hasImage ? "image://qr/" + encodeURIComponent(sheet.code.value) : ""
            fillMode: Image.PreserveAspectFit
            // Modules stay sharp when the picture is scaled.
            smooth: false
            mipmap: false
        }
    }

    Label {
        visible: sheet.code.hasImage
        text: sheet.code.caption
        color: TextStyle.secondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
