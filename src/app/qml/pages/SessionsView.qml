import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The current production's session days: choose a date, refresh the schedule, prepare the chosen day for
// offline work or open it, and the schedule of every known day with whether it is available offline.
ColumnLayout {
    id: page

    readonly property var chosen: SessionsViewLogic.prepare(DudidirStore.date, DudidirStore.dayRecord,
                                                            DudidirStore.productionId, DudidirStore.busy,
                                                            DudidirStore.rehearsal)

    // Choosing a date starts afresh on it: nobody, no take and no comparison selected.
    function selectDay(key) {
        DudidirStore.date = key
        DudidirStore.selectedPersonId = null
        DudidirStore.selectedTakeId = null
        DudidirStore.comparison = []
    }

    spacing: 24

    Card {
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 18

            RowLayout {
                spacing: 10
                Layout.fillWidth: true

                Label {
                    text: "Session date"
                }
                DateField {
                    objectName: "sessionDate"
                    Accessible.name: "Session date, " + text
                    dateKey: DudidirStore.date
                    enabled: !DudidirStore.busy
                    onPicked: (key) => page.selectDay(key)
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "refreshSchedule"
                    text: "Refresh schedule"
                    icon.source: SymbolIcons.source("arrow.clockwise")
                    enabled: SessionsViewLogic.refreshEnabled(DudidirStore.busy, DudidirStore.rehearsal)
                    onClicked: DudidirStore.startLoadDates()
                }
            }

            Divider {}

            RowLayout {
                spacing: 12
                Layout.fillWidth: true

                ColumnLayout {
                    spacing: 5
                    Layout.fillWidth: true

                    Label {
                        objectName: "chosenDate"
                        text: page.chosen.title
                        font.pixelSize: TextStyle.title2
                        font.weight: Font.DemiBold
                    }
                    Label {
                        objectName: "chosenDetail"
                        text: page.chosen.detail
                        color: TextStyle.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
                BusyIndicator {
                    visible: DudidirStore.busy
                    running: visible
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                }
                Button {
                    objectName: "prepareChosen"
                    role: "primary"
                    size: "large"
                    text: page.chosen.button
                    enabled: page.chosen.enabled
                    font.pixelSize: TextStyle.title3
                    onClicked: {
                        if (page.chosen.opensRoom)
                            DudidirStore.screen = Screens.page("Session room")
                        else
                            DudidirStore.startPrepareDay()
                    }
                }
            }

            Label {
                objectName: "progress"
                visible: DudidirStore.busy
                text: DudidirStore.notice
                font.pixelSize: TextStyle.caption
                color: TextStyle.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }

    Label {
        visible: schedule.count > 0
        text: "Session schedule"
        font.pixelSize: TextStyle.title3
        font.weight: Font.DemiBold
    }

    // Only the cards near what the window shows are made; a check-in changes the count of its day's card.
    LazyView {
        visible: schedule.count > 0
        Layout.fillWidth: true

        ListView {
            spacing: 24
            model: KeyedListModel {
                id: schedule

                objectName: "scheduleRows"
                records: SessionsViewLogic.schedule(DudidirStore.daysRecords, DudidirStore.productionId,
                                                    DudidirStore.busy, DudidirStore.rehearsal)
            }

            delegate: Card {
                id: dayCard

                required property var record

                objectName: "day-" + record.id
                width: ListView.view.width
                padding: 18

                RowLayout {
                    spacing: 18

                    SymbolIcon {
                        symbol: "calendar"
                        size: 20
                        color: Brand.accentTint
                    }
                    ColumnLayout {
                        spacing: 5

                        Label {
                            text: dayCard.record.label
                            font.pixelSize: TextStyle.headline
                            font.weight: Font.DemiBold
                        }
                        Label {
                            objectName: "dayCount-" + dayCard.record.id
                            text: dayCard.record.count
                            font.pixelSize: TextStyle.callout
                            color: TextStyle.secondary
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Badge {
                        text: dayCard.record.badge
                        color: Brand.tone(dayCard.record.badgeTone)
                    }
                    Button {
                        objectName: "openDay-" + dayCard.record.id
                        text: dayCard.record.button
                        enabled: dayCard.record.enabled
                        onClicked: {
                            page.selectDay(dayCard.record.date)
                            if (dayCard.record.prepared)
                                DudidirStore.screen = Screens.page("Session room")
                            else
                                DudidirStore.startPrepareDay()
                        }
                    }
                }
            }
        }
    }

    Empty {
        objectName: "noSessions"
        visible: schedule.count === 0
        title: "No sessions loaded"
        detail: "Refresh the schedule while connected, or choose a session date above."
        icon: "calendar"
        Layout.fillWidth: true
    }
}
