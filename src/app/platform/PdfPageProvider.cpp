#include "PdfPageProvider.h"

#include <QPdfDocument>
#include <QUrl>

#include <cmath>

PdfPageProvider::PdfPageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage PdfPageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    bool numbered = false;
    const int page = slash > 0 ? id.left(slash).toInt(&numbered) : -1;
    // The engine hands over the id partly decoded; escapes that remain are decoded here, once.
    const QUrl file(QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8()));
    QImage image;
    QPdfDocument document;
    if (numbered && file.isLocalFile() && document.load(file.toLocalFile()) == QPdfDocument::Error::None &&
        page >= 0 && page < document.pageCount()) {
        const QSizeF points = document.pagePointSize(page);
        // At its size in points unless a width or height is asked for; the page keeps its proportions.
        QSize pixels = points.toSize();
        if (requestedSize.width() > 0 && points.width() > 0)
            pixels = QSize(requestedSize.width(),
                           int(std::lround(requestedSize.width() * points.height() / points.width())));
        else if (requestedSize.height() > 0 && points.height() > 0)
            pixels = QSize(int(std::lround(requestedSize.height() * points.width() / points.height())),
                           requestedSize.height());
        if (!pixels.isEmpty() && pixels.width() <= largestSide && pixels.height() <= largestSide)
            image = document.render(page, pixels);
    }
    if (size)
        *size = image.size();
    return image;
}
