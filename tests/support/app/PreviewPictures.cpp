/*
 * Measures progress by the start times stamped on the sink's frames, so waiting alone does not
 * count.
 */
#include "PreviewPictures.h"

#include "platform/VideoPreview.h"

#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

bool showsPictures(VideoPreview &preview, double seconds, int timeoutMs) {
    QVideoSink *sink = preview.sink();
    if (!sink)
        return false;
    qint64 first = -1, last = -1;
    const QMetaObject::Connection counting =
        QObject::connect(sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &frame) {
            if (first < 0)
                first = frame.startTime();
            last = frame.startTime();
        });
    // Start times are in microseconds: 0.5 seconds needs first and last to lie 500000 apart.
    const bool shown =
        QTest::qWaitFor([&] { return first >= 0 && last - first >= qint64(seconds * 1e6); }, timeoutMs);
    QObject::disconnect(counting);
    return shown;
}
