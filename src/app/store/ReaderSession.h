#pragma once

#include "ReaderContext.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DudidirStore;

// What the reader's window shows of the store: the person of the context it was opened for, for as long as
// the store still shows that owner, production, day and person, no public display is on and access holds.
// When the person goes, the store closes the window. It also decides the window's texts and what its content
// area shows.
class ReaderSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The store opens the reader's window.")
    // The person the window was opened for.
    Q_PROPERTY(QString personId READ personId CONSTANT)
    // The person as QML reads records, or null once the context no longer holds.
    Q_PROPERTY(QVariant person READ qmlPerson NOTIFY personChanged)
    Q_PROPERTY(bool present READ present NOTIFY personChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY personChanged)
    Q_PROPERTY(QString sides READ sides NOTIFY personChanged)
    // The person's saved PDFs, each as {"id", "title"}.
    Q_PROPERTY(QVariantList documents READ documents NOTIFY personChanged)

public:
    // What the window's content area shows for a chosen script.
    enum Content { Document, NoSides, Text, Nothing };
    Q_ENUM(Content)

    ReaderSession(DudidirStore &store, ReaderContext context, QObject *parent = nullptr);

    const ReaderContext &context() const { return m_context; }
    const std::optional<Person> &currentPerson() const { return m_person; }

    // The person's name and role, those present, joined by " · "; "Reader closed" without a person.
    static QString subtitle(const std::optional<Person> &person);
    // The chosen saved PDF when the person has one of that id, else their text sides or, without any, the
    // empty state; nothing without a person.
    static Content content(const std::optional<Person> &person, const QString &documentId);

    const QString &personId() const { return m_context.person; }
    bool present() const { return m_person.has_value(); }
    QString subtitle() const { return subtitle(m_person); }
    QString sides() const { return m_person ? m_person->sides : QString(); }
    QVariantList documents() const;
    Q_INVOKABLE ReaderSession::Content content(const QString &documentId) const {
        return content(m_person, documentId);
    }

    // The window's fixed rules.
    Q_INVOKABLE static QString scrollTitle(bool scrolling);
    Q_INVOKABLE static QString speedLabel(double pointsPerSecond);
    Q_INVOKABLE static QString footnote(bool recording);
    // "Move to next screen" needs a second screen.
    Q_INVOKABLE static bool canMove(int screenCount);

signals:
    void personChanged();

private:
    // Resolves the context against the store again; closes the window when the person went.
    void refresh();
    QVariant qmlPerson() const;

    QPointer<DudidirStore> m_store;
    ReaderContext m_context;
    std::optional<Person> m_person;
};
