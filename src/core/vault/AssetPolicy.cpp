#include "AssetPolicy.h"

#include "BackgroundTask.h"
#include "DudidirError.h"
#include "MediaError.h"
#include "MediaProbe.h"
#include "Text.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qsizetype addressLimit = 8192;

DudidirError invalidAddress() {
    return DudidirError::invalid(QStringLiteral("A session attachment has an invalid address."));
}

DudidirError insecureAddress() {
    return DudidirError::invalid(
        QStringLiteral("This attachment needs a secure ORV or media-provider address."));
}

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The text with its percent escapes decoded, or the text unchanged when any escape is malformed or the
// decoded bytes are not UTF-8: decoding is all or nothing.
QString percentDecoded(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%')
            continue;
        if (i + 2 >= text.size() || !isHexDigit(text.at(i + 1)) || !isHexDigit(text.at(i + 2)))
            return text;
        i += 2;
    }
    return Text::percentDecoded(text).value_or(text);
}

// Whether a path as it goes out holds a "." or ".." segment, which the server resolves against the folders
// before it: "/api/../x" is "/x". The URL parser turns "%2e" into "." whatever else the text holds, and some
// servers take an escaped slash or backslash for a separator, so all of these are looked through here.
bool hasDotSegment(const QString &encodedPath) {
    static const QRegularExpression separator(QStringLiteral("/|%2f|%5c"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (QString segment : encodedPath.split(separator)) {
        segment.replace(QLatin1String("%2e"), QLatin1String("."), Qt::CaseInsensitive);
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return true;
    }
    return false;
}

bool isLocalOrNumericHost(QString host) {
    // "localhost." and "nas.local." name the same machines as without the final dot.
    if (host.endsWith(u'.'))
        host.chop(1);
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    return !host.contains(u'.') || host.endsWith(QLatin1String(".local")) ||
           host.endsWith(QLatin1String(".localhost")) || host.endsWith(QLatin1String(".internal")) ||
           host.contains(u':') || digitsAndDots.match(host).hasMatch();
}

void validateScript(const QString &path) {
    QPdfDocument document;
    const QPdfDocument::Error error = document.load(path);
    if (error != QPdfDocument::Error::None || document.status() != QPdfDocument::Status::Ready ||
        document.pageCount() < 1)
        throw DudidirError::invalid(QStringLiteral("A saved script is damaged or password protected. The "
                                                   "session has not been marked ready offline."));
}

void validateRecording(const QString &path) {
    const DudidirError unplayable = DudidirError::invalid(QStringLiteral(
        "A downloaded recording is not playable. The session has not been marked ready offline."));
    // Only a regular file can be a recording; a pipe or a device would keep the discoverer waiting.
    if (!QFileInfo(path).isFile())
        throw unplayable;
    MediaInfo media;
    try {
        // The discoverer fails for a file it cannot demultiplex or whose streams have no decoder here.
        media = MediaProbe::inspect(path);
    } catch (const MediaError &error) {
        if (error.isCancelled())
            throw;
        throw unplayable;
    }
    if (!std::isfinite(media.duration) || media.duration <= 0 || media.videos.isEmpty())
        throw unplayable;
}

} // namespace

QUrl AssetPolicy::address(const QString &text, const QUrl &api) {
    // Checked on the raw text: the URL parser lower-cases the scheme and decodes leniently.
    if (text.isEmpty() || Text::graphemeCount(text) > addressLimit || text.contains(u'\\') ||
        text.contains(u'\n') || text.contains(u'\r'))
        throw invalidAddress();

    const QString decoded = percentDecoded(text);
    if (decoded.contains(u'\\') || decoded.split(u'/', Qt::SkipEmptyParts).contains(QLatin1String("..")))
        throw DudidirError::scope();

    // Only the API's host is carried over; its port and path are not.
    const QString source =
        text.startsWith(QLatin1String("/api/")) || text.startsWith(QLatin1String("/uploads/"))
            ? QLatin1String("https://") + api.host() + text
            : text;

    const QUrl url(source, QUrl::StrictMode);
    // The path as it will be sent: the check above sees none of it when any escape fails to decode.
    if (url.isValid() && (hasDotSegment(url.path(QUrl::FullyEncoded)) ||
                          url.path(QUrl::FullyEncoded).contains(QLatin1String("%5c"), Qt::CaseInsensitive)))
        throw DudidirError::scope();
    if (!url.isValid() || !source.startsWith(QLatin1String("https:")) ||
        url.scheme() != QLatin1String("https") || url.host().isEmpty() || url.authority().contains(u'@') ||
        !url.userName().isEmpty() || !url.password().isEmpty() || url.hasFragment() ||
        (url.port() != -1 && url.port() != 443) || isLocalOrNumericHost(url.host().toLower()))
        throw insecureAddress();
    return url;
}

bool AssetPolicy::authenticates(const QUrl &url, const QUrl &api) {
    // The encoded path, so that an escaped slash cannot make a path look like one of ours.
    // A dot segment could lead out of those folders.
    const QString path = url.path(QUrl::FullyEncoded);
    return url.host() == api.host() && url.scheme() == api.scheme() && url.port() == api.port() &&
           (path.startsWith(QLatin1String("/api/")) || path.startsWith(QLatin1String("/uploads/"))) &&
           !hasDotSegment(path);
}

QString AssetPolicy::extensionForHeader(const QByteArray &header, bool video) {
    if (!video) {
        if (header.startsWith("%PDF-"))
            return QStringLiteral("pdf");
        throw DudidirError::invalid(QStringLiteral(
            "An attached script is not a PDF. Export it as PDF in ORV before preparing this session."));
    }
    // MP4 and QuickTime files both start with a box: four bytes of size, then its type.
    if (header.size() >= 12) {
        const QByteArray box = header.mid(4, 4);
        if (box == "ftyp" || box == "moov" || box == "mdat" || box == "wide")
            return QStringLiteral("mp4");
    }
    throw DudidirError::invalid(
        QStringLiteral("A recording is not a downloadable MP4/MOV file. This session has "
                       "not been marked ready for offline use."));
}

QCoro::Task<void> AssetPolicy::validateFile(QString path, bool video) {
    if (!video) {
        // The PDF library's document belongs to the application's thread; opening one reads its structure,
        // not its pages.
        validateScript(path);
        co_return;
    }
    // Made before it is awaited: a temporary inside the co_await expression would be destroyed twice by
    // this compiler.
    QCoro::Task<void> probe = runInBackground([path] { validateRecording(path); });
    co_await probe;
}
