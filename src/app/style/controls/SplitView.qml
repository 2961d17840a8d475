import QtQuick
import QtQuick.Templates as T
import Voridez.Brand

// Panes side by side, parted by a hairline in the outline colour of the window's panels. The pointer takes
// hold of the hairline anywhere over a wider band around it, which lies over the panes' edges.
T.SplitView {
    id: control

    readonly property bool sideBySide: orientation === Qt.Horizontal

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    handle: Rectangle {
        id: hairline

        objectName: "splitHandle"
        implicitWidth: control.sideBySide ? 1 : control.width
        implicitHeight: control.sideBySide ? control.height : 1
        color: Brand.line
        containmentMask: Item {
            x: control.sideBySide ? -3 : 0
            y: control.sideBySide ? 0 : -3
            width: control.sideBySide ? 7 : hairline.width
            height: control.sideBySide ? hairline.height : 7
        }
    }
}
