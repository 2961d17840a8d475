#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class DudidirStore;

// The still the vault keeps for one saved take, filling the item (cut at the edges, never letterboxed).
// Until a still is loaded it draws nothing and asks for no room, so whatever lies beneath shows through.
//
// The still is read when the item is complete and again whenever it is shown for a take with another id;
// only for a take of the selected production, while a vault is open and the open workspace still grants
// read access. Every failure leaves the item empty and is reported nowhere.
class TakeThumbnail : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DudidirStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The take as QML holds it (the map of the record); only its "id" and "productionId" are read.
    Q_PROPERTY(QVariant take READ take WRITE setTake NOTIFY takeChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY imageChanged)

public:
    explicit TakeThumbnail(QQuickItem *parent = nullptr);

    DudidirStore *store() const { return m_store; }
    void setStore(DudidirStore *store);
    const QVariant &take() const { return m_take; }
    void setTake(const QVariant &take);
    bool loaded() const { return !m_image.isNull(); }
    const QImage &image() const { return m_image; }

    // The still of take `id` of production `productionId` as the store allows it to be read now; a null
    // image when it may not be read, is missing or damaged, or is no picture.
    static QImage still(const DudidirStore &store, const QString &id, const QString &productionId);

    void paint(QPainter *painter) override;
    void componentComplete() override;

signals:
    void storeChanged();
    void takeChanged();
    void imageChanged();

private:
    QString takeId() const;
    void load();

    QPointer<DudidirStore> m_store;
    QVariant m_take;
    // The take whose still was last asked for; another id asks again.
    QString m_loadedId;
    QImage m_image;
};
