import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Voridez

// The reader's window: the sides of the talent being recorded, for the person who reads opposite them,
// ideally on a second screen. It shows a saved PDF or the text sides scrolling by themselves, for the one
// context it was opened for; the store closes it when that context goes.
Window {
    id: reader

    required property ReaderSession session

    property real size: 30
    property bool scrolling: false
    property real speed: 35
    // The chosen saved PDF; empty for the text sides.
    property string documentId: ""

    readonly property int content: session.content(documentId)

    title: "Reader’s sides · ORV Voridez"
    width: 720
    height: 820
    minimumWidth: 560
    minimumHeight: 420
    color: Brand.canvas

    onDocumentIdChanged: scrolling = false
    // Closed by the user, the window lets its views go with it: the scrolling stops, a PDF's copy is removed.
    onClosing: body.active = false

    Loader {
        id: body

        anchors.fill: parent
        sourceComponent: ColumnLayout {
            spacing: 0

            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.margins: 18

                DudidirMark {
                    size: 36
                }
                ColumnLayout {
                    spacing: 3

                    Label {
                        text: "Reader’s sides"
                        font.pixelSize: TextStyle.headline
                        font.weight: Font.DemiBold
                    }
                    Label {
                        objectName: "readerSubtitle"
                        text: reader.session.subtitle
                        font.pixelSize: TextStyle.caption
                        color: TextStyle.secondary
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "moveToNextScreen"
                    text: "Move to next screen"
                    enabled: reader.session.canMove(Qt.application.screens.length)
                    onClicked: DudidirStore.moveReaderToNextScreen()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Qt.rgba(TextStyle.text.r, TextStyle.text.g, TextStyle.text.b, 0.12)
            }

            RowLayout {
                visible: reader.session.present
                spacing: 10
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 12
                Layout.bottomMargin: 12

                Label {
                    text: "Script"
                    font.pixelSize: TextStyle.body
                }
                ComboBox {
                    objectName: "script"
                    textRole: "title"
                    valueRole: "id"
                    model: [{ "id": "", "title": "Text sides" }].concat(reader.session.documents)
                    implicitContentWidthPolicy: ComboBox.WidestText
                    Layout.maximumWidth: 250
                    onActivated: reader.documentId = currentValue
                    Component.onCompleted: currentIndex = indexOfValue(reader.documentId)
                }
                Item {
                    Layout.fillWidth: true
                }
                Label {
                    text: "Text size"
                    font.pixelSize: TextStyle.caption
                }
                Slider {
                    objectName: "textSize"
                    from: 20
                    to: 56
                    stepSize: 2
                    snapMode: Slider.SnapAlways
                    value: reader.size
                    enabled: reader.documentId === ""
                    Accessible.name: "Reader text size"
                    Layout.preferredWidth: 130
                    onMoved: reader.size = value
                }
            }

            Loader {
                objectName: "readerContent"
                active: reader.session.present
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: [documentContent, noSidesContent, textContent, null][reader.content]
            }

            Item {
                visible: !reader.session.present
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: documentContent

        ScrollView {
            id: documentScroll

            objectName: "readerDocument"
            contentWidth: availableWidth
            contentHeight: document.height + 40
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn

            LocalDocument {
                id: document

                // Made afresh for each choice of script.
                documentId: reader.documentId
                personId: reader.session.personId
                x: 20
                y: 20
                width: documentScroll.availableWidth - 40
                height: Math.max(implicitHeight, documentScroll.availableHeight - 40)
            }
        }
    }

    Component {
        id: noSidesContent

        ColumnLayout {
            Empty {
                objectName: "noTextSides"
                title: "No text sides saved"
                detail: "Choose a saved PDF above, or prepare this session while connected."
                icon: "doc.text"
                Layout.fillWidth: true
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: textContent

        ColumnLayout {
            spacing: 0

            ReaderText {
                objectName: "readerText"
                text: reader.session.sides
                size: reader.size
                pointsPerSecond: reader.scrolling ? reader.speed : 0
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.margins: 18

                Button {
                    objectName: "autoScroll"
                    text: reader.session.scrollTitle(reader.scrolling)
                    onClicked: reader.scrolling = !reader.scrolling
                }
                Slider {
                    objectName: "scrollSpeed"
                    from: 10
                    to: 100
                    stepSize: 5
                    snapMode: Slider.SnapAlways
                    value: reader.speed
                    Accessible.name: "Reader scrolling speed"
                    Layout.preferredWidth: 160
                    onMoved: reader.speed = value
                }
                Label {
                    objectName: "speedLabel"
                    text: reader.session.speedLabel(reader.speed)
                    font.pixelSize: TextStyle.caption
                }
                Item {
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "readerFootnote"
                    text: reader.session.footnote(DudidirStore.isRecording)
                    font.pixelSize: TextStyle.caption
                    color: TextStyle.secondary
                }
            }
        }
    }
}
