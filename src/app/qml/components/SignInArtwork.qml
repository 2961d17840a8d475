import QtQuick
import Voridez
import QtQuick.Layouts
import QtQuick.Shapes

// The decorative panel beside the sign-in form: a label, a headline, two tilted cards that suggest a recorded
// take and two feature labels, white on a dark gradient. The front card floats slowly unless the desktop asks
// for reduced motion.
Item {
    id: artwork

    // Follows the desktop's setting; tests set it directly.
    property bool reduceMotion: ReducedMotion.active
    property bool floating: false

    onReduceMotionChanged: floating = !reduceMotion
    Component.onCompleted: floating = !reduceMotion

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: artwork.width
                y2: artwork.height
                GradientStop { position: 0; color: Brand.ink }
                GradientStop { position: 1; color: Qt.rgba(0.10, 0.13, 0.15, 1) }
            }
            PathLine { x: artwork.width; y: 0 }
            PathLine { x: artwork.width; y: artwork.height }
            PathLine { x: 0; y: artwork.height }
            PathLine { x: 0; y: 0 }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 48
        spacing: 26

        Row {
            spacing: 14
            Text {
                text: "ORV DUDIDIR"
                Accessible.name: text
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.letterSpacing: 3
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 15
        }

        ColumnLayout {
            spacing: 18
            Layout.fillWidth: true

            Text {
                Layout.fillWidth: true
                text: "Your room.\nYour rhythm."
                Accessible.name: text
                color: "white"
                font.family: TextStyle.serif
                font.pixelSize: 52
                font.weight: Font.Medium
                lineHeightMode: Text.FixedHeight
                lineHeight: headlineMetrics.height + 2
                wrapMode: Text.NoWrap

                FontMetrics {
                    id: headlineMetrics
                    font.family: TextStyle.serif
                    font.pixelSize: 52
                }
            }

            Text {
                Layout.fillWidth: true
                text: "A little less friction.\nMore room for the performance."
                Accessible.name: text
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 17
                lineHeightMode: Text.FixedHeight
                lineHeight: sublineMetrics.height + 5

                FontMetrics {
                    id: sublineMetrics
                    font.pixelSize: 17
                }
            }
        }

        Item {
            id: cards

            objectName: "cards"
            Layout.fillWidth: true
            Layout.preferredHeight: 220
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            Accessible.ignored: true

            Rectangle {
                id: backCard

                width: 330
                height: 186
                x: (cards.width - width) / 2 - 10
                y: (cards.height - height) / 2 + 10
                radius: 22
                rotation: -7
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.10)
                antialiasing: true
            }

            Item {
                id: frontCard

                objectName: "frontCard"
                // -5 while floating up, +5 at rest below the line.
                property real offset: 5

                width: 330
                height: 186
                x: (cards.width - width) / 2
                y: (cards.height - height) / 2 + offset
                rotation: 3

                // A soft shadow: black at 25 % in all, blurred over 20 points, 12 points below the card.
                Repeater {
                    model: 10
                    Rectangle {
                        required property int index
                        readonly property real spread: 20 * (index + 1) / 10
                        x: -spread / 2
                        y: 12 - spread / 2
                        width: frontCard.width + spread
                        height: frontCard.height + spread
                        radius: 22 + spread / 2
                        color: Qt.rgba(0, 0, 0, 0.025)
                        antialiasing: true
                    }
                }

                Shape {
                    anchors.fill: parent
                    layer.enabled: true
                    layer.samples: 4
                    ShapePath {
                        strokeWidth: 1
                        strokeColor: Qt.rgba(1, 1, 1, 0.20)
                        fillGradient: LinearGradient {
                            x1: 0
                            y1: 0
                            x2: frontCard.width
                            y2: frontCard.height
                            GradientStop { position: 0; color: Qt.rgba(0.35, 0.26, 0.22, 1) }
                            GradientStop { position: 1; color: Brand.ink }
                        }
                        startX: 22
                        startY: 0
                        PathLine { x: frontCard.width - 22; y: 0 }
                        PathArc { x: frontCard.width; y: 22; radiusX: 22; radiusY: 22 }
                        PathLine { x: frontCard.width; y: frontCard.height - 22 }
                        PathArc { x: frontCard.width - 22; y: frontCard.height; radiusX: 22; radiusY: 22 }
                        PathLine { x: 22; y: frontCard.height }
                        PathArc { x: 0; y: frontCard.height - 22; radiusX: 22; radiusY: 22 }
                        PathLine { x: 0; y: 22 }
                        PathArc { x: 22; y: 0; radiusX: 22; radiusY: 22 }
                    }
                }

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 28
                    spacing: 24

                    RowLayout {
                        Layout.fillWidth: true
                        SymbolIcon { symbol: "movieclapper"; size: 30; color: "white" }
                        Item { Layout.fillWidth: true }
                        SymbolIcon { symbol: "waveform"; size: 26; color: Qt.rgba(0.92, 0.65, 0.46, 1) }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignBottom
                        ColumnLayout {
                            spacing: 5
                            Layout.alignment: Qt.AlignBottom
                            Text {
                                text: "EVERY TAKE."
                                color: "white"
                                font.pixelSize: 10
                                font.weight: Font.Medium
                                font.letterSpacing: 2
                            }
                            Text {
                                text: "All in one place."
                                color: "white"
                                font.pixelSize: 24
                                font.weight: Font.Medium
                            }
                        }
                        Item { Layout.fillWidth: true }
                        SymbolIcon {
                            Layout.alignment: Qt.AlignBottom
                            symbol: "play.circle"
                            size: 38
                            color: "white"
                        }
                    }
                }

                SequentialAnimation on offset {
                    id: floatAnimation

                    objectName: "floatAnimation"
                    running: artwork.floating && !artwork.reduceMotion
                    loops: Animation.Infinite
                    NumberAnimation { from: 5; to: -5; duration: 4000; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: -5; to: 5; duration: 4000; easing.type: Easing.InOutQuad }
                    onRunningChanged: if (!running) frontCard.offset = artwork.floating && !artwork.reduceMotion ? -5 : 5
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 10
        }

        Row {
            spacing: 20
            Repeater {
                model: [
                    { text: "Made for your casting day", symbol: "macbook" },
                    { text: "Built for offsite", symbol: "internaldrive" }
                ]
                Row {
                    required property var modelData
                    spacing: 6
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: parent.modelData.symbol
                        size: 13
                        color: Qt.rgba(1, 1, 1, 0.65)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData.text
                        Accessible.name: text
                        color: Qt.rgba(1, 1, 1, 0.65)
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }
}
