#pragma once

#include <QIconEngine>
#include <QImage>
#include <QString>

#include <optional>

// The application's icon: one PNG of the resources, read when a window first asks for its pixels. QIcon's own
// engine for a file asks every image format plugin whether it knows the file, which loads them all while the
// application starts.
class AppIconEngine final : public QIconEngine {
public:
    explicit AppIconEngine(QString path);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    // The image scaled down to fit `size`, never enlarged.
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    bool isNull() override;

private:
    const QImage &image();

    QString m_path;
    std::optional<QImage> m_image;
};
