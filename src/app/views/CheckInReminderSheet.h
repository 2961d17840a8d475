#pragma once

#include "CheckInContext.h"
#include "Person.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

class DudidirStore;

// One presentation of the check-in reminder sheet: the talent of the day who have not checked in, the
// chosen ones and channels, and one request to the service asking it to remind them. The request needs a
// connection; it is never made in a rehearsal or on a locked public display, and at most once per
// presentation. Its outcome, whatever it is, is a sentence in `message`; nothing goes to the store's alert.
class CheckInReminderSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // False when the store had no workspace as the sheet was made: the sheet then shows nothing.
    Q_PROPERTY(bool hasContext READ hasContext CONSTANT)
    Q_PROPERTY(bool email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(bool sms READ sms WRITE setSms NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool attempted READ attempted NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The channel toggles and the list take changes only before a request.
    Q_PROPERTY(bool choicesEnabled READ choicesEnabled NOTIFY changed)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(QString closeTitle READ closeTitle NOTIFY changed)
    Q_PROPERTY(bool closeEnabled READ closeEnabled NOTIFY changed)
    Q_PROPERTY(bool rehearsal READ rehearsal NOTIFY changed)
    // The fixed text every reminder carries.
    Q_PROPERTY(QString preview READ preview CONSTANT)
    // The current candidates, for KeyedListModel's `records` (Candidate).
    Q_PROPERTY(QVariant candidates READ qmlCandidates NOTIFY changed)

public:
    // A line of the list: a person who has not checked in, and whether they are chosen.
    struct Candidate {
        QString id;
        Person person;
        bool selected = false;

        bool operator==(const Candidate &) const = default;
        // The line as QML reads it: "id", "label" (name and call time) and "selected", worked out only for a
        // line a view shows.
        QVariantMap map() const;
    };

    // The most people one request may remind.
    static constexpr int most = 100;
    static inline const QString path = QStringLiteral("/session-sheets/checkin-reminders");

    // Works with the application's store.
    explicit CheckInReminderSheet(QObject *parent = nullptr);
    CheckInReminderSheet(DudidirStore *store, QObject *parent);

    // The ids that a request names: the candidates among the day's people, in roster order, that are
    // selected.
    static QStringList chosen(const RecordList<Person> &people, const QSet<QString> &selected);
    static QJsonObject requestBody(const QString &date, const QStringList &auditionIds, bool email, bool sms,
                                   const QString &requestId);
    // What the sheet says after the service answered, and after a failure.
    static QString result(const QJsonValue &reply);
    static QString failure(std::exception_ptr error, bool attempted);
    static QString sendTitle(bool sending, int count);

    bool hasContext() const { return m_context.has_value(); }
    static QString preview();
    bool email() const { return m_email; }
    void setEmail(bool on);
    bool sms() const { return m_sms; }
    void setSms(bool on);
    bool sending() const { return m_sending; }
    bool attempted() const { return m_attempted; }
    QString message() const { return m_message; }
    bool choicesEnabled() const { return !m_sending && !m_attempted; }
    QString sendTitle() const;
    bool sendEnabled() const;
    QString closeTitle() const;
    bool closeEnabled() const { return !m_sending; }
    bool rehearsal() const;
    // How many of the current candidates are selected.
    int count() const;
    const QSet<QString> &selected() const { return m_selected; }

    // The sheet is shown: the first 100 candidates are selected.
    Q_INVOKABLE void open();
    Q_INVOKABLE void setSelected(const QString &personId, bool on);
    // Sends the request once; every outcome ends in `message`.
    QCoro::Task<> send();
    Q_INVOKABLE void startSend();

signals:
    void changed();

private:
    RecordList<Person> candidates() const;
    QVariant qmlCandidates() const;
    void setMessage(const QString &message);

    QPointer<DudidirStore> m_store;
    std::optional<CheckInContext> m_context;
    QSet<QString> m_selected;
    bool m_email = true;
    bool m_sms = true;
    bool m_sending = false;
    bool m_attempted = false;
    QString m_message;
};
