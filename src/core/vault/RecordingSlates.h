#pragma once

#include "CancellationToken.h"
#include "Take.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

// The opening and closing title cards of a take, and the finished movie framed by them.
class RecordingSlates {
public:
    RecordingSlates() = delete;

    // Length of each slate clip in seconds.
    static constexpr double seconds = 2.0;

    // Draws one card of `size` pixels (each side truncated to whole pixels). `logo` is the caller's mark,
    // shown only when the slate carries no organisation logo. Throws DudidirError::invalid.
    static QImage card(const Take &take, bool closing, QSizeF size, const std::optional<QByteArray> &logo);

    // Writes `output`: the opening card for two seconds, the recording at 1920×1080 and 30 fps, then the
    // closing card, with the recording's sound under it. Runs on the thread pool; `cancel` stops it and
    // leaves nothing behind. `source` is only read.
    static QCoro::Task<void> render(QString source, Take take, QString output, std::optional<QByteArray> logo,
                                    CancellationToken cancel = {});

    // The same work on the calling thread, for callers that are already off the main thread.
    static void renderBlocking(const QString &source, const Take &take, const QString &output,
                               const std::optional<QByteArray> &logo, const CancellationToken &cancel);
};
