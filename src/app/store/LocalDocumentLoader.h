#pragma once

#include "WorkingCopy.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class DudidirStore;

// One saved PDF of a person, opened from a plain copy that the store unseals for it into the vault folder.
// The copy is checked before it is shown: it must open as a PDF with at least one page and no password.
// This object owns the copy and removes it when it goes away, when another document is asked for, and when
// the copy proves unusable; a copy that arrives after the view stopped wanting it is removed at once. Every
// failure shows here, as `failure`, and never in the store's alert.
class LocalDocumentLoader : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(DudidirStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The document, among the saved documents of the person on the current day's roster.
    Q_PROPERTY(QString documentId READ documentId WRITE setDocumentId NOTIFY documentIdChanged)
    Q_PROPERTY(QString personId READ personId WRITE setPersonId NOTIFY personIdChanged)
    // The document's title, once it was found.
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    // The checked copy; empty until there is one.
    Q_PROPERTY(QUrl source READ source NOTIFY stateChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY stateChanged)
    // Why the document cannot be shown; empty when nothing failed.
    Q_PROPERTY(QString failure READ failure NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)

public:
    explicit LocalDocumentLoader(QObject *parent = nullptr);
    ~LocalDocumentLoader() override;

    DudidirStore *store() const { return m_store; }
    void setStore(DudidirStore *store);
    const QString &documentId() const { return m_documentId; }
    void setDocumentId(const QString &id);
    const QString &personId() const { return m_personId; }
    void setPersonId(const QString &id);

    const QString &title() const { return m_title; }
    QUrl source() const;
    // The copy's path; empty until there is one.
    const QString &file() const { return m_copy.path(); }
    int pageCount() const { return m_pageCount; }
    const QString &failure() const { return m_failure; }
    bool loading() const { return m_loading; }

    // The number of pages of the PDF at `path` when it opens without a password and has any; nothing
    // otherwise.
    static std::optional<int> usablePages(const QString &path);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void storeChanged();
    void documentIdChanged();
    void personIdChanged();
    void stateChanged();

private:
    // Lets the current copy go and asks for the document again.
    void reload();
    QCoro::Task<> load(int request);

    QPointer<DudidirStore> m_store;
    QString m_documentId;
    QString m_personId;
    QString m_title;
    int m_pageCount = 0;
    QString m_failure;
    bool m_loading = false;
    bool m_complete = false;
    // Each load is a new request for it; a load that finds itself outdated is no longer wanted.
    WorkingCopy m_copy;
};
