import QtQuick
import QtQuick.Controls
import Voridez

// A modal sheet over the window, in the middle, with its content made afresh for every presentation and
// dropped when it closes: each opening starts with its own state. Escape closes it while `closable`. A screen
// reader meets a dialog named by the sheet's title; the keyboard starts where the sheet's frame puts it.
Dialog {
    id: sheet

    // What the sheet shows; built when the sheet opens.
    property Component content: null
    // False while the content must not be left (a request under way).
    property bool closable: true
    // The content while the sheet is open, else null.
    readonly property Item shown: loader.item

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    // The title is the content's own, drawn by its frame; here it names the dialog.
    title: shown?.title ?? ""
    header: null
    footer: null
    padding: 0
    topPadding: 0
    closePolicy: closable ? Popup.CloseOnEscape : Popup.NoAutoClose

    Overlay.modal: Rectangle {
        color: Brand.backdrop
    }
    background: Rectangle {
        radius: Brand.sheetRadius
        color: Brand.sheet
        border.width: 1
        border.color: Brand.line
    }

    onOpened: shown?.takeFocus()

    contentItem: Loader {
        id: loader

        active: sheet.visible
        sourceComponent: sheet.content
    }
}
