/*
 * Takes a frame, shrinks and compresses it in memory and hands the bytes to the vault, all in one
 * background job that the coroutine awaits.
 */
#include "Thumbnail.h"

#include "BackgroundTask.h"
#include "VideoFrames.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

// The still's bound keeps its JPEG far below the vault's limit and cheap to decode in lists.
const QSize bound(480, 270);

std::optional<QByteArray> encodeStill(const QImage &frame) {
    // Exceeding either bound triggers scaling: 1920×1440 becomes 360×270, limited by its height.
    const QImage still = frame.width() > bound.width() || frame.height() > bound.height()
                             ? frame.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : frame;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(72);
    if (!writer.canWrite() || !writer.write(still))
        return std::nullopt;
    return jpeg;
}

} // namespace

QCoro::Task<void> saveVideoThumbnail(QString file, QString id, Vault vault) {
    // Captures copies, so the job does not depend on the caller's variables.
    QCoro::Task<void> work = runInBackground([=] {
        const std::optional<QByteArray> jpeg = encodeStill(VideoFrames::frameAt(file, 0));
        if (jpeg)
            vault.saveThumbnail(*jpeg, id);
    });
    co_await work;
}
