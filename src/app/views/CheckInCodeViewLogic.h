#pragma once

#include "Person.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The check-in code of one person as the code sheet shows it: the personal check-in link when the person has
// one, else the desk code that staff scan offline; its QR image, caption and copy button.
class CheckInCodeViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Code {
        // None when the person has no link and the ids form no desk code.
        std::optional<QString> value;
        bool link = false;
        // Whether a QR image can be drawn of `value`.
        bool hasImage = false;

        bool operator==(const Code &) const = default;
    };

    using QObject::QObject;

    static Code choose(const Person &person, const QString &productionId);
    // For QML: {"name", "value", "link", "hasImage", "caption"} of the person's map.
    Q_INVOKABLE QVariantMap code(const QVariant &person, const QString &productionId) const;
    Q_INVOKABLE QString caption(bool link) const;
    Q_INVOKABLE QString copyTitle(bool link, bool copied) const;
    // Replaces what the clipboard holds with `text`, as plain text.
    Q_INVOKABLE void copy(const QString &text) const;
};
