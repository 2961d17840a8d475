#include "RecordingSlates.h"

#include "BackgroundTask.h"
#include "DudidirError.h"
#include "FileDescriptor.h"
#include "FileError.h"
#include "MediaProbe.h"
#include "Posix.h"
#include "SlateClip.h"
#include "SlateComposition.h"
#include "SlateFolder.h"
#include "Text.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Card colours. The blue and teal stand in for the desktop accent colours the design names.
const QColor background = QColor::fromRgbF(0.055f, 0.09f, 0.17f);
const QColor bandBlue(0, 122, 255);
const QColor teal(48, 176, 199);
const QColor white(255, 255, 255);
const QColor lightGrey = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);

// The face every card uses, loaded from the file the project installs so that a card looks the same on every
// machine. DejaVu Sans has no semibold cut; its bold is the nearest weight.
QString cardFamily() {
    static QString family;
    static std::once_flag once;
    std::call_once(once, [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        family = families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    });
    return family;
}

struct Line {
    QString text;
    QColor colour;
    double size;   // design units, drawn as pixels × s
    double bottom; // units from the top edge to the rectangle's bottom
    double height; // units
};

// Draws encoded image data fitted (never cropped, possibly enlarged) and centred in `box`; undecodable or
// empty data draws nothing.
void drawImage(QPainter &painter, const std::optional<QByteArray> &data, const QRectF &box) {
    if (!data)
        return;
    const QImage image = QImage::fromData(*data);
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return;
    const double f = std::min(box.width() / image.width(), box.height() / image.height());
    QRectF target(0, 0, image.width() * f, image.height() * f);
    target.moveCenter(box.center());
    painter.drawImage(target, image);
}

} // namespace

QImage RecordingSlates::card(const Take &take, bool closing, QSizeF size,
                             const std::optional<QByteArray> &logo) {
    const QString notPrepared = QStringLiteral("The recording slate could not be prepared.");
    if (!take.slate)
        throw DudidirError::invalid(notPrepared);
    const RecordingSlate &slate = *take.slate;
    const double limit = 16384;
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() < 1 ||
        size.height() < 1 || size.width() > limit || size.height() > limit)
        throw DudidirError::invalid(notPrepared);
    const int width = int(size.width());
    const int height = int(size.height());
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw DudidirError::invalid(notPrepared);

    const double W = width;
    const double H = height;
    const double s = std::min(H / 720, W / 1280);
    QPainter painter(&image);
    if (!painter.isActive())
        throw DudidirError::invalid(QStringLiteral("The slate image could not be drawn."));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.fillRect(QRectF(0, 0, W, H), background);
    painter.fillRect(QRectF(0, 0, W, 6 * s), bandBlue);

    // The logo box: 156 × 88 units, 40 units from the right and top edges.
    const QRectF box(W - 196 * s, 40 * s, 156 * s, 88 * s);
    const QRectF inset = box.adjusted(8 * s, 8 * s, -8 * s, -8 * s);
    if (slate.organizationLogo) {
        painter.fillRect(box, white);
        drawImage(painter, slate.organizationLogo, inset);
    } else {
        drawImage(painter, logo, inset);
    }

    QStringList place;
    for (const QString &part : {slate.location, slate.date})
        if (!part.isEmpty())
            place.append(part);
    const Line lines[] = {
        {closing ? QStringLiteral("END OF AUDITION") : QStringLiteral("ORV AUDITION"), teal, 20, 176, 34},
        {take.talentName, white, 48, 304, 100},
        {take.role, white, 30, 376, 65},
        {slate.production, white, 26, 437, 52},
        {QStringLiteral("TAKE ") + QString::number(take.number), teal, 23, 485, 36},
        {place.join(QStringLiteral(" · ")), lightGrey, 19, 566, 58},
        {slate.organization, white, 22, 638, 50},
        {QStringLiteral("Powered by Orvanel"), lightGrey, 14, 696, 30},
    };
    QFont font(cardFamily());
    font.setWeight(QFont::Bold);
    for (const Line &line : lines) {
        if (line.text.isEmpty())
            continue;
        font.setPixelSize(std::max(1, int(std::lround(line.size * s))));
        const QFontMetricsF metrics(font);
        const QRectF rect(40 * s, (line.bottom - line.height) * s, W - 80 * s, line.height * s);
        const QString shown =
            metrics.elidedText(Text::leftGraphemes(line.text, 500), Qt::ElideRight, rect.width());
        // One line hanging from the top of its rectangle, centred across it. Drawn as outlines rather than
        // through the glyph cache, so the same card always comes out pixel for pixel the same.
        const double x = rect.left() + (rect.width() - metrics.horizontalAdvance(shown)) / 2;
        QPainterPath path;
        path.addText(QPointF(x, rect.top() + metrics.ascent()), font, shown);
        painter.fillPath(path, line.colour);
    }
    painter.end();
    return image;
}

