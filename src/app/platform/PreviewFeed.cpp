/*
 * Carries pictures from a GStreamer pipeline to the preview. The appsink calls onSample() when a
 * sample arrives, which converts it through toVideoFrame() and offers the result to the
 * VideoPreview. The conversion copies the pixels, so the QVideoFrame stays usable after the sample
 * has been released.
 */
#include "PreviewFeed.h"

#include "MediaError.h"
#include "VideoPreview.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstring>

namespace {

GstFlowReturn onSample(GstAppSink *appsink, gpointer data) {
    auto *preview = static_cast<VideoPreview *>(data);
    GstSample *sample = gst_app_sink_pull_sample(appsink);
    if (!sample)
        return GST_FLOW_OK;
    // The sample is pulled even when no frame is wanted, since pulling empties the sink; only the
    // costly copy is skipped.
    if (preview->wantsFrame())
        preview->offer(PreviewFeed::toVideoFrame(sample));
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

QVideoFrameFormat::ColorSpace colourSpace(GstVideoColorMatrix matrix) {
    switch (matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT709:
        return QVideoFrameFormat::ColorSpace_BT709;
    case GST_VIDEO_COLOR_MATRIX_BT2020:
        return QVideoFrameFormat::ColorSpace_BT2020;
    default:
        // Untagged video and any other matrix are treated as BT.601.
        return QVideoFrameFormat::ColorSpace_BT601;
    }
}

} // namespace

GstElement *PreviewFeed::makeAppSink(VideoPreview *preview) {
    GstElement *appsink = gst_element_factory_make("appsink", nullptr);
    if (!appsink)
        throw MediaError(QStringLiteral("The GStreamer element \"appsink\" is not installed."));
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=I420");
    // With one buffer and drop set, a slow preview loses older pictures instead of holding up the
    // pipeline; without sync, pictures are handed on as they arrive, not at their clock time.
    g_object_set(appsink, "caps", caps, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, preview, nullptr);
    return appsink;
}

QVideoFrame PreviewFeed::toVideoFrame(GstSample *sample) {
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return {};
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, buffer, GST_MAP_READ))
        return {};

    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    QVideoFrameFormat format(QSize(width, height), QVideoFrameFormat::Format_YUV420P);
    format.setColorSpace(colourSpace(info.colorimetry.matrix));
    format.setColorRange(info.colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255
                             ? QVideoFrameFormat::ColorRange_Full
                             : QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly)) {
        gst_video_frame_unmap(&source);
        return {};
    }
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma planes are half size, rounded up so that odd sizes keep their last row and
        // column: a 5x3 picture has 3x2 chroma samples.
        const int rows = plane == 0 ? height : (height + 1) / 2;
        const int columns = plane == 0 ? width : (width + 1) / 2;
        const auto *from = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&source, plane));
        const int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, plane);
        uchar *to = frame.bits(plane);
        const int toStride = frame.bytesPerLine(plane);
        // The two sides may pad rows differently, so rows are copied one by one, never beyond the
        // shorter stride.
        const size_t row = size_t(std::min({columns, fromStride, toStride}));
        for (int y = 0; y < rows; ++y)
            std::memcpy(to + qsizetype(y) * toStride, from + qsizetype(y) * fromStride, row);
    }
    frame.unmap();
    gst_video_frame_unmap(&source);
    // Nanoseconds become microseconds: 40,000,000 gives 40,000. Without a timestamp the start time
    // stays unset.
    if (GST_BUFFER_PTS_IS_VALID(buffer))
        frame.setStartTime(qint64(GST_BUFFER_PTS(buffer) / GST_USECOND));
    return frame;
}
