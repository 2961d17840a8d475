import QtQuick
import QtQuick.Controls
import QtQuick.Pdf
import Voridez

// A PDF file shown page after page in one continuous column, the first page as wide as the surface allows
// beside the room of the scroll bar, fitted again whenever the surface is resized.
Rectangle {
    id: surface

    required property url source
    readonly property alias document: pdf
    // Points to pixels: the first page spans the width beside the room of the scroll bar.
    readonly property real pageScale: pdf.status === PdfDocument.Ready && pdf.pageCount > 0 && width > 40
                                  ? (width - 40) / pdf.pagePointSize(0).width : 0

    color: palette.mid

    // Read here for the number and the sizes of the pages only. Each page is drawn from the file by the
    // image provider: the document of a view that goes away may never be read by a page still being drawn.
    PdfDocument {
        id: pdf

        source: surface.source
    }

    ListView {
        id: pages

        objectName: "pdfPages"
        anchors.fill: parent
        clip: true
        spacing: 6
        topMargin: 10
        bottomMargin: 10
        boundsBehavior: Flickable.StopAtBounds
        model: surface.pageScale > 0 ? pdf.pageCount : 0
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        delegate: Item {
            id: holder

            required property int index
            readonly property size points: pdf.pagePointSize(index)

            width: ListView.view.width
            height: Math.round(points.height * surface.pageScale)

            Rectangle {
                color: "white"
                width: Math.round(holder.points.width * surface.pageScale)
                height: holder.height
                anchors.horizontalCenter: parent.horizontalCenter

                Image {
                    objectName: "pdfPage"
                    anchors.fill: parent
                    asynchronous: true
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: Math.round(width * Screen.devicePixelRatio)
                    source: "image://pdfpage/" + holder.index + "/" + encodeURIComponent(surface.source.toString())
                }
            }
        }
    }
}
