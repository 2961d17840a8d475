import QtQuick
import QtQuick.Pdf
import Voridez

// A PDF file shown page after page in one continuous column, the first page as wide as the surface allows
// beside the room of the scroll bar, whenever the document is read or the surface resized.
Rectangle {
    id: surface

    required property url source
    readonly property alias document: pdf

    color: palette.mid

    PdfDocument {
        id: pdf

        source: surface.source
        // After the view's own reaction to the new document, which sets its scale back to 1.
        onStatusChanged: fitting.restart()
    }

    PdfMultiPageView {
        id: pages

        objectName: "pdfPages"
        anchors.fill: parent
        document: pdf
    }

    // Fits once the events in hand are done; owned by the surface, so it never fires after the surface went
    // (a deferred call would, and find the view half torn down).
    Timer {
        id: fitting

        interval: 0
        onTriggered: surface.fit()
    }

    function fit() {
        if (pdf.status === PdfDocument.Ready && pdf.pageCount > 0 && width > 40)
            pages.scaleToWidth(width - 40, height)
    }

    onWidthChanged: fitting.restart()
    Component.onCompleted: fitting.restart()
}
