/*
 * Fetches a take's picture from the store's vault and paints it over the item. A new store, a new
 * take and the completion of the item all lead to load(), which does nothing until the item is
 * complete and has a store. It calls still() only when the take's id differs from the last one
 * asked for, and paint() draws the image it kept.
 */
#include "TakeThumbnail.h"

#include "Clock.h"
#include "DudidirStore.h"
#include "VideoFrameItem.h"

#include <QJSValue>
#include <QPainter>
#include <QVariantMap>

namespace {
// The height of a still on its card.
constexpr qreal stillHeight = 130;
} // namespace

TakeThumbnail::TakeThumbnail(QQuickItem *parent)
    : QQuickPaintedItem(parent) {}

void TakeThumbnail::setStore(DudidirStore *store) {
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
    load();
}

void TakeThumbnail::setTake(const QVariant &take) {
    // A JavaScript object from QML can arrive wrapped in a QJSValue; it is unwrapped here so that
    // toMap() finds its keys later.
    m_take = take.metaType() == QMetaType::fromType<QJSValue>() ? take.value<QJSValue>().toVariant() : take;
    emit takeChanged();
    load();
}

QString TakeThumbnail::takeId() const {
    return m_take.toMap().value(QStringLiteral("id")).toString();
}

QImage TakeThumbnail::still(const DudidirStore &store, const QString &id, const QString &productionId) {
    if (productionId != store.productionId() || !store.vault())
        return {};
    try {
        // A refusal arrives as an exception, which the catch below turns into a null image.
        if (store.workspace())
            store.workspace()->authorize(productionId, false, Clock::now());
        const std::optional<QByteArray> jpeg = store.vault()->thumbnail(id);
        if (!jpeg)
            return {};
        return QImage::fromData(*jpeg);
    } catch (...) {
        // An invalid id, a still that cannot be read or opened, or no access: no picture, and no message.
        return {};
    }
}

void TakeThumbnail::load() {
    if (!isComponentComplete() || !m_store)
        return;
    const QString id = takeId();
    if (id == m_loadedId)
        return;
    // Noted before the read, so that an id whose read fails is not read again at each later call.
    m_loadedId = id;
    const QImage found = still(*m_store, id, m_take.toMap().value(QStringLiteral("productionId")).toString());
    // A take without a still keeps whatever was shown before.
    if (found.isNull())
        return;
    m_image = found;
    setImplicitHeight(stillHeight);
    emit imageChanged();
    update();
}

void TakeThumbnail::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

void TakeThumbnail::paint(QPainter *painter) {
    if (m_image.isNull())
        return;
    const QRectF area = boundingRect();
    painter->setClipRect(area);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(VideoFrameItem::placement(m_image.size(), area, true), m_image);
}
