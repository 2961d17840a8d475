#pragma once

#include <QList>
#include <QString>

// What the discoverer found in a media file: its length and its streams in file order.
struct MediaInfo {
    struct Video {
        int width = 0;
        int height = 0;
        // Display width per pixel (pixel aspect ratio), 1 for square pixels.
        double pixelAspect = 1;
        double frameRate = 0;
        // Clockwise rotation from the stream's orientation tag: 0, 90, 180 or 270.
        int rotation = 0;
        // The stream's media type as GStreamer names it ("video/x-h264").
        QString codec;
        // Width and height as the picture is meant to be seen: pixel aspect and rotation applied.
        double uprightWidth() const;
        double uprightHeight() const;
    };
    struct Audio {
        int channels = 0;
        int rate = 0;
        // The stream's media type ("audio/mpeg" with MPEG version 4 for AAC).
        QString codec;
        int mpegVersion = 0;
    };

    // The container's media type ("video/quicktime" for QuickTime and MPEG-4 files alike); empty for a bare
    // stream.
    QString container;
    // Seconds; 0 when the file reports no length.
    double duration = 0;
    QList<Video> videos;
    QList<Audio> audios;
};
