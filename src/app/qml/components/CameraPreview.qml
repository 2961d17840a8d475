import QtQuick
import QtMultimedia
import Voridez

// The live picture of a capture object (the camera of takes, or the check-in scanner's camera), fitted inside
// the item with its proportions kept. The capture object owns its preview; this item borrows it while it is
// shown, and a preview shown again takes it over from the one before.
Item {
    id: cameraPreview

    // The capture object's VideoPreview.
    required property QtObject preview

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }

    Binding {
        target: cameraPreview.preview
        property: "sink"
        value: output.videoSink
        // Going away leaves the preview to whichever item took it over.
        restoreMode: Binding.RestoreNone
    }
}
