import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// One saved PDF of a person, shown from a plain copy of it that goes away with this view.
ColumnLayout {
    id: local

    required property string documentId
    required property string personId

    spacing: 14

    LocalDocumentLoader {
        id: loader

        objectName: "documentLoader"
        store: DudidirStore
        documentId: local.documentId
        personId: local.personId
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true

        SymbolIcon {
            symbol: "doc.richtext"
            size: 16
        }
        Label {
            objectName: "documentTitle"
            text: loader.title
            font.pixelSize: TextStyle.headline
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Badge {
            text: "PDF · saved on this computer"
            color: Brand.greenTint
        }
    }

    Loader {
        objectName: "documentContent"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: loader.source != "" ? 640 : 0
        sourceComponent: loader.source != "" ? surface : loader.failure !== "" ? failure : opening
    }

    Component {
        id: surface

        PDFSurface {
            objectName: "pdfSurface"
            source: loader.source
        }
    }

    Component {
        id: failure

        Label {
            objectName: "documentFailure"
            text: loader.failure
            color: Brand.orangeTint
            wrapMode: Text.WordWrap
        }
    }

    Component {
        id: opening

        RowLayout {
            spacing: 10

            BusyIndicator {
                running: true
                implicitWidth: 24
                implicitHeight: 24
            }
            Label {
                text: "Opening saved PDF…"
                color: TextStyle.secondary
            }
            Item {
                Layout.fillWidth: true
            }
        }
    }
}
