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
        onStatusChanged: Qt.callLater(surface.fit)
    }

    PdfMultiPageView {
        id: pages

        objectName: "pdfPages"
        anchors.fill: parent
        document: pdf
    }

    function fit() {
        if (pdf.status === PdfDocument.Ready && pdf.pageCount > 0 && width > 40)
            pages.scaleToWidth(width - 40, height)
    }

    onWidthChanged: Qt.callLater(fit)
    Component.onCompleted: Qt.callLater(fit)
}
