import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The day at a glance: four headline counts, the first people of the roster, who is in the room now with
// the way into recording, and how far the day is prepared for working offline.
ColumnLayout {
    id: page

    readonly property var today: TodayViewLogic.today(DudidirStore.peopleRecords, DudidirStore.takeCount,
                                                      DudidirStore.dayRecord, DudidirStore.production,
                                                      DudidirStore.busy)

    spacing: 24

    RowLayout {
        spacing: 16
        Layout.fillWidth: true

        Metric {
            objectName: "scheduled"
            label: "Scheduled"
            value: String(page.today.scheduled)
            detail: "on the saved roster"
            icon: "calendar"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
        Metric {
            objectName: "waiting"
            label: "Waiting"
            value: String(page.today.waiting)
            detail: "checked in for the room"
            icon: "person.2"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
        Metric {
            objectName: "completed"
            label: "Completed"
            value: String(page.today.completed)
            detail: "auditions wrapped"
            icon: "checkmark.circle"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
        Metric {
            objectName: "localTakes"
            label: "Local takes"
            value: String(page.today.localTakes)
            detail: "saved on this computer"
            icon: "film"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
    }

    // The room beside the column of what is in it and how far the day is prepared; on a page too narrow for
    // the rows of the room beside that column, the column goes below them.
    GridLayout {
        columns: page.width >= 900 ? 2 : 1
        columnSpacing: 20
        rowSpacing: 20
        Layout.fillWidth: true

        Card {
            padding: 22
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop

            ColumnLayout {
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true

                    Label {
                        text: "The room, at a glance"
                        font.pixelSize: TextStyle.title3
                        font.weight: Font.DemiBold
                    }
                    Item { Layout.fillWidth: true }
                    TextLink {
                        objectName: "viewRoster"
                        text: "View roster"
                        onClicked: DudidirStore.screen = Screens.page("Session room")
                    }
                }

                Empty {
                    visible: page.today.glance.length === 0
                    title: "Your next session starts here"
                    detail: "Choose a production and save its session before going offsite."
                    icon: "calendar.badge.plus"
                    Layout.fillWidth: true
                }

                Repeater {
                    model: KeyedListModel {
                        values: page.today.glance
                    }

                    delegate: ColumnLayout {
                        id: entry

                        required property var record
                        required property int index

                        spacing: 0
                        Layout.fillWidth: true

                        PersonRow {
                            person: entry.record
                            Layout.fillWidth: true
                        }
                        Divider {
                            visible: page.today.dividers[entry.index] === true
                        }
                    }
                }
            }
        }

        ColumnLayout {
            readonly property bool beside: parent.columns > 1

            spacing: 20
            // Beside the room no wider than its widest button needs, so that the rows of the room keep their
            // actions in view; below them as wide as the page.
            Layout.minimumWidth: beside ? 264 : 0
            Layout.preferredWidth: 264
            Layout.maximumWidth: beside ? 264 : Number.POSITIVE_INFINITY
            Layout.fillWidth: !beside
            Layout.alignment: Qt.AlignTop

            Card {
                objectName: "inTheRoom"
                padding: 22
                Layout.fillWidth: true

                ColumnLayout {
                    spacing: 18

                    RowLayout {
                        spacing: 6

                        SymbolIcon {
                            symbol: "record.circle"
                            size: 12
                            color: Brand.accentTint
                        }
                        Label {
                            text: "IN THE ROOM"
                            font.pixelSize: TextStyle.caption
                            font.weight: Font.Bold
                            color: Brand.accentTint
                        }
                    }

                    Avatar {
                        visible: page.today.inRoom !== null
                        person: page.today.inRoom
                        size: 66
                    }
                    Label {
                        objectName: "inRoomName"
                        visible: page.today.inRoom !== null
                        text: visible ? PortraitLogic.avatar(page.today.inRoom).name : ""
                        font.pixelSize: TextStyle.title2
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    Label {
                        visible: page.today.inRoom !== null
                        text: page.today.inRoom?.role ?? ""
                        color: TextStyle.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "openRecording"
                        visible: page.today.inRoom !== null
                        icon.source: SymbolIcons.source("video")
                        text: "Open recording workspace"
                        enabled: page.today.recordEnabled
                        onClicked: {
                            DudidirStore.selectedPersonId = page.today.inRoom.id
                            DudidirStore.screen = Screens.page("Record")
                        }
                    }

                    Label {
                        objectName: "readyForNext"
                        visible: page.today.inRoom === null
                        text: "Ready for the next performance"
                        font.pixelSize: TextStyle.title3
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    Label {
                        visible: page.today.inRoom === null
                        text: "Call in a checked-in talent from the roster."
                        font.pixelSize: TextStyle.callout
                        color: TextStyle.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }

            Card {
                objectName: "offsite"
                padding: 22
                Layout.fillWidth: true

                ColumnLayout {
                    spacing: 12

                    RowLayout {
                        spacing: 6

                        SymbolIcon {
                            symbol: "internaldrive"
                            size: 14
                            color: TextStyle.text
                        }
                        Label {
                            text: "Offsite preparation"
                            font.pixelSize: TextStyle.headline
                            font.weight: Font.DemiBold
                        }
                    }

                    Repeater {
                        model: [
                            { "objectName": "rosterSaved", "text": "Roster saved", "holds": page.today.rosterSaved },
                            { "objectName": "detailsSaved", "text": "Talent details saved",
                              "holds": page.today.detailsSaved },
                            { "objectName": "localRecording", "text": "Local recording available", "holds": true }
                        ]

                        delegate: RowLayout {
                            id: check

                            required property var modelData

                            objectName: modelData.objectName
                            spacing: 6

                            SymbolIcon {
                                symbol: TodayViewLogic.checkSymbol(check.modelData.holds)
                                size: 14
                                color: Brand.tone(TodayViewLogic.checkTone(check.modelData.holds))
                            }
                            Label {
                                text: check.modelData.text
                                font.pixelSize: TextStyle.callout
                                color: Brand.tone(TodayViewLogic.checkTone(check.modelData.holds))
                            }
                        }
                    }

                    Label {
                        text: "Preparing a session saves its text sides, PDF scripts, and supported recordings for offline review."
                        font.pixelSize: TextStyle.caption
                        color: TextStyle.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    TextLink {
                        objectName: "reviewStorage"
                        text: "Review device storage"
                        onClicked: DudidirStore.screen = Screens.page("Sync & storage")
                    }
                }
            }
        }
    }
}
