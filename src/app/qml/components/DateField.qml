import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// A field that shows a session date and picks another from a month calendar. `dateKey` is the date shown
// ("yyyy-MM-dd"; anything else shows today); a chosen day arrives as its key through `picked`.
Button {
    id: field

    required property string dateKey
    // The month the calendar shows while it is open.
    property int shownYear: 0
    property int shownMonth: 1

    signal picked(string key)

    function showMonth(delta) {
        const month = SessionsViewLogic.shiftMonth(shownYear, shownMonth, delta)
        shownYear = month.year
        shownMonth = month.month
    }

    text: SessionsViewLogic.pickerText(dateKey)
    icon.source: SymbolIcons.source("calendar")
    onClicked: {
        const shown = SessionsViewLogic.pickerDate(dateKey)
        shownYear = shown.year
        shownMonth = shown.month
        calendar.open()
    }

    Popup {
        id: calendar

        objectName: "calendar"
        y: field.height + 4
        padding: 12
        // The calendar takes the keyboard while it is open, on the day shown: Escape closes it and gives the
        // keyboard back to the field.
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        ColumnLayout {
            spacing: 8

            RowLayout {
                Layout.fillWidth: true

                ToolButton {
                    objectName: "previousMonth"
                    icon.source: SymbolIcons.source("chevron.left")
                    Accessible.name: "Previous month"
                    onClicked: field.showMonth(-1)
                }
                Label {
                    text: SessionsViewLogic.monthTitle(field.shownYear, field.shownMonth)
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                ToolButton {
                    objectName: "nextMonth"
                    icon.source: SymbolIcons.source("chevron.right")
                    Accessible.name: "Next month"
                    onClicked: field.showMonth(1)
                }
            }

            DayOfWeekRow {
                locale: grid.locale
                Layout.fillWidth: true
            }

            MonthGrid {
                id: grid

                year: field.shownYear
                month: field.shownMonth - 1
                locale: Qt.locale()
                focus: true
                Layout.fillWidth: true

                delegate: AbstractButton {
                    id: day

                    required property var model
                    readonly property string key: SessionsViewLogic.dateKey(model.year, model.month + 1,
                                                                           model.day)
                    readonly property bool chosen: key === field.dateKey

                    objectName: "day-" + key
                    focus: chosen
                    implicitWidth: 30
                    implicitHeight: Brand.smallControlHeight
                    hoverEnabled: true
                    onClicked: {
                        field.picked(key)
                        calendar.close()
                    }

                    background: Rectangle {
                        radius: Brand.controlRadius - 1
                        color: day.chosen ? Brand.accent : day.down ? Brand.accentPressed
                                                                    : day.hovered ? Brand.accentWash : "transparent"
                    }
                    contentItem: Label {
                        text: day.model.day
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        // The days of the months around stand back.
                        color: day.chosen ? Brand.accentText : day.model.month === grid.month ? TextStyle.text
                                                                                            : TextStyle.tertiary
                        font.weight: day.model.today || day.chosen ? Font.DemiBold : Font.Normal
                    }

                    // Close around the day: the grid leaves little room between days.
                    FocusRing {
                        shown: day.visualFocus
                        offset: 2
                        itemRadius: Brand.controlRadius - 1
                    }
                }
            }
        }
    }
}
