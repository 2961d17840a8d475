import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// Where the work saved on this machine stands with the service: the pause switch and the sync button, every
// queued operation with its delivery state, "Verify again" for those that need attention, and the way into
// the resolve sheet for saves that were cut off while the service may have received them.
ColumnLayout {
    id: page

    // The operation whose resolve sheet is open, or null.
    property var resolving: null

    // The queue's rows and its resolve buttons, each changed by the row as the store's lists change.
    SyncQueueModel {
        id: queue

        store: DudidirStore
    }

    spacing: 20

    Card {
        objectName: "storage"
        padding: 22
        Layout.fillWidth: true

        RowLayout {
            spacing: 20

            SymbolIcon {
                symbol: "externaldrive.badge.checkmark"
                size: 38
                color: Brand.greenTint
            }
            ColumnLayout {
                spacing: 8
                Layout.fillWidth: true

                Label {
                    text: "Your work is saved here"
                    font.pixelSize: TextStyle.title2
                    font.weight: Font.DemiBold
                }
                Label {
                    text: "Session data and completed takes are encrypted on this computer."
                    color: TextStyle.secondary
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
            Switch {
                objectName: "pauseSync"
                text: "Pause sync"
                checked: DudidirStore.pauseSync
                onToggled: DudidirStore.pauseSync = checked
            }
            Button {
                objectName: "syncNow"
                role: "primary"
                text: SyncViewLogic.syncTitle(DudidirStore.syncing)
                enabled: SyncViewLogic.syncEnabled(DudidirStore.syncing, DudidirStore.busy, DudidirStore.pauseSync,
                                                   DudidirStore.rehearsal)
                onClicked: DudidirStore.startSync(false)
            }
        }
    }

    Card {
        objectName: "profileDraft"
        visible: DudidirStore.profileDraft !== null
        padding: 22
        Layout.fillWidth: true

        RowLayout {
            spacing: 8

            SymbolIcon {
                symbol: "person.crop.circle.badge.exclamationmark"
                size: 16
                color: TextStyle.text
            }
            Label {
                text: "A profile draft is saved locally"
                Layout.fillWidth: true
            }
            Button {
                objectName: "reviewDraft"
                text: "Review draft"
                onClicked: DudidirStore.screen = Screens.page("My profile")
            }
        }
    }

    Card {
        objectName: "activity"
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 18

            Label {
                text: "Activity on this device"
                font.pixelSize: TextStyle.title3
                font.weight: Font.DemiBold
            }

            Empty {
                objectName: "nothingWaiting"
                visible: queue.count === 0
                title: "Nothing waiting to sync"
                detail: "Check-ins, evaluations, and takes appear here as soon as they are saved."
                icon: "checkmark.circle"
                Layout.fillWidth: true
            }

            // Only the rows near what the window shows are made: a long day's queue holds thousands.
            LazyView {
                Layout.fillWidth: true

                ListView {
                    objectName: "queue"
                    model: queue

                    delegate: ColumnLayout {
                        id: row

                        required property var record

                        objectName: "operation-" + record.id
                        width: ListView.view.width
                        spacing: 14

                        RowLayout {
                            spacing: 14
                            Layout.fillWidth: true

                            Item {
                                implicitWidth: 28
                                implicitHeight: 20
                                Layout.alignment: Qt.AlignTop

                                SymbolIcon {
                                    anchors.centerIn: parent
                                    symbol: row.record.symbol
                                    size: 18
                                    color: Brand.accentTint
                                }
                            }
                            // A column rather than a layout: it follows its message's height when the width
                            // it is given changes the wrapping, where a nested layout kept the height of an
                            // earlier pass.
                            Column {
                                spacing: 5
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop

                                Label {
                                    objectName: "operationTitle-" + row.record.id
                                    text: row.record.title
                                    font.pixelSize: TextStyle.headline
                                    font.weight: Font.DemiBold
                                }
                                Label {
                                    objectName: "operationMessage-" + row.record.id
                                    width: parent.width
                                    text: row.record.message
                                    font.pixelSize: TextStyle.caption
                                    color: TextStyle.secondary
                                    wrapMode: Text.WordWrap
                                }
                                Label {
                                    objectName: "operationProduction-" + row.record.id
                                    text: row.record.production
                                    font.pixelSize: TextStyle.caption2
                                    color: TextStyle.secondary
                                }
                            }
                            Badge {
                                objectName: "operationBadge-" + row.record.id
                                text: row.record.badge
                                color: Brand.tone(row.record.badgeTone)
                                Layout.alignment: Qt.AlignTop
                            }
                            Button {
                                objectName: "verify-" + row.record.id
                                visible: row.record.attention
                                text: "Verify again"
                                enabled: !DudidirStore.syncing
                                Layout.alignment: Qt.AlignTop
                                onClicked: DudidirStore.retry(row.record.id)
                            }
                        }
                        Divider {}
                    }
                }
            }
        }
    }

    Label {
        text: "ORV can refuse old attendance events or changed permissions. Refused items stay here for review. Keep Voridez open until syncing finishes."
        font.pixelSize: TextStyle.caption
        color: TextStyle.secondary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    Repeater {
        model: queue.resolveRows

        delegate: Button {
            required property var record

            objectName: "resolve-" + record.id
            text: record.label
            enabled: !DudidirStore.syncing
            Layout.alignment: Qt.AlignLeft
            onClicked: {
                page.resolving = record.operation
                resolveSheet.open()
            }
        }
    }

    Sheet {
        id: resolveSheet

        objectName: "resolveSheet"
        onClosed: page.resolving = null
        content: Component {
            ResolveView {
                operation: page.resolving
                onDone: resolveSheet.close()
            }
        }
    }
}
