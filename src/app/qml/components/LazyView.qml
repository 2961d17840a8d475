import QtQuick

// A list or grid of many rows inside a page that scrolls as a whole (the workspace frame): it is as tall as
// all its rows, but its view (a ListView or GridView, given as its one child) makes only the rows in and
// near the part of the page the frame shows, and makes more as the page scrolls. Outside a scrolling frame
// every row is made.
//
//   LazyView {
//       Layout.fillWidth: true
//       ListView { model: KeyedListModel { records: ... }; delegate: PersonRow { ... } }
//   }
Item {
    id: lazy

    // The ListView or GridView that shows the rows; it does not scroll by itself.
    default property Flickable view
    // How far beyond the shown part of the page rows are made ahead, in pixels.
    property int reach: 300
    // How far the view reaches past the right edge: a grid keeps the gap after its last column in its cells.
    property real trailing: 0
    // The flickable of the page around this view; null when there is none.
    property Flickable scroller: null
    // Whether the flickable around has been looked for: until then the view stays empty.
    property bool placed: false

    // Keeps the view over the part of the page the frame shows: as tall as that part (all of itself
    // without a frame), placed over it, and scrolled to the rows that belong there.
    function follow() {
        if (!view || !placed)
            return
        const total = view.contentHeight
        if (!scroller) {
            view.y = 0
            view.height = total
            view.contentY = view.originY
            return
        }
        const top = lazy.mapToItem(scroller.contentItem, 0, 0).y
        const shown = Math.min(Math.max(total, 0), scroller.height)
        const offset = Math.max(0, Math.min(scroller.contentY - top, total - shown))
        view.y = offset
        view.height = shown
        view.contentY = view.originY + offset
    }

    implicitHeight: view ? Math.max(0, view.contentHeight) : 0

    onViewChanged: {
        if (!view)
            return
        view.parent = lazy
        view.interactive = false
        view.width = Qt.binding(() => lazy.width + lazy.trailing)
        view.cacheBuffer = Qt.binding(() => lazy.reach)
    }
    onHeightChanged: follow()
    onYChanged: follow()

    Connections {
        target: lazy.view

        function onContentHeightChanged() {
            lazy.follow()
        }
        function onOriginYChanged() {
            lazy.follow()
        }
    }

    Connections {
        target: lazy.scroller

        function onContentYChanged() {
            lazy.follow()
        }
        function onHeightChanged() {
            lazy.follow()
        }
        function onContentHeightChanged() {
            lazy.follow()
        }
    }

    Component.onCompleted: {
        for (let item = lazy.parent; item; item = item.parent) {
            if (item instanceof Flickable) {
                scroller = item
                break
            }
        }
        placed = true
        follow()
    }
}
