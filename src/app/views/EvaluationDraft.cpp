/*
 * Holds the values of the evaluation form, tells QML when they or the results derived from them
 * change, and writes a finished evaluation to the vault and the store. Edits come in through
 * setters that stay silent when nothing changes. save() turns the values into an Evaluation with
 * make() and passes it to the static save(), which replaces the store's workspace as a whole. The
 * list of saved evaluations is read from that workspace on each request, so it depends on the
 * store's signals to be refreshed.
 */
#include "EvaluationDraft.h"

#include "ChangeRules.h"
#include "Clock.h"
#include "DudidirError.h"
#include "Text.h"
#include "store/DudidirStore.h"

#include <algorithm>

EvaluationDraft::EvaluationDraft(QObject *parent)
    : EvaluationDraft(DudidirStore::create(nullptr, nullptr), parent) {}

EvaluationDraft::EvaluationDraft(DudidirStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store) {
    // saveEnabled and saved are computed when read, so every input they use has to announce them
    // here: rating and notes from the form, the rest from the store. A new input to either needs
    // its own connection, or QML keeps showing the old value.
    connect(this, &EvaluationDraft::ratingChanged, this, &EvaluationDraft::saveEnabledChanged);
    connect(this, &EvaluationDraft::notesChanged, this, &EvaluationDraft::saveEnabledChanged);
    connect(this, &EvaluationDraft::personIdChanged, this, &EvaluationDraft::savedChanged);
    if (store) {
        connect(store, &DudidirStore::productionChanged, this, &EvaluationDraft::saveEnabledChanged);
        connect(store, &DudidirStore::busyChanged, this, &EvaluationDraft::saveEnabledChanged);
        connect(store, &DudidirStore::workspaceChanged, this, &EvaluationDraft::savedChanged);
        connect(store, &DudidirStore::productionIdChanged, this, &EvaluationDraft::savedChanged);
    }
}

QStringList EvaluationDraft::recommendations() {
    return {consider, QStringLiteral("Callback"), QStringLiteral("Hold"), QStringLiteral("Pass")};
}

QStringList EvaluationDraft::strengthOptions() {
    return {QStringLiteral("Great delivery"), QStringLiteral("Strong presence"),
            QStringLiteral("Natural timing")};
}

QString EvaluationDraft::ratingCaption(int rating) {
    return rating == 0 ? QStringLiteral("Choose a rating") : QStringLiteral("%1 of 5").arg(rating);
}

QString EvaluationDraft::starsName(int stars) {
    return Text::counted(stars, QStringLiteral("star"), QStringLiteral("stars"));
}

QString EvaluationDraft::counter(const QString &notes) {
    // Counts graphemes as saveEnabled() does, so an emoji made of several code units counts once.
    // The limit is written out in this text and has to change together with notesLimit.
    return QStringLiteral("%1 / 5,000").arg(Text::graphemeCount(notes));
}

Evaluation EvaluationDraft::make(const QString &productionId, const QString &personId, int rating,
                                 const QString &notes, const QString &recommendation,
                                 const QStringList &strengths) {
    QStringList sorted = strengths;
    // Sorting a copy makes the stored order independent of the order in which the tags were turned
    // on.
    std::stable_sort(sorted.begin(), sorted.end());
    return Evaluation(Text::newUuid(), productionId, personId, rating, notes, recommendation, sorted);
}

QList<Evaluation> EvaluationDraft::saved(const QList<Evaluation> &evaluations, const QString &productionId,
                                         const QString &personId) {
    QList<Evaluation> listed;
    // Walks backwards, so the entry standing last in the list comes out first. The person's id is
    // matched against auditionId.
    for (auto it = evaluations.crbegin(); it != evaluations.crend(); ++it) {
        if (it->productionId == productionId && it->auditionId == personId)
            listed.append(*it);
    }
    return listed;
}

