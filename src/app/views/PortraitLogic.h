#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What a portrait shows: the person's photo when its bytes decode to a picture, else the initials on a colour
// that depends on the initials alone, so the same person has the same colour wherever they appear.
//
//   Portrait { data: person.photoData; initials: …; name: …; size: 40 }
//   Avatar { person: DudidirStore.person; size: 66 }   // a person's map from the store
class PortraitLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The palette of initials (a Tone name), chosen by the sum of the UTF-8 bytes of `initials`, modulo 4.
    Q_INVOKABLE QString color(const QString &initials) const;
    // The address of the photo for the portrait image provider, or an empty address when `data` (Base64
    // text, as the store hands portraits to QML; null and undefined mean none) is no picture.
    Q_INVOKABLE QUrl source(const QVariant &data) const;
    // The address of the ground of a portrait's initials, a gradient from `deep` to `pale`.
    Q_INVOKABLE QUrl ground(const QColor &deep, const QColor &pale) const;
    // What an avatar hands its portrait from a person's map: {"data", "initials", "name"}.
    Q_INVOKABLE QVariantMap avatar(const QVariant &person) const;
};
