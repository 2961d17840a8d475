import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The end of the day: three headline figures of the selected day and what to do before leaving the room, each
// with the page where it is done, and the export of the session report.
ColumnLayout {
    id: page

    readonly property var wrap: WrapViewLogic.wrap(DudidirStore.peopleRecords, DudidirStore.takeCount,
                                                   DudidirStore.pendingCount, DudidirStore.rehearsal)

    spacing: 20

    component WrapRow: RowLayout {
        id: wrapRow

        required property string rowName
        required property string title
        required property string detail
        required property string icon
        // The title of the page its button opens.
        required property string opens

        objectName: rowName
        spacing: 15
        Layout.fillWidth: true

        Item {
            implicitWidth: 35
            implicitHeight: 22

            SymbolIcon {
                anchors.centerIn: parent
                symbol: wrapRow.icon
                size: 20
                color: Brand.accentTint
            }
        }
        ColumnLayout {
            spacing: 5
            Layout.fillWidth: true

            Label {
                text: wrapRow.title
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
            }
            Label {
                objectName: wrapRow.rowName + "Detail"
                text: wrapRow.detail
                color: TextStyle.secondary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Button {
            objectName: wrapRow.rowName + "Review"
            text: "Review"
            onClicked: DudidirStore.screen = Screens.page(wrapRow.opens)
        }
    }

    RowLayout {
        spacing: 18
        Layout.fillWidth: true

        Metric {
            objectName: "finished"
            label: "Auditions finished"
            value: page.wrap.finished
            detail: "from the saved roster"
            icon: "checkmark.seal"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
        Metric {
            objectName: "takesOnDevice"
            label: "Takes on device"
            value: page.wrap.takes
            detail: "local originals retained"
            icon: "film"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
        Metric {
            objectName: "awaiting"
            label: "Awaiting ORV"
            value: page.wrap.awaiting
            detail: "saved work still to reconcile"
            icon: "arrow.triangle.2.circlepath"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
    }

    Card {
        objectName: "checklist"
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 20

            Label {
                text: "Before you leave the room"
                font.pixelSize: TextStyle.title3
                font.weight: Font.DemiBold
            }
            WrapRow {
                rowName: "arrivals"
                title: "Account for every arrival"
                detail: page.wrap.arrivals
                icon: "person.3"
                opens: "Session room"
            }
            Divider {}
            WrapRow {
                rowName: "takes"
                title: "Review the day’s takes"
                detail: "Play each take and confirm sound before leaving."
                icon: "play.rectangle"
                opens: "Recordings"
            }
            Divider {}
            WrapRow {
                rowName: "reconcile"
                title: "Reconcile saved work"
                detail: page.wrap.reconcile
                icon: "internaldrive"
                opens: "Sync & storage"
            }
            Divider {}
            Button {
                objectName: "exportReport"
                text: "Export session report…"
                onClicked: reportDialog.open()
            }
        }
    }

    ReportExport {
        id: reportDialog

        parentWindow: page.Window.window
    }
}
