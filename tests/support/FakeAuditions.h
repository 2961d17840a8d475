#pragma once

#include "FakeDudidirService.h"
#include "Workspace.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// The auditions of a session day as the fake service holds them: reads of "/api/auditions/<id>" return an
// audition as it stands, and the room's writes (check-in, start, complete, check-out, no-show) and new
// evaluations take effect on it, so that a later read shows them.
//
//     FakeAuditions auditions(harness.service, WorkspaceFixture::owner);
//     auditions.add("a-1");                                      // SCHEDULED, not checked in
//     auditions.answer("POST", "/api/session-sheets/staff-checkin/a-1",
//                      FakeDudidirService::json(409, QJsonObject{{"message", "No"}}));
//     auditions.answer("POST", "/api/session-sheets/staff-checkin/a-1", FakeDudidirService::dropped(), true);
//                                                                  // written, but the reply is lost
class FakeAuditions {
public:
    FakeAuditions(FakeDudidirService &service, QString userId);

    // Adds an audition (or replaces it) with its routes. Its casting id is "c-1".
    void add(const QString &id, const QString &status = QStringLiteral("SCHEDULED"),
             const QString &checkin = {}, const QString &checkout = {});
    // Adds everyone on the days of `workspace` as the workspace has them (status, check-in, check-out).
    void addRoster(const Workspace &workspace);
    QJsonObject &audition(const QString &id) { return m_auditions[id]; }

    // From now on the route answers with `reply` instead; with `applied`, a write takes effect first.
    void answer(const QByteArray &method, const QString &path, FakeDudidirService::Reply reply,
                bool applied = false);
    void clearAnswers() { m_answers.clear(); }

    // Called with each request to an audition's routes before it is answered.
    std::function<void(const FakeDudidirService::Request &)> observe;

    // The audition ids read so far, in order.
    QStringList reads() const;
    // "METHOD path" of every write to an audition, its session sheet or its casting, in order.
    QStringList writes() const;

private:
    FakeDudidirService::Reply handle(const QByteArray &method, const QString &id,
                                     const FakeDudidirService::Request &request);
    FakeDudidirService::Reply apply(const QString &id, const FakeDudidirService::Request &request);

    FakeDudidirService &m_service;
    QString m_userId;
    QHash<QString, QJsonObject> m_auditions;
    QHash<QString, std::pair<FakeDudidirService::Reply, bool>> m_answers;
    int m_evaluations = 0;
};
