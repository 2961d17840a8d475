import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// One saved take played from this machine, offline: the picture, its transport bar, the take's details, a
// copy saved where the user chooses and the favourite star. The plain copy it plays goes away when it moves
// to another take and when it leaves the screen. It plays in the model it is given (the compare page owns
// its two), or else in one of its own.
ColumnLayout {
    id: local

    // The take's map; the details show the values it was made with.
    required property var take
    property ReviewPlayback playback: null

    readonly property ReviewPlayback model: playback !== null ? playback : ownPlayback

    spacing: 12

    ReviewPlayback {
        id: ownPlayback
    }

    LocalPlayerLoader {
        id: loader

        objectName: "playerLoader"
        store: DudidirStore
        take: local.take
        playback: local.model
    }

    Rectangle {
        objectName: "videoBox"
        color: "black"
        radius: 12
        clip: true
        Layout.fillWidth: true
        // A wide picture's proportions, at least 250 high, and never so tall that the bar leaves the window.
        Layout.preferredHeight: Math.max(250, Math.min(width * 9 / 16, 520))

        Loader {
            anchors.fill: parent
            active: local.model.player !== null
            sourceComponent: CameraPreview {
                objectName: "video"
                preview: local.model
                radius: 12
            }
        }
        Label {
            objectName: "playerFailure"
            visible: local.model.player === null && loader.failure !== ""
            anchors.fill: parent
            anchors.margins: 25
            text: loader.failure
            color: "white"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        BusyIndicator {
            objectName: "playerLoading"
            anchors.centerIn: parent
            visible: local.model.player === null && loader.failure === ""
            running: visible
            palette.dark: "white"
        }
    }

    ReviewControls {
        playback: local.model
        Layout.fillWidth: true
    }

    RowLayout {
        spacing: 12
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true

            Label {
                objectName: "talentName"
                text: local.take?.talentName ?? ""
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "takeCaption"
                text: TakeLabels.caption(local.take)
                font.pixelSize: TextStyle.caption
                color: TextStyle.secondary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Button {
            objectName: "saveCopy"
            text: "Save a copy…"
            onClicked: DudidirStore.startExportTake(local.take)
        }
        Button {
            objectName: "favorite"
            icon.source: SymbolIcons.source(local.take?.favorite ? "star.fill" : "star")
            // The star is the accent's, as on the recordings' cards.
            icon.color: Brand.accentTint
            display: AbstractButton.IconOnly
            Accessible.name: "Toggle favorite take"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Toggle favorite take"
            onClicked: DudidirStore.favorite(local.take.id)
        }
    }
}
