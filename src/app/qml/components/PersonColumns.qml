import QtQuick
import QtQuick.Layouts

// The columns of a line of booked people (PersonRow), shared with the titles above a list of them, so that
// each title stands over its column at any width: the talent (a portrait of 40 and the name, 60 to 175 wide),
// the call time, a space that takes what is left, the arrival, the room action and the check-in code. Every
// column but the talent's and the action's has a width that no content changes; the talent's gives up its
// room first when the line is narrow, then the action's. What a column holds is laid out within its width
// (a column is as high as the highest item in it), and the line stands its columns in its vertical middle.
RowLayout {
    id: columns

    property alias talent: talentColumn.data
    property alias callTime: callTimeColumn.data
    property alias arrival: arrivalColumn.data
    property alias action: actionColumn.data
    property alias code: codeColumn.data

    // The height of the highest of `items`, by their own heights: not by where they stand, which follows
    // the column's height.
    function tallest(items) {
        let height = 0
        for (let i = 0; i < items.length; ++i)
            height = Math.max(height, items[i].implicitHeight)
        return height
    }

    spacing: 10

    Item {
        id: talentColumn

        implicitHeight: columns.tallest(children)
        Layout.fillWidth: true
        Layout.minimumWidth: 40 + columns.spacing + 60
        Layout.preferredWidth: 40 + columns.spacing + 175
        Layout.maximumWidth: 40 + columns.spacing + 175
    }

    Item {
        id: callTimeColumn

        implicitHeight: columns.tallest(children)
        Layout.preferredWidth: 56
    }

    Item {
        Layout.fillWidth: true
    }

    Item {
        id: arrivalColumn

        implicitHeight: columns.tallest(children)
        Layout.preferredWidth: 92
    }

    Item {
        id: actionColumn

        implicitHeight: columns.tallest(children)
        Layout.fillWidth: true
        Layout.minimumWidth: 112
        Layout.preferredWidth: 140
        Layout.maximumWidth: 140
    }

    Item {
        id: codeColumn

        implicitHeight: columns.tallest(children)
        Layout.preferredWidth: Brand.controlHeight
    }
}
