import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The one layout of every sheet and dialog: the title in the title size, what the sheet holds, and at its foot
// one row of buttons: the sheet's own buttons at the start, then the one that leaves ("Cancel") and, rightmost,
// the primary button, which Return and Enter press while the keyboard is on something that leaves them (a
// field, a list, a switch); on a button they press that button. A sheet that only leaves has "Done" or "OK" as
// its primary button. The margins are the same on every sheet.
Pane {
    id: frame

    property string title
    // False while there is nothing to show yet.
    property bool contentShown: true
    // The primary button's title; none without one.
    property string primaryText
    property bool primaryEnabled: true
    property string primaryName
    // The title of the button that leaves; none without one.
    property string cancelText
    property bool cancelEnabled: true
    property string cancelName
    // What the sheet holds, in a column as wide as the sheet.
    default property alias content: body.data
    // Buttons of the sheet's own, at the start of the row.
    property alias leadingButtons: leading.data

    signal primaryClicked()
    signal cancelClicked()

    padding: 28
    background: null

    ColumnLayout {
        visible: frame.contentShown
        width: frame.availableWidth
        // A sheet of a set size gives what it has over to what it holds.
        height: frame.availableHeight
        spacing: 18

        Label {
            objectName: "sheetTitle"
            visible: frame.title !== ""
            text: frame.title
            font.pixelSize: TextStyle.title2
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        ColumnLayout {
            id: body

            spacing: 18
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        RowLayout {
            objectName: "sheetButtons"
            spacing: 10
            Layout.fillWidth: true
            Layout.topMargin: 4

            RowLayout {
                id: leading

                spacing: 10
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                id: cancel

                objectName: frame.cancelName
                visible: frame.cancelText !== ""
                text: frame.cancelText
                enabled: frame.cancelEnabled
                onClicked: frame.cancelClicked()
            }
            Button {
                id: primary

                objectName: frame.primaryName
                visible: frame.primaryText !== ""
                highlighted: true
                text: frame.primaryText
                enabled: frame.primaryEnabled
                onClicked: frame.primaryClicked()
            }
        }
    }

    // Gives the keyboard to the sheet as it opens: to its first field, else to its primary button, else to its
    // first control. Its ring shows at once, as after Tab: a sheet with one control would otherwise never show
    // where the keyboard is, since Tab there stays on it.
    function takeFocus() {
        const item = OpeningFocus.item(frame, primary)
        if (item)
            item.forceActiveFocus(Qt.TabFocusReason)
    }

    function pressPrimary(event) {
        event.accepted = primary.visible && primary.enabled
        if (event.accepted)
            primary.clicked()
    }

    // Only what the focused control leaves reaches the frame: a button presses itself, a multi-line field
    // makes a new line, a one-line field has taken its own `accepted` first.
    Keys.onReturnPressed: event => frame.pressPrimary(event)
    Keys.onEnterPressed: event => frame.pressPrimary(event)
}
