/*
 * Centres a code's QR image on a white page, with 80 pixels free on each side and 60 above and
 * below.
 */
#include "ShownCode.h"

#include "platform/DudidirQRImage.h"

#include <QPainter>

QImage shownCode(const QString &code) {
    const QImage qr = DudidirQRImage::make(code);
    QImage page(qr.width() + 160, qr.height() + 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(80, 60, qr);
    return page;
}
