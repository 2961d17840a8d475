import QtQuick
import QtQuick.Templates as T
import Voridez.Style

// A button that draws itself (a link, a row, a day of a calendar): as large as what it shows, and pressed by a
// screen reader's Press as a click does.
T.AbstractButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    Accessible.onPressAction: ButtonPress.click(control)
}
