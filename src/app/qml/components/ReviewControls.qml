import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The transport bar under a player of a saved take: the position with elapsed and total time, five-second
// skips, frame steps, play and pause, speed, mute and loop. It shows and drives its model and keeps nothing.
ColumnLayout {
    id: controls

    required property ReviewPlayback playback

    readonly property var bar: ReviewControlsLogic.bar(playback.ready, playback.playing, playback.position,
                                                       playback.duration, playback.muted,
                                                       playback.canStepBackward, playback.canStepForward)

    // A button that shows only its symbol, with its title as tooltip and accessible name (a skip also shows
    // its seconds beside the arrow); a toggle is marked in the accent colour while it is on.
    component Control: Button {
        required property string title
        property string symbol: ""

        display: text === "" ? AbstractButton.IconOnly : AbstractButton.TextBesideIcon
        horizontalPadding: 8
        spacing: 2
        font.pixelSize: TextStyle.caption
        icon.source: SymbolIcons.source(symbol)
        icon.width: 15
        icon.height: 15
        Accessible.name: title
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: title
    }

    spacing: 10
    enabled: bar.enabled

    RowLayout {
        spacing: 8
        Layout.fillWidth: true

        TabularText {
            objectName: "elapsed"
            text: controls.bar.elapsed
            font.pixelSize: TextStyle.caption
            horizontalAlignment: Text.AlignHCenter
            Layout.preferredWidth: 42
        }
        Slider {
            objectName: "position"
            from: 0
            to: controls.bar.sliderMaximum
            value: controls.playback.position
            Accessible.name: "Recording position"
            Layout.fillWidth: true
            onMoved: controls.playback.seek(value)
        }
        TabularText {
            objectName: "total"
            text: controls.bar.total
            font.pixelSize: TextStyle.caption
            horizontalAlignment: Text.AlignHCenter
            Layout.preferredWidth: 42
        }
    }

    RowLayout {
        spacing: 10
        Layout.fillWidth: true

        Control {
            objectName: "back5"
            title: "Back 5 seconds"
            text: "5"
            symbol: "gobackward.5"
            onClicked: ReviewControlsLogic.skip(controls.playback, -5)
        }
        Control {
            objectName: "previousFrame"
            title: "Previous frame"
            symbol: "backward.end"
            enabled: controls.bar.previousFrameEnabled
            onClicked: ReviewControlsLogic.stepFrames(controls.playback, -1)
        }
        Control {
            objectName: "playPause"
            title: controls.bar.playTitle
            symbol: controls.bar.playSymbol
            onClicked: ReviewControlsLogic.playOrPause(controls.playback)
        }
        Control {
            objectName: "nextFrame"
            title: "Next frame"
            symbol: "forward.end"
            enabled: controls.bar.nextFrameEnabled
            onClicked: ReviewControlsLogic.stepFrames(controls.playback, 1)
        }
        Control {
            objectName: "forward5"
            title: "Forward 5 seconds"
            text: "5"
            symbol: "goforward.5"
            onClicked: ReviewControlsLogic.skip(controls.playback, 5)
        }
        Item {
            Layout.fillWidth: true
        }
        ComboBox {
            objectName: "speed"
            Accessible.name: "Speed"
            textRole: "text"
            valueRole: "value"
            model: ReviewControlsLogic.speeds()
            currentIndex: ReviewControlsLogic.speedIndex(controls.playback.speed)
            Layout.preferredWidth: 72
            onActivated: controls.playback.speed = currentValue
        }
        Control {
            objectName: "mute"
            title: "Mute recording"
            symbol: controls.bar.muteSymbol
            checkable: true
            checked: controls.playback.muted
            onToggled: controls.playback.muted = checked
        }
        Control {
            objectName: "loop"
            title: "Loop recording"
            symbol: "repeat"
            checkable: true
            checked: controls.playback.looping
            onToggled: controls.playback.looping = checked
        }
    }
}
