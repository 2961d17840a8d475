/*
 * Runs the reminder sheet from the first selection to the closing message. The constructor takes a
 * context from the store's workspace, production and date, open() fills the selection, and the
 * setters alter it and the channels. send() has the context validated, narrows the selection
 * through chosen(), awaits the reply and has the context validated again before result() or
 * failure() words the outcome. The single signal changed() serves every notifying property, and
 * the store's people and workspace changes raise it too, so that counts and button states are read
 * afresh.
 */
#include "CheckInReminderSheet.h"

#include "AlertText.h"
#include "CheckInReminder.h"
#include "DudidirError.h"
#include "Text.h"
#include "shell/LabelFormat.h"
#include "store/DudidirStore.h"
#include "store/KeyedListModel.h"

#include <QJsonArray>

CheckInReminderSheet::CheckInReminderSheet(QObject *parent)
    : CheckInReminderSheet(DudidirStore::create(nullptr, nullptr), parent) {}

CheckInReminderSheet::CheckInReminderSheet(DudidirStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store) {
    // Taken once, as the sheet is made. send() later hands it the store's workspace, production
    // and date of that moment to validate.
    if (store && store->workspace())
        m_context.emplace(*store->workspace(), store->productionId(), store->date());
    if (store) {
        connect(store, &DudidirStore::peopleChanged, this, &CheckInReminderSheet::changed);
        connect(store, &DudidirStore::workspaceChanged, this, &CheckInReminderSheet::changed);
    }
}

QStringList CheckInReminderSheet::chosen(const RecordList<Person> &people, const QSet<QString> &selected) {
    QStringList ids;
    // Walking the candidates rather than the set gives their order and leaves out anyone who is no
    // longer one: candidates A, B, C with C, A, X selected give A, C.
    for (const Person &person : CheckInReminder::candidates(people)) {
        if (selected.contains(person.id))
            ids.append(person.id);
    }
    return ids;
}

QJsonObject CheckInReminderSheet::requestBody(const QString &date, const QStringList &auditionIds, bool email,
                                              bool sms, const QString &requestId) {
    return {{QStringLiteral("date"), date},
            {QStringLiteral("auditionIds"), QJsonArray::fromStringList(auditionIds)},
            {QStringLiteral("channels"),
             QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("sms"), sms}}},
            {QStringLiteral("requestId"), requestId}};
}

QString CheckInReminderSheet::result(const QJsonValue &reply) {
    const QString message = DudidirAPI::text(DudidirAPI::object(reply).value(QLatin1String("message")));
    return message.isEmpty()
               ? QStringLiteral(
                     "The reminder request finished. Check delivery status with ORV before sending again.")
               : message;
}

QString CheckInReminderSheet::failure(std::exception_ptr error, bool attempted) {
    try {
        std::rethrow_exception(error);
    } catch (const DudidirError &refusal) {
        // Returns before the warning about incomplete delivery is added, since here nothing was
        // sent.
        if (refusal.kind() == DudidirError::Kind::refused && refusal.status() == 404)
            return QStringLiteral(
                "Reminders are not available on this server yet. No reminders were sent by this request.");
    } catch (...) {
    }
    // Every error except that 404 gets here. The rethrow above serves only to tell its type.
    const QString description = alertText(error);
    // Once the request went out, the service may have reminded some people already.
    return attempted ? description +
                           QStringLiteral(" Delivery may be incomplete; check with ORV before sending again.")
                     : description;
}

QString CheckInReminderSheet::sendTitle(bool sending, int count) {
    return sending ? QStringLiteral("Sending\u2026")
                   : QStringLiteral("Send ") +
                         Text::counted(count, QStringLiteral("reminder"), QStringLiteral("reminders"));
}

QString CheckInReminderSheet::preview() {
    return CheckInReminder::message;
}

void CheckInReminderSheet::setEmail(bool on) {
    if (m_email == on)
        return;
    m_email = on;
    emit changed();
}

void CheckInReminderSheet::setSms(bool on) {
    if (m_sms == on)
        return;
    m_sms = on;
    emit changed();
}

void CheckInReminderSheet::setMessage(const QString &message) {
    m_message = message;
    emit changed();
}

