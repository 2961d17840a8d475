#pragma once

#include "Profile.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The profile page: which profile the form starts from, the summary card's name, initials and badge, the
// status line under the form and when its two commands may run.
class ProfileViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Field {
        QString label;
        // The Profile key it edits.
        QString key;

        bool operator==(const Field &) const = default;
    };

    using QObject::QObject;

    // The form's fields of "personal" details and of the "emergency" contact, in the form's order.
    static const QList<Field> &fields(const QString &section);
    // What the form shows when the page opens: the draft kept on this device, else the saved profile, else an
    // empty one.
    static Profile opening(const std::optional<Profile> &draft, const std::optional<Profile> &saved);
    // The first character of each name; an empty name gives nothing.
    static QString initials(const QString &firstName, const QString &lastName);

    Q_INVOKABLE QVariantList formFields(const QString &section) const;
    // The store's profileDraft and profile (maps or null) to the form's starting values.
    Q_INVOKABLE QVariantMap openingDraft(const QVariant &draft, const QVariant &saved) const;
    // "Reset form": the saved profile, never the draft.
    Q_INVOKABLE QVariantMap resetDraft(const QVariant &saved) const;
    Q_INVOKABLE QString initials(const QVariantMap &draft) const;
    Q_INVOKABLE QString name(const QVariantMap &draft) const;
    Q_INVOKABLE QString badge(bool rehearsal) const;
    Q_INVOKABLE QString status(bool hasDraft) const;
    Q_INVOKABLE bool signOutEnabled(bool isRecording, bool busy, bool syncing) const;
};
