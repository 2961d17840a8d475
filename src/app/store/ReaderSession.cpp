/*
 * Holds the person a reader window was opened for and derives the window's texts and content
 * choice from it. The constructor resolves the context once; after that, a change of workspace,
 * production, date or selected person resolves it again through refresh(), which announces only a
 * result that differs. The other methods work from the held person or their arguments and do not
 * ask the store.
 */
#include "ReaderSession.h"

#include "DudidirStore.h"
#include "RecordVariant.h"

#include <QVariantMap>

ReaderSession::ReaderSession(DudidirStore &store, ReaderContext context, QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_context(std::move(context)) {
    // A context that resolves to nobody here leaves the session without a person but does not
    // close the window: refresh() closes it only when a person is lost.
    m_person =
        m_context.resolve(store.workspace(), store.productionId(), store.date(), store.selectedPersonId());
    for (const auto changed : {&DudidirStore::workspaceChanged, &DudidirStore::productionIdChanged,
                               &DudidirStore::dateChanged, &DudidirStore::selectedPersonIdChanged})
        connect(&store, changed, this, &ReaderSession::refresh);
}

QString ReaderSession::subtitle(const std::optional<Person> &person) {
    if (!person)
        return QStringLiteral("Reader closed");
    QStringList parts;
    // The role is trimmed first, so a role of spaces drops out and the name stands without a
    // separator.
    for (const QString &part : {person->name(), person->role.trimmed()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

ReaderSession::Content ReaderSession::content(const std::optional<Person> &person,
                                              const QString &documentId) {
    if (!person)
        return Nothing;
    // An id that matches no saved document falls through to the text sides, as an empty id does.
    if (!documentId.isEmpty() && person->documents) {
        for (const SavedDocument &document : *person->documents) {
            if (document.id == documentId)
                return Document;
        }
    }
    return person->sides.isEmpty() ? NoSides : Text;
}

QVariantList ReaderSession::documents() const {
    QVariantList list;
    if (m_person && m_person->documents) {
        for (const SavedDocument &document : *m_person->documents)
            list.append(
                QVariantMap{{QStringLiteral("id"), document.id}, {QStringLiteral("title"), document.title}});
    }
    return list;
}

QString ReaderSession::scrollTitle(bool scrolling) {
    return scrolling ? QStringLiteral("Pause scrolling") : QStringLiteral("Auto-scroll");
}

// Rounded to whole points: 42.4 gives "42 pt/s".
QString ReaderSession::speedLabel(double pointsPerSecond) {
    return QString::number(qRound(pointsPerSecond)) + QStringLiteral(" pt/s");
}

QString ReaderSession::footnote(bool recording) {
    return recording ? QStringLiteral("Recording continues in the main window")
                     : QStringLiteral("Saved sides · available offline");
}

bool ReaderSession::canMove(int screenCount) {
    return screenCount >= 2;
}

void ReaderSession::refresh() {
    if (!m_store)
        return;
    std::optional<Person> person = m_context.resolve(m_store->workspace(), m_store->productionId(),
                                                     m_store->date(), m_store->selectedPersonId());
    if (person == m_person)
        return;
    // Must be read before the assignment below replaces the old person. The signal then goes out
    // before the store is asked to close the window, so views already see the person gone.
    const bool went = m_person && !person;
    m_person = std::move(person);
    emit personChanged();
    if (went)
        m_store->closeReaderWindow();
}

QVariant ReaderSession::qmlPerson() const {
    return RecordVariant::optional(m_person);
}