RecordList<Person> CheckInReminderSheet::candidates() const {
    return m_store ? CheckInReminder::candidates(m_store->people()) : RecordList<Person>();
}

int CheckInReminderSheet::count() const {
    // Counted through chosen(), not as the size of m_selected, so that selected people who have
    // since stopped being candidates are left out.
    return m_store ? int(chosen(m_store->people(), m_selected).size()) : 0;
}

QString CheckInReminderSheet::sendTitle() const {
    return sendTitle(m_sending, count());
}

bool CheckInReminderSheet::rehearsal() const {
    return m_store && m_store->workspace() && m_store->workspace()->rehearsal;
}

bool CheckInReminderSheet::sendEnabled() const {
    // More than 100 selected people do not disable the button; send() refuses them with a message
    // instead.
    return !m_sending && !m_attempted && !rehearsal() && (m_email || m_sms) && count() > 0;
}

QString CheckInReminderSheet::closeTitle() const {
    return m_attempted ? QStringLiteral("Done") : QStringLiteral("Cancel");
}

void CheckInReminderSheet::open() {
    m_selected.clear();
    for (const Person &person : candidates()) {
        // Of 130 candidates the first 100 are selected, as many as send() accepts.
        if (m_selected.size() == most)
            break;
        m_selected.insert(person.id);
    }
    emit changed();
}

void CheckInReminderSheet::setSelected(const QString &personId, bool on) {
    if (m_selected.contains(personId) == on)
        return;
    if (on)
        m_selected.insert(personId);
    else
        m_selected.remove(personId);
    emit changed();
}

void CheckInReminderSheet::startSend() {
    // A QCoro task starts at once and runs on when the returned Task is dropped, so QML need not
    // await it; send() puts errors into the message itself.
    send();
}

QCoro::Task<> CheckInReminderSheet::send() {
    // Checked again because send() can be called without the button. These cases end without a
    // message.
    if (m_attempted || m_sending || !m_store || !m_context || rehearsal() || m_context->publicDisplay)
        co_return;
    // The sheet may be destroyed while the request is awaited; this pointer then becomes null.
    QPointer<CheckInReminderSheet> self(this);
    DudidirStore *store = m_store;
    try {
        const SessionDay day = m_context->validate(store->workspace(), store->productionId(), store->date());
        const QStringList ids = chosen(day.people, m_selected);
        // Thrown before m_attempted is set, so the choices stay open for another try and failure()
        // adds no delivery warning: 0 or 101 ids end here, 100 pass.
        if (ids.isEmpty() || ids.size() > most)
            throw DudidirError::invalid(
                QStringLiteral("Select between 1 and 100 people who have not checked in."));
        // Both flags are set before the wait, so a second call meanwhile returns at the top.
        // m_attempted is not set back, so a failed request is not repeated either.
        m_sending = true;
        m_attempted = true;
        emit changed();
        const QJsonValue reply =
            co_await store->api().request(path, m_context->production, QStringLiteral("POST"),
                                          requestBody(m_context->date, ids, m_email, m_sms, Text::newUuid()));
        // Without the sheet no member may be touched, here or in the catch below.
        if (!self)
            co_return;
        if (!m_store)
            throw DudidirError::changed();
        // The workspace, production or day may have changed during the wait. An error thrown here
        // counts as attempted, so its message carries the delivery warning.
        m_context->validate(m_store->workspace(), m_store->productionId(), m_store->date());
        // Cleared before setMessage(), whose changed() then announces both.
        m_sending = false;
        setMessage(result(reply));
    } catch (...) {
        if (!self)
            co_return;
        m_sending = false;
        setMessage(failure(std::current_exception(), m_attempted));
    }
}

QVariantMap CheckInReminderSheet::Candidate::map() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("label"),
             person.name() + QStringLiteral(" \u00B7 ") + clockLabel(person.scheduledTime)},
            {QStringLiteral("selected"), selected}};
}

QVariant CheckInReminderSheet::qmlCandidates() const {
    QList<Candidate> rows;
    // Unlike in chosen(), each candidate gets a row, selected or not.
    for (const Person &person : candidates())
        rows.append({person.id, person, m_selected.contains(person.id)});
    return KeyedListModel::handle(rows);
}
