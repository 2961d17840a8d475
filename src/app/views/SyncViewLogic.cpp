/*
 * Turns one queued operation into the texts, symbol and tone the sync page shows for it. The row
 * and the resolve button both take their wording from the same title, which joins a looked-up
 * talent name with the kind's label, so the two name an operation alike. Apart from the constant
 * label table nothing is kept between calls: the result follows from the arguments.
 */
#include "SyncViewLogic.h"

#include "Tone.h"

#include <QHash>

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

QString SyncViewLogic::title(const Operation &operation, bool hasWorkspace, const TalentNames &names) {
    // Without a workspace the index is not consulted at all, even if it still holds names. An
    // operation of kind "take" then reads "Talent · Recording".
    const std::optional<QString> name =
        hasWorkspace ? names.name(operation.productionId, operation.auditionId) : std::nullopt;
    return name.value_or(QStringLiteral("Talent")) + QStringLiteral(" \u00B7 ") + kindLabel(operation.kind);
}

SyncViewLogic::Row SyncViewLogic::row(const Operation &operation, bool hasWorkspace, const TalentNames &names,
                                      const QList<Production> &productions) {
    Row row;
    row.id = operation.id;
    row.title = title(operation, hasWorkspace, names);
    row.message = operation.message;
    // This text stays when there is no workspace or when no production has the operation's id;
    // otherwise the first match replaces it.
    row.production = QStringLiteral("Saved production");
    if (hasWorkspace) {
        for (const Production &production : productions) {
            if (production.id == operation.productionId) {
                row.production = production.name;
                break;
            }
        }
    }
    // Every kind but these two, including one the label table does not know, falls through to the
    // attendance symbol.
    if (operation.kind == QLatin1String("take"))
        row.symbol = QStringLiteral("film");
    else if (operation.kind == QLatin1String("feedback"))
        row.symbol = QStringLiteral("text.bubble");
    else
        row.symbol = QStringLiteral("person.badge.clock");
    // There is no default branch, so a compiler that checks enum switches can point here when a
    // delivery state is added; an unlisted state would leave the badge and its tone empty.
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
    return row;
}

bool SyncViewLogic::resolvable(const Operation &operation) {
    // The write flag is optional, and a missing one counts as not started: an operation that needs
    // attention but carries no flag gets no resolve button.
    return operation.state == Delivery::attention && operation.writeStarted.value_or(false) &&
           (operation.kind == QLatin1String("feedback") || operation.kind == QLatin1String("take"));
}

QString SyncViewLogic::resolveLabel(const Operation &operation, bool hasWorkspace, const TalentNames &names) {
    // Only a take is told apart here, so the label suits just the operations that pass
    // resolvable(); a check-in would be called an evaluation. A take by Ana Ruiz reads "Resolve
    // interrupted recording upload for Ana Ruiz · Recording…".
    const QString what = operation.kind == QLatin1String("take") ? QStringLiteral("recording upload")
                                                                 : QStringLiteral("evaluation");
    return QStringLiteral("Resolve interrupted ") + what + QStringLiteral(" for ") +
           title(operation, hasWorkspace, names) + QStringLiteral("\u2026");
}

QString SyncViewLogic::syncTitle(bool syncing) const {
    return syncing ? QStringLiteral("Reconciling\u2026") : QStringLiteral("Sync with ORV");
}

bool SyncViewLogic::syncEnabled(bool syncing, bool busy, bool pauseSync, bool rehearsal) const {
    return !syncing && !busy && !pauseSync && !rehearsal;
}