namespace {

const QString noPlayableVideo = QStringLiteral("The original recording has no playable video.");

// Makes the finished file durable under its final name in one step. The caller names a new file: one that is
// already there was not written by this render and is never replaced (EEXIST).
void moveIntoPlace(const QString &from, const QString &target) {
    {
        const FileDescriptor file(Posix::open(from, O_RDONLY));
        if (!file.isOpen())
            throw FileError(errno, "open", from);
        if (::fchmod(file.get(), 0600) != 0)
            throw FileError(errno, "set permissions of", from);
        Posix::syncFile(file.get(), from);
    }
    Posix::moveToNewName(from, target);
    // The movie is whole under its name already: a folder that cannot be synchronised does not undo that.
    Posix::syncFolder(Posix::parentFolder(target));
}

} // namespace

void RecordingSlates::renderBlocking(const QString &source, const Take &take, const QString &output,
                                     const std::optional<QByteArray> &logo, const CancellationToken &cancel) {
    const SlateFolder folder(output);

    // An empty file is a recording of no length (a capture that stopped before its first frame), not a
    // damaged one.
    if (QFileInfo(source).isFile() && QFileInfo(source).size() == 0)
        throw DudidirError::invalid(noPlayableVideo);
    const MediaInfo recording = MediaProbe::inspect(source);
    if (!std::isfinite(recording.duration) || recording.duration <= 0)
        throw DudidirError::invalid(noPlayableVideo);
    if (recording.videos.isEmpty())
        throw DudidirError::invalid(noPlayableVideo);

    const QSizeF frame(1920, 1080);
    const QString intro = folder.file(QStringLiteral("intro.mp4"));
    const QString outro = folder.file(QStringLiteral("outro.mp4"));
    SlateClip::encode(card(take, false, frame, logo), intro, cancel);
    SlateClip::encode(card(take, true, frame, logo), outro, cancel);

    QList<SlateComposition::Segment> segments;
    for (const QString &path : {intro, source, outro}) {
        const MediaInfo info = path == source ? recording : MediaProbe::inspect(path);
        if (info.videos.isEmpty())
            throw DudidirError::invalid(QStringLiteral("A recording segment is missing."));
        segments.append({path, info});
    }

    // The movie is written inside the slate folder and moved over `output` only when complete: a failed or
    // cancelled render never leaves a partial file, and never removes a file this call did not write.
    const QString finished = folder.file(QStringLiteral("finished.mp4"));
    SlateComposition::write(segments, 1, finished, cancel);
    if (QFileInfo(finished).size() <= 0)
        throw DudidirError::invalid(
            QStringLiteral("Slates could not be finished. The original remains available for recovery."));
    moveIntoPlace(finished, output);
}

QCoro::Task<void> RecordingSlates::render(QString source, Take take, QString output,
                                          std::optional<QByteArray> logo, CancellationToken cancel) {
    QCoro::Task<void> work = runInBackground([=] { renderBlocking(source, take, output, logo, cancel); });
    co_await work;
}
