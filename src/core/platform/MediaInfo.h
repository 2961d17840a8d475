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
        // Width and height as the picture is meant to be seen: pixel aspect and rotation applied.
        double uprightWidth() const;
        double uprightHeight() const;
    };
    struct Audio {
        int channels = 0;
        int rate = 0;
    };

    // Seconds; 0 when the file reports no length.
    double duration = 0;
    QList<Video> videos;
    QList<Audio> audios;
};
