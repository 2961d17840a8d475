#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The logo images of the application's resources, each read once, on first use, and kept for the life of
// the process; a missing or unreadable image stays missing and is not tried again. QML reaches them through
// the brand image provider: each address is empty when its image is missing, so nothing is drawn.
class BrandImages final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl light READ lightSource CONSTANT)
    Q_PROPERTY(QUrl dark READ darkSource CONSTANT)
    Q_PROPERTY(QUrl google READ googleSource CONSTANT)

public:
    using QObject::QObject;

    // The images' resource names: the logo for light and for dark appearances, and Google's mark.
    static inline const QString lightName = QStringLiteral("DudidirMark");
    static inline const QString darkName = QStringLiteral("DudidirMarkDark");
    static inline const QString googleName = QStringLiteral("GoogleG");

    static const QImage &light();
    static const QImage &dark();
    static const QImage &google();
    // The image of a resource name ("DudidirMark", "DudidirMarkDark", "GoogleG"); null for any other name.
    static QImage named(const QString &name);
    // The same, scaled smoothly to fit within `bounds` with its proportions kept. Each size of an image is
    // scaled once, on whatever thread first asks for it, and kept.
    static QImage scaled(const QString &name, const QSize &bounds);
    // Our resource images are PNG files, read as such, so that Qt does not ask every image format plugin
    // whether it knows the file, which loads them all. A missing file or one that is no PNG reads as null;
    // isPng() tells without reading the pixels.
    static QImage readPng(const QString &path);
    static bool isPng(const QString &path);

    QUrl lightSource() const;
    QUrl darkSource() const;
    QUrl googleSource() const;

private:
    static QImage load(const QString &name);
    static QUrl source(const QString &name, const QImage &image);
};
