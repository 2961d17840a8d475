#include "DudidirStore.h"

#include "AlertText.h"
#include "Clock.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// A whole number that fits; anything else (text, a fraction, nothing) counts as none.
int wholeNumber(const QJsonValue &value) {
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

// Adds the session dates of a "/session-sheets/dates" reply that the workspace does not have yet, as empty
// days at the end, in the reply's order. Days already saved stay exactly as they are.
void addDates(Workspace &workspace, const QString &production, const QJsonValue &reply) {
    static const QRegularExpression dateKey(QStringLiteral("\\A[0-9]{4}-[0-9]{2}-[0-9]{2}\\z"));
    const QList<QJsonObject> entries =
        DudidirAPI::items(DudidirAPI::object(reply).value(QLatin1String("dates")));
    for (const QJsonObject &entry : entries) {
        const QString date = DudidirAPI::text(entry.value(QLatin1String("date")));
        if (!dateKey.match(date).hasMatch() || workspace.findDay(production, date))
            continue;
        workspace.days.append(SessionDay(production, date, {}, std::nullopt,
                                         wholeNumber(entry.value(QLatin1String("auditionCount")))));
    }
}

} // namespace

void DudidirStore::selectProduction(const QString &id) {
    if (m_isRecording) {
        setError(QStringLiteral("Finish recording before changing production."));
        return;
    }
    setProductionId(id);
    setSelectedPersonId(std::nullopt);
    setSelectedTakeId(std::nullopt);
    setComparison({});
    setQuery(QString());
    QString date = Workspace::dateKey(Clock::now());
    if (m_workspace) {
        for (const SessionDay &day : m_workspace->days) {
            if (day.productionId == id) {
                date = day.date;
                break;
            }
        }
    }
    setDate(date);
    later([this] { return loadDates(); });
}

QCoro::Task<> DudidirStore::loadDates() {
    // Rehearsal data never asks the service.
    if (m_workspace && m_workspace->rehearsal)
        co_return;
    const QString production = m_productionId;
    if (production.isEmpty())
        co_return;
    const Session asked = session();
    std::exception_ptr failure;
    try {
        if (m_workspace)
            m_workspace->authorize(production, false, Clock::now());
        const QJsonValue reply = co_await m_api->request(QStringLiteral("/session-sheets/dates"), production,
                                                         QStringLiteral("GET"));
        asked.check();
        change([&](Workspace &workspace) { addDates(workspace, production, reply); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || asked.gone())
        co_return;
    // Dates load in the background: only a lost sign-in reaches the alert; otherwise the saved days serve.
    if (revokes(failure))
        handle(failure);
    else
        setNotice(QStringLiteral("Working from saved sessions. ") + alertText(failure));
}
