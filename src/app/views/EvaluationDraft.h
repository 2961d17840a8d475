#pragma once

#include "Evaluation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DudidirStore;

// The evaluation form of the talent page: what is being entered for the shown person, what it reads as, when
// it may be saved, the save itself on the local-first road (the workspace rules, the vault, the store's
// published workspace) and the evaluations this machine holds for the person. It starts empty with every
// page and empties again when another person is shown.
class EvaluationDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString personId READ personId WRITE setPersonId NOTIFY personIdChanged)
    Q_PROPERTY(int rating READ rating WRITE setRating NOTIFY ratingChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(
        QString recommendation READ recommendation WRITE setRecommendation NOTIFY recommendationChanged)
    Q_PROPERTY(QStringList strengths READ strengths NOTIFY strengthsChanged)
    Q_PROPERTY(QString ratingCaption READ ratingCaption NOTIFY ratingChanged)
    Q_PROPERTY(QString counter READ counter NOTIFY notesChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY saveEnabledChanged)
    // The saved evaluations of the person in the current production, newest first, each as a map with "id",
    // "stars", "notes" and "status".
    Q_PROPERTY(QVariantList saved READ qmlSaved NOTIFY savedChanged)
    Q_PROPERTY(QStringList recommendations READ recommendations CONSTANT)
    Q_PROPERTY(QStringList strengthOptions READ strengthOptions CONSTANT)

public:
    static inline const QString consider = QStringLiteral("Consider");
    static constexpr int notesLimit = 5000;

    // A saved evaluation as its row shows it.
    struct Row {
        QString stars;
        QString notes;
        QString status;

        bool operator==(const Row &) const = default;
    };

    // Works with the application's store.
    explicit EvaluationDraft(QObject *parent = nullptr);
    EvaluationDraft(DudidirStore *store, QObject *parent);

    static QStringList recommendations();
    static QStringList strengthOptions();
    // The caption beside the stars and the counter under the notes.
    static QString ratingCaption(int rating);
    static QString counter(const QString &notes);
    // What a screen reader says for the star button that sets `stars`.
    Q_INVOKABLE static QString starsName(int stars);
    // The evaluation a save makes: a new id, the strengths in text order, the notes as typed.
    static Evaluation make(const QString &productionId, const QString &personId, int rating,
                           const QString &notes, const QString &recommendation, const QStringList &strengths);
    // The evaluations of one person in one production, the most recently saved first.
    static QList<Evaluation> saved(const QList<Evaluation> &evaluations, const QString &productionId,
                                   const QString &personId);
    static Row row(const Evaluation &evaluation);
    // Applies the evaluation to a copy of the store's workspace through the workspace rules, seals the copy
    // in the vault and only then publishes it. Every failure goes to the store's alert and changes nothing.
    static void save(DudidirStore &store, const Evaluation &evaluation);

    QString personId() const { return m_personId; }
    // Another person empties the form; the first person the page shows does not.
    void setPersonId(const QString &personId);
    int rating() const { return m_rating; }
    void setRating(int rating);
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    QString recommendation() const { return m_recommendation; }
    void setRecommendation(const QString &recommendation);
    QStringList strengths() const { return m_strengths; }
    QString ratingCaption() const { return ratingCaption(m_rating); }
    QString counter() const { return counter(m_notes); }
    bool saveEnabled() const;

    // Turns one strength tag on or off.
    Q_INVOKABLE void setStrength(const QString &strength, bool on);
    // Saves what the form holds as a new evaluation of the person; the form keeps its values.
    Q_INVOKABLE void save();

signals:
    void personIdChanged();
    void ratingChanged();
    void notesChanged();
    void recommendationChanged();
    void strengthsChanged();
    void saveEnabledChanged();
    void savedChanged();

private:
    void reset();
    QVariantList qmlSaved() const;

    QPointer<DudidirStore> m_store;
    QString m_personId;
    bool m_personShown = false;
    int m_rating = 0;
    QString m_notes;
    QString m_recommendation = consider;
    QStringList m_strengths;
};
