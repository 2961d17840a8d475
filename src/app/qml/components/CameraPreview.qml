import QtQuick
import QtMultimedia
import Voridez

// The live picture of a capture object (the camera of takes, or the check-in scanner's camera), or the picture
// of a take's player, fitted inside the item with its proportions kept. Its owner keeps the source; this item
// borrows it while it is shown, and a source shown again takes it over from the one before.
Item {
    id: cameraPreview

    // Whatever hands its frames to a `sink`: a capture object's VideoPreview, or a ReviewPlayback.
    required property QtObject preview
    // Fitted whole by default; a scanner's picture may fill the item instead, its edges cut off.
    property int fillMode: VideoOutput.PreserveAspectFit
    // Corners of the painted picture.
    property real radius: 0
    // Drawn in software (no graphics acceleration), a VideoOutput shows nothing: the frames are painted.
    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software

    VideoOutput {
        id: output
        anchors.fill: parent
        visible: !cameraPreview.software
        fillMode: cameraPreview.fillMode
    }

    VideoFrameItem {
        id: painted
        anchors.fill: parent
        visible: cameraPreview.software
        crop: cameraPreview.fillMode === VideoOutput.PreserveAspectCrop
        radius: cameraPreview.radius
    }

    Binding {
        target: cameraPreview.preview
        property: "sink"
        value: cameraPreview.software ? painted.videoSink : output.videoSink
        // Going away leaves the preview to whichever item took it over.
        restoreMode: Binding.RestoreNone
    }
}
