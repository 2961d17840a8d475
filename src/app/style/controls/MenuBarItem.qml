import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voridez.Style
import Voridez.Brand

// A menu's title in the menu bar, washed with the accent colour while its menu is open or under the pointer. Its
// access key is underlined only while the menu bar shows them (while Alt is held).
T.MenuBarItem {
    id: control

    // A screen reader's Press presses it as a click does.
    Accessible.onPressAction: ButtonPress.click(control)

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    hoverEnabled: true
    padding: 4
    horizontalPadding: Brand.controlInset
    spacing: 6

    // A menu starts on its first entry, so that Return chooses it at once when the menu was opened from the
    // keyboard (its access key, F10, or Left and Right from the menu beside it); the pointer moves on from it.
    Connections {
        target: control.menu

        function onOpened() {
            const menu = control.menu
            if (menu.currentIndex >= 0)
                return
            for (let at = 0; at < menu.count; ++at) {
                const entry = menu.itemAt(at)
                // Separators are no entries.
                if (entry && entry.enabled && entry.highlighted !== undefined) {
                    menu.currentIndex = at
                    return
                }
            }
        }
    }

    contentItem: MnemonicLabel {
        text: control.text
        mnemonicVisible: control.menuBar !== null && control.menuBar.mnemonicsShown === true
        font: control.font
        color: control.enabled ? TextStyle.text : TextStyle.disabled
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitHeight: Brand.controlHeight - 8
        radius: Brand.controlRadius - 2
        color: control.down || control.highlighted ? Brand.accentWash : "transparent"

        // Inside the title's field: the bar leaves no room around it.
        FocusRing {
            shown: control.visualFocus
            offset: 0
        }
    }
}
