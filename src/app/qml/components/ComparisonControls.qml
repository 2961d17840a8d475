import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The shared bar of the compare page: plays, pauses, restarts and skips both players together, gives both one
// speed and chooses which one is heard. Its two choices start afresh each time the bar is made, and on
// coming on screen the left player is the one heard.
ColumnLayout {
    id: shared

    required property ReviewPlayback leftPlayback
    required property ReviewPlayback rightPlayback
    property real speed: 1.0
    property string audio: "Left"

    readonly property bool rowEnabled: ComparisonControlsLogic.bothReady(leftPlayback.ready, rightPlayback.ready)

    spacing: 12

    onAudioChanged: ComparisonControlsLogic.applyAudio(leftPlayback, rightPlayback, audio)
    onSpeedChanged: ComparisonControlsLogic.applySpeed(leftPlayback, rightPlayback, speed)
    Component.onCompleted: ComparisonControlsLogic.applyAudio(leftPlayback, rightPlayback, audio)

    RowLayout {
        spacing: 12
        Layout.fillWidth: true

        SymbolIcon {
            symbol: "rectangle.split.2x1"
            size: 16
        }
        Label {
            text: "Review together"
            font.pixelSize: TextStyle.headline
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
        }
        Label {
            text: "Audio"
        }
        ComboBox {
            objectName: "audio"
            Accessible.name: "Audio"
            model: ComparisonControlsLogic.audioChoices()
            currentIndex: ComparisonControlsLogic.audioChoices().indexOf(shared.audio)
            Layout.preferredWidth: 170
            onActivated: shared.audio = currentText
        }
        Label {
            text: "Speed"
        }
        ComboBox {
            objectName: "sharedSpeed"
            Accessible.name: "Speed"
            textRole: "text"
            valueRole: "value"
            model: ReviewControlsLogic.speeds()
            currentIndex: ReviewControlsLogic.speedIndex(shared.speed)
            Layout.preferredWidth: 130
            onActivated: shared.speed = currentValue
        }
    }

    RowLayout {
        spacing: 10
        enabled: shared.rowEnabled

        Button {
            objectName: "playBoth"
            role: "primary"
            text: "Play both"
            icon.source: SymbolIcons.source("play.fill")
            onClicked: ComparisonControlsLogic.playBoth(shared.leftPlayback, shared.rightPlayback)
        }
        Button {
            objectName: "pauseBoth"
            text: "Pause both"
            icon.source: SymbolIcons.source("pause.fill")
            onClicked: ComparisonControlsLogic.pauseBoth(shared.leftPlayback, shared.rightPlayback)
        }
        Button {
            objectName: "restartBoth"
            text: "Restart both"
            icon.source: SymbolIcons.source("arrow.counterclockwise")
            onClicked: ComparisonControlsLogic.restartBoth(shared.leftPlayback, shared.rightPlayback)
        }
        Button {
            objectName: "backBoth"
            text: "\u22125 sec"
            onClicked: ComparisonControlsLogic.skipBoth(shared.leftPlayback, shared.rightPlayback, -5)
        }
        Button {
            objectName: "forwardBoth"
            text: "+5 sec"
            onClicked: ComparisonControlsLogic.skipBoth(shared.leftPlayback, shared.rightPlayback, 5)
        }
    }

    Label {
        text: "Use each player to line up its starting point, then play both. Each take keeps its own timeline."
        font.pixelSize: TextStyle.caption
        color: TextStyle.secondary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
