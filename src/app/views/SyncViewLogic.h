#pragma once

#include "Operation.h"
#include "Production.h"
#include "TalentNames.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The sync page: the storage card's sync button, one row per queued operation with its delivery badge and
// "Verify again", and the buttons that open the resolve sheet for interrupted evaluation saves and take
// uploads. The page's lists are SyncQueueModel's, which shows these rows.
class SyncViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Row {
        QString id;
        QString title;
        QString message;
        QString production;
        QString symbol;
        QString badge;
        QString badgeTone;
        // "Verify again" is offered.
        bool attention = false;

        bool operator==(const Row &) const = default;
    };

    using QObject::QObject;

    // What the user reads for an operation's kind; an unknown kind as it stands.
    static QString kindLabel(const QString &kind);
    // The talent's name, " · " and the kind. The talent is named as the saved days of the operation's
    // production list them; "Talent" without a workspace or when nobody matches.
    static QString title(const Operation &operation, bool hasWorkspace, const TalentNames &names);
    // The operation's row; its production named from `productions`.
    static Row row(const Operation &operation, bool hasWorkspace, const TalentNames &names,
                   const QList<Production> &productions);
    // An interrupted write of an evaluation or a take that needs attention: the service may hold it already.
    static bool resolvable(const Operation &operation);
    static QString resolveLabel(const Operation &operation, bool hasWorkspace, const TalentNames &names);

    Q_INVOKABLE QString syncTitle(bool syncing) const;
    Q_INVOKABLE bool syncEnabled(bool syncing, bool busy, bool pauseSync, bool rehearsal) const;
};
