#include "SyncViewLogic.h"

#include "RecordVariant.h"
#include "Tone.h"

#include <QHash>
#include <QVariantMap>

QString SyncViewLogic::kindLabel(const QString &kind) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("checkIn"), QStringLiteral("Check-in")},
        {QStringLiteral("start"), QStringLiteral("Start audition")},
        {QStringLiteral("done"), QStringLiteral("Finish audition")},
        {QStringLiteral("signOut"), QStringLiteral("Sign out")},
        {QStringLiteral("noShow"), QStringLiteral("No-show")},
        {QStringLiteral("feedback"), QStringLiteral("Evaluation")},
        {QStringLiteral("take"), QStringLiteral("Recording")},
    };
    return labels.value(kind, kind);
}

namespace {

// The operation's talent as the first saved day of its production lists them; "Talent" when none does.
QString talentName(const Operation &operation, const QList<SessionDay> &days) {
    for (const SessionDay &day : days) {
        if (day.productionId != operation.productionId)
            continue;
        for (const Person &person : day.people) {
            if (person.id == operation.auditionId)
                return person.name();
        }
    }
    return QStringLiteral("Talent");
}

} // namespace

QString SyncViewLogic::title(const Operation &operation, bool hasWorkspace, const QList<SessionDay> &days) {
    const QString name = hasWorkspace ? talentName(operation, days) : QStringLiteral("Talent");
    return name + QStringLiteral(" \u00B7 ") + kindLabel(operation.kind);
}

QList<SyncViewLogic::Row> SyncViewLogic::rows(const QList<Operation> &operations, bool hasWorkspace,
                                              const QList<SessionDay> &days,
                                              const QList<Production> &productions) {
    QList<Row> out;
    for (auto it = operations.crbegin(); it != operations.crend(); ++it) {
        const Operation &operation = *it;
        Row row;
        row.id = operation.id;
        row.title = title(operation, hasWorkspace, days);
        row.message = operation.message;
        row.production = QStringLiteral("Saved production");
        if (hasWorkspace) {
            for (const Production &production : productions) {
                if (production.id == operation.productionId) {
                    row.production = production.name;
                    break;
                }
            }
        }
        if (operation.kind == QLatin1String("take"))
            row.symbol = QStringLiteral("film");
        else if (operation.kind == QLatin1String("feedback"))
            row.symbol = QStringLiteral("text.bubble");
        else
            row.symbol = QStringLiteral("person.badge.clock");
        switch (operation.state) {
        case Delivery::attention:
            row.badge = QStringLiteral("Needs attention");
            row.badgeTone = Tone::orange;
            row.attention = true;
            break;
        case Delivery::accepted:
            row.badge = QStringLiteral("Accepted by ORV");
            row.badgeTone = Tone::green;
            break;
        case Delivery::pending:
        case Delivery::sending:
            row.badge = QStringLiteral("On this device");
            row.badgeTone = Tone::green;
            break;
        }
        out.append(row);
    }
    return out;
}

bool SyncViewLogic::resolvable(const Operation &operation) {
    return operation.state == Delivery::attention && operation.writeStarted.value_or(false) &&
           (operation.kind == QLatin1String("feedback") || operation.kind == QLatin1String("take"));
}

QString SyncViewLogic::resolveLabel(const Operation &operation, bool hasWorkspace,
                                    const QList<SessionDay> &days) {
    const QString what = operation.kind == QLatin1String("take") ? QStringLiteral("recording upload")
                                                                 : QStringLiteral("evaluation");
    return QStringLiteral("Resolve interrupted ") + what + QStringLiteral(" for ") +
           title(operation, hasWorkspace, days) + QStringLiteral("\u2026");
}

QString SyncViewLogic::syncTitle(bool syncing) const {
    return syncing ? QStringLiteral("Reconciling\u2026") : QStringLiteral("Sync with ORV");
}

bool SyncViewLogic::syncEnabled(bool syncing, bool busy, bool pauseSync, bool rehearsal) const {
    return !syncing && !busy && !pauseSync && !rehearsal;
}

QVariantList SyncViewLogic::rows(const QVariantList &operations, bool hasWorkspace, const QVariantList &days,
                                 const QVariantList &productions) const {
    QVariantList out;
    for (const Row &row :
         rows(RecordVariant::records<Operation>(operations), hasWorkspace,
              RecordVariant::records<SessionDay>(days), RecordVariant::records<Production>(productions)))
        out.append(QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("title"), row.title},
            {QStringLiteral("message"), row.message},
            {QStringLiteral("production"), row.production},
            {QStringLiteral("symbol"), row.symbol},
            {QStringLiteral("badge"), row.badge},
            {QStringLiteral("badgeTone"), row.badgeTone},
            {QStringLiteral("attention"), row.attention},
        });
    return out;
}

QVariantList SyncViewLogic::resolveButtons(const QVariantList &operations, bool hasWorkspace,
                                           const QVariantList &days) const {
    const QList<SessionDay> saved = RecordVariant::records<SessionDay>(days);
    QVariantList out;
    for (const QVariant &value : operations) {
        const std::optional<Operation> operation = RecordVariant::record<Operation>(value);
        if (!operation || !resolvable(*operation))
            continue;
        out.append(QVariantMap{
            {QStringLiteral("id"), operation->id},
            {QStringLiteral("label"), resolveLabel(*operation, hasWorkspace, saved)},
            {QStringLiteral("operation"), value},
        });
    }
    return out;
}
