#pragma once

#include <QVideoFrame>

#include <gst/gst.h>

class VideoPreview;

// Shows the pictures of a running pipeline in a VideoPreview: an appsink takes I420 frames and copies each
// one that the preview will show (none while another waits for the main thread) into a QVideoFrame.
namespace PreviewFeed {

// A new, floating appsink that feeds `preview`; throws MediaError without the appsink plugin. The preview
// must outlive the pipeline's playing state.
GstElement *makeAppSink(VideoPreview *preview);
// One I420 picture as Qt holds it, its start time the buffer's time in microseconds; an invalid frame when
// the sample holds no readable I420 picture.
QVideoFrame toVideoFrame(GstSample *sample);

} // namespace PreviewFeed
