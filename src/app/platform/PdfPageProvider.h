#pragma once

#include <QQuickImageProvider>
#include <QString>

// Draws one page of a PDF file for QML:
//     Image { source: "image://pdfpage/" + page + "/" + encodeURIComponent(fileUrl); asynchronous: true }
// with the page counted from 0 and the file's address escaped whole; sourceSize.width (or height) asks for
// that many pixels, the page keeping its proportions. Every request opens the file itself and lets it go
// once the page is drawn, so that a view going away never takes a document from under a page being drawn
// on the image thread; a file removed meanwhile, or a page that is not there, gives no image.
class PdfPageProvider final : public QQuickImageProvider {
public:
    // The name to register the provider under with QQmlEngine::addImageProvider().
    static inline const QString name = QStringLiteral("pdfpage");
    // The largest side drawn, in pixels; a larger request gives no image.
    static constexpr int largestSide = 16384;

    PdfPageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