EvaluationDraft::Row EvaluationDraft::row(const Evaluation &evaluation) {
    Row row;
    // A rating of 3 gives three stars; a negative one is raised to 0 and gives an empty text.
    row.stars = QString(std::max(evaluation.rating, 0), QChar(0x2605));
    row.notes = evaluation.notes.isEmpty() ? QStringLiteral("No written notes") : evaluation.notes;
    row.status = evaluation.serverId ? QStringLiteral("Accepted by ORV")
                                     : QStringLiteral("Saved locally \u00B7 ") + evaluation.recommendation;
    return row;
}

void EvaluationDraft::save(DudidirStore &store, const Evaluation &evaluation) {
    try {
        // Thrown inside the try, so a missing workspace or vault takes the same way to the store's
        // alert as a failed save.
        if (!store.workspace() || !store.vault())
            throw DudidirError::expired();
        // Whatever may fail works on this copy, so an exception before setWorkspace() leaves the
        // published workspace as it was.
        Workspace copy = *store.workspace();
        copy.saveEvaluation(evaluation);
        copy.lastOpenedAt = Clock::now();
        store.vault()->save(copy);
        store.setWorkspace(std::move(copy));
    } catch (...) {
        store.handle(std::current_exception());
        return;
    }
    store.setNotice(QStringLiteral("Evaluation saved on this device"));
}

void EvaluationDraft::setPersonId(const QString &personId) {
    // m_personShown tells "nobody set yet" from an empty id, so the first call goes through even
    // when it passes an empty id.
    if (m_personShown && personId == m_personId)
        return;
    const bool another = m_personShown;
    m_personShown = true;
    m_personId = personId;
    // Runs before personIdChanged, so whoever listens to that signal finds the form already empty.
    // The signals of the reset itself are sent with the new id in place.
    if (another)
        reset();
    emit personIdChanged();
}

void EvaluationDraft::reset() {
    setRating(0);
    setNotes(QString());
    if (!m_strengths.isEmpty()) {
        m_strengths.clear();
        emit strengthsChanged();
    }
    setRecommendation(consider);
}

void EvaluationDraft::setRating(int rating) {
    if (m_rating == rating)
        return;
    m_rating = rating;
    emit ratingChanged();
}

void EvaluationDraft::setNotes(const QString &notes) {
    if (m_notes == notes)
        return;
    m_notes = notes;
    emit notesChanged();
}

void EvaluationDraft::setRecommendation(const QString &recommendation) {
    if (m_recommendation == recommendation)
        return;
    m_recommendation = recommendation;
    emit recommendationChanged();
}

void EvaluationDraft::setStrength(const QString &strength, bool on) {
    // Already in the wanted state: turning a tag on twice neither lists it twice nor sends a
    // signal.
    if (m_strengths.contains(strength) == on)
        return;
    if (on)
        m_strengths.append(strength);
    else
        m_strengths.removeAll(strength);
    emit strengthsChanged();
}

bool EvaluationDraft::saveEnabled() const {
    // m_store is a QPointer and turns null once the store is destroyed, so it is tested first. A
    // rating of 0 means none was chosen. Notes of exactly 5000 graphemes may still be saved, 5001
    // may not.
    return m_store && ChangeRules::mayEdit(m_store->production(), m_store->busy()) && m_rating != 0 &&
           Text::graphemeCount(m_notes) <= notesLimit;
}

void EvaluationDraft::save() {
    if (!m_store)
        return;
    // Each call makes an evaluation with a new id, even when the form has not changed since the
    // last one.
    save(*m_store,
         make(m_store->productionId(), m_personId, m_rating, m_notes, m_recommendation, m_strengths));
}

QVariantList EvaluationDraft::qmlSaved() const {
    QVariantList rows;
    if (!m_store || !m_store->workspace())
        return rows;
    for (const Evaluation &evaluation :
         saved(m_store->workspace()->evaluations, m_store->productionId(), m_personId)) {
        const Row shown = row(evaluation);
        rows.append(QVariantMap{{QStringLiteral("id"), evaluation.id},
                                {QStringLiteral("stars"), shown.stars},
                                {QStringLiteral("notes"), shown.notes},
                                {QStringLiteral("status"), shown.status}});
    }
    return rows;
}
