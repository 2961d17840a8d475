import QtQuick
import QtQuick.Controls
import Voridez

// A talent's text sides as plain, read-only, selectable text at `size` points, scrolling by themselves at
// `pointsPerSecond` (0 stands still) while the reader may still scroll by hand.
Rectangle {
    id: reader

    required property string text
    property real size: 30
    property real pointsPerSecond: 0

    color: Brand.surface

    Flickable {
        id: scrolling

        objectName: "readerTextView"
        anchors.fill: parent
        contentWidth: width
        contentHeight: sides.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        TextEdit {
            id: sides

            objectName: "readerTextSides"
            // Selectable text is not in the accessible tree by itself: a screen reader reads it here.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: scrolling.width
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            leftPadding: 32
            rightPadding: 32
            topPadding: 28
            bottomPadding: 28
            // The sides in the face the script page sets them in.
            font.family: TextStyle.serif
            font.pixelSize: reader.size
            color: TextStyle.text
            selectionColor: Brand.accent
            selectedTextColor: Brand.accentText
        }

        SpacedText {
            document: sides.textDocument
            text: reader.text
            lineSpacing: reader.size * 0.35
        }

        ReaderScroller {
            view: scrolling
            pointsPerSecond: reader.pointsPerSecond
        }
    }
}
