/*
 * Keeps auditions as JSON objects and lets the fake service read and change them. add() stores an
 * audition and registers its routes, which all lead to handle(): it calls the observer, looks for
 * a scripted answer, and otherwise returns the stored object for a GET or passes a write to
 * apply(). The routes hold a pointer to this object, so it must outlive their use. reads() and
 * writes() keep no record of their own but filter the service's request list.
 */
#include "FakeAuditions.h"

#include <QJsonArray>

namespace {

const QString auditionsPath = QStringLiteral("/api/auditions/");
const QString sheetPath = QStringLiteral("/api/session-sheets/");
const QString castingPath = QStringLiteral("/api/castings/c-1/auditions/");
const QString eventTime = QStringLiteral("2026-03-04T10:00:00Z");

QString routeKey(const QByteArray &method, const QString &path) {
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

} // namespace

FakeAuditions::FakeAuditions(FakeDudidirService &service, QString userId)
    : m_service(service)
    , m_userId(std::move(userId)) {}

void FakeAuditions::add(const QString &id, const QString &status, const QString &checkin,
                        const QString &checkout) {
    // The whole object is replaced, so adding an id again drops its feedback, while the counter
    // behind the evaluation ids runs on.
    m_auditions.insert(id, QJsonObject{{"id", id},
                                       {"status", status},
                                       {"checkinTime", checkin},
                                       {"checkoutTime", checkout},
                                       {"dudidirId", "c-1"}});
    const auto route = [this, id](const QByteArray &method, const QString &path) {
        m_service.on(method, path, [this, id, method](const FakeDudidirService::Request &request) {
            return handle(method, id, request);
        });
    };
    route("GET", auditionsPath + id);
    route("POST", auditionsPath + id + QStringLiteral("/feedback"));
    for (const char *segment : {"staff-checkin", "start", "complete", "checkout"})
        route("POST", sheetPath + QLatin1String(segment) + QLatin1Char('/') + id);
    route("PUT", castingPath + id);
}

void FakeAuditions::addRoster(const Workspace &workspace) {
    for (const SessionDay &day : workspace.days) {
        // A person listed on several days ends up as the last of those days says, since add()
        // replaces.
        for (const Person &person : day.people)
            add(person.id, person.status, person.checkinTime, person.checkoutTime);
    }
}

void FakeAuditions::answer(const QByteArray &method, const QString &path, FakeDudidirService::Reply reply,
                           bool applied) {
    // One answer is kept per method and path, a later one replacing the earlier. It is read in
    // handle(), so it has no effect on a path that add() did not register.
    m_answers.insert(routeKey(method, path), {std::move(reply), applied});
}

FakeDudidirService::Reply FakeAuditions::handle(const QByteArray &method, const QString &id,
                                                const FakeDudidirService::Request &request) {
    // Called before the lookup, so the observer sees the audition unchanged, and an answer it sets
    // or clears counts for this same request.
    if (observe)
        observe(request);
    const auto scripted = m_answers.constFind(routeKey(method, request.path));
    // Without `applied` the reply goes out before apply() is reached, so the audition stays as it
    // was.
    if (scripted != m_answers.cend() && !scripted->second)
        return scripted->first;
    FakeDudidirService::Reply normal =
        method == "GET" ? FakeDudidirService::json(200, m_auditions.value(id)) : apply(id, request);
    return scripted != m_answers.cend() ? scripted->first : normal;
}

FakeDudidirService::Reply FakeAuditions::apply(const QString &id,
                                               const FakeDudidirService::Request &request) {
    QJsonObject &audition = m_auditions[id];
    const QString &path = request.path;
    if (path.endsWith(QStringLiteral("/feedback"))) {
        const QJsonObject body = request.json();
        // Ids count across all auditions: after fb-1 on one, the next evaluation on another is
        // fb-2.
        const QString saved = QStringLiteral("fb-%1").arg(++m_evaluations);
        // toArray() gives a copy, empty before the first evaluation, so the longer array has to be
        // inserted again below.
        QJsonArray feedback = audition.value("feedback").toArray();
        feedback.append(QJsonObject{{"id", saved},
                                    {"userId", m_userId},
                                    {"rating", body.value("rating")},
                                    {"notes", body.value("notes")},
                                    {"strengths", body.value("strengths")},
                                    {"category", body.value("category")},
                                    {"createdAt", eventTime}});
        audition.insert("feedback", feedback);
        return FakeDudidirService::json(201, QJsonObject{{"data", QJsonObject{{"id", saved}}}});
    }
    // A casting write takes its status from the request body, while the sheet writes below set
    // fixed values.
    if (path.startsWith(castingPath)) {
        audition.insert("status", request.json().value("status"));
    } else if (path.startsWith(sheetPath + QStringLiteral("staff-checkin/"))) {
        audition.insert("checkinTime", eventTime);
    } else if (path.startsWith(sheetPath + QStringLiteral("start/"))) {
        audition.insert("status", "IN_PROGRESS");
    } else if (path.startsWith(sheetPath + QStringLiteral("complete/"))) {
        // Completing also checks the person out; a check-out alone leaves the status as it is.
        audition.insert("status", "COMPLETED");
        audition.insert("checkoutTime", eventTime);
    } else if (path.startsWith(sheetPath + QStringLiteral("checkout/"))) {
        audition.insert("checkoutTime", eventTime);
    }
    return FakeDudidirService::json(200, QJsonObject{{"success", true}});
}

QStringList FakeAuditions::reads() const {
    QStringList ids;
    for (const FakeDudidirService::Request &request : m_service.requests()) {
        if (request.method == "GET" && request.path.startsWith(auditionsPath))
            ids.append(request.path.mid(auditionsPath.size()));
    }
    return ids;
}

QStringList FakeAuditions::writes() const {
    QStringList found;
    for (const FakeDudidirService::Request &request : m_service.requests()) {
        // Writes that a scripted answer refused are listed too, since this looks at the requests
        // and not at what apply() changed.
        const bool room = request.path.startsWith(auditionsPath) || request.path.startsWith(sheetPath) ||
                          request.path.startsWith(castingPath);
        if (request.method != "GET" && room)
            found.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    }
    return found;
}
