/*
 * Runs GStreamer's discoverer over one local file and copies what it finds into a MediaInfo.
 * inspect() first settles whether discovery succeeded, then reads the container, the length, the
 * video streams and the audio streams, with typeOf() and rotationOf() turning caps and tags into
 * plain values. The result holds no GStreamer objects, so everything the discoverer handed out is
 * released before the return.
 */
#include "MediaProbe.h"

#include "MediaError.h"
#include "MediaPipeline.h"

#include <QFileInfo>
#include <QUrl>

#include <gst/pbutils/pbutils.h>

namespace {

// Gives 0 without an orientation tag, without a dash, or when no number follows the last dash. The
// flip in "flip-rotate-270" is dropped: the result is 270.
int rotationOf(const GstTagList *tags) {
    gchar *orientation = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, GST_TAG_IMAGE_ORIENTATION, &orientation))
        return 0;
    const QString text = QString::fromUtf8(orientation);
    g_free(orientation);
    // "rotate-90", "flip-rotate-270", …: the number is the clockwise turn.
    const qsizetype dash = text.lastIndexOf(QLatin1Char('-'));
    return dash < 0 ? 0 : text.mid(dash + 1).toInt() % 360;
}

// What a stream's caps say it is: the media type, and for MPEG audio its version (4 for AAC).
struct StreamType {
    QString name;
    int mpegVersion = 0;
};

// Reads only the first structure of the caps. A stream without caps keeps an empty name and
// version 0, and so does one whose caps have no structure.
StreamType typeOf(GstDiscovererStreamInfo *stream) {
    StreamType type;
    GstCaps *caps = gst_discoverer_stream_info_get_caps(stream);
    if (!caps)
        return type;
    if (gst_caps_get_size(caps) > 0) {
        // The structure belongs to the caps, so its name is copied before they are released.
        const GstStructure *first = gst_caps_get_structure(caps, 0);
        type.name = QString::fromUtf8(gst_structure_get_name(first));
        gst_structure_get_int(first, "mpegversion", &type.mpegVersion);
    }
    gst_caps_unref(caps);
    return type;
}

} // namespace

MediaInfo MediaProbe::inspect(const QString &path) {
    MediaPipeline::initialize();
    GError *error = nullptr;
    GstDiscoverer *discoverer = gst_discoverer_new(30 * GST_SECOND, &error);
    if (!discoverer) {
        const QString text =
            error ? QString::fromUtf8(error->message) : QStringLiteral("No media discoverer.");
        g_clear_error(&error);
        throw MediaError(text);
    }
    // The discoverer wants a URI: a relative path is resolved against the current folder, and a
    // space in a name becomes %20.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    GstDiscovererInfo *info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    gst_object_unref(discoverer);
    const GstDiscovererResult result = info ? gst_discoverer_info_get_result(info) : GST_DISCOVERER_ERROR;
    // A result other than OK, such as a time-out or a missing plugin, can come with an info object
    // and without an error, so both are checked and released.
    if (result != GST_DISCOVERER_OK) {
        QString text = error ? QString::fromUtf8(error->message)
                             : QStringLiteral("The file could not be read as media: %1").arg(path);
        g_clear_error(&error);
        if (info)
            gst_discoverer_info_unref(info);
        throw MediaError(text);
    }
    g_clear_error(&error);

    MediaInfo media;
    GstDiscovererStreamInfo *top = gst_discoverer_info_get_stream_info(info);
    // A bare stream without a container around it leaves `container` empty.
    if (top && GST_IS_DISCOVERER_CONTAINER_INFO(top))
        media.container = typeOf(top).name;
    if (top)
        gst_discoverer_stream_info_unref(top);
    const GstClockTime duration = gst_discoverer_info_get_duration(info);
    // Nanoseconds become seconds, 2500000000 giving 2.5; an unknown length becomes 0.
    media.duration = GST_CLOCK_TIME_IS_VALID(duration) ? double(duration) / GST_SECOND : 0;

    GList *videos = gst_discoverer_info_get_video_streams(info);
    for (GList *item = videos; item; item = item->next) {
        auto *stream = GST_DISCOVERER_VIDEO_INFO(item->data);
        MediaInfo::Video video;
        video.width = int(gst_discoverer_video_info_get_width(stream));
        video.height = int(gst_discoverer_video_info_get_height(stream));
        const guint parN = gst_discoverer_video_info_get_par_num(stream);
        const guint parD = gst_discoverer_video_info_get_par_denom(stream);
        // Square pixels are assumed when either half of the ratio is 0.
        video.pixelAspect = parN && parD ? double(parN) / parD : 1;
        const guint rateD = gst_discoverer_video_info_get_framerate_denom(stream);
        // 30000/1001 gives about 29.97; 0 stands for a rate that is unknown or variable.
        video.frameRate = rateD ? double(gst_discoverer_video_info_get_framerate_num(stream)) / rateD : 0;
        video.rotation = rotationOf(gst_discoverer_stream_info_get_tags(GST_DISCOVERER_STREAM_INFO(stream)));
        video.codec = typeOf(GST_DISCOVERER_STREAM_INFO(stream)).name;
        media.videos.append(video);
    }
    // Frees the list together with the stream references it holds, so `stream` must not be used
    // after this.
    gst_discoverer_stream_info_list_free(videos);

    GList *audios = gst_discoverer_info_get_audio_streams(info);
    for (GList *item = audios; item; item = item->next) {
        auto *stream = GST_DISCOVERER_AUDIO_INFO(item->data);
        const StreamType type = typeOf(GST_DISCOVERER_STREAM_INFO(stream));
        media.audios.append({int(gst_discoverer_audio_info_get_channels(stream)),
                             int(gst_discoverer_audio_info_get_sample_rate(stream)), type.name,
                             type.mpegVersion});
    }
    gst_discoverer_stream_info_list_free(audios);
    gst_discoverer_info_unref(info);
    return media;
}
