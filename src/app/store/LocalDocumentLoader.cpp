/*
 * Finds one saved PDF among a person's documents in the store, has the store unseal a copy and
 * offers that copy only after it has opened as a PDF. A changed store, document or person leads to
 * reload(), which does nothing before componentComplete() and then resets the state and starts
 * load() under a new request number. After its wait, load() checks that the loader still exists
 * and that its request is still current before it changes any state.
 */
#include "LocalDocumentLoader.h"

#include "AlertText.h"
#include "DudidirError.h"
#include "DudidirStore.h"

#include <QFile>
#include <QPdfDocument>

#include <algorithm>

LocalDocumentLoader::LocalDocumentLoader(QObject *parent)
    : QObject(parent) {}

// The copy goes with the loader; a load still under way removes its copy when it ends.
LocalDocumentLoader::~LocalDocumentLoader() = default;

void LocalDocumentLoader::setStore(DudidirStore *store) {
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
    reload();
}

void LocalDocumentLoader::setDocumentId(const QString &id) {
    if (m_documentId == id)
        return;
    m_documentId = id;
    emit documentIdChanged();
    reload();
}

void LocalDocumentLoader::setPersonId(const QString &id) {
    if (m_personId == id)
        return;
    m_personId = id;
    emit personIdChanged();
    reload();
}

QUrl LocalDocumentLoader::source() const {
    return m_copy.path().isEmpty() ? QUrl() : QUrl::fromLocalFile(m_copy.path());
}

// QML sets the initial properties one setter at a time; until this call they are only stored, so
// one load starts with all of them in place.
void LocalDocumentLoader::componentComplete() {
    m_complete = true;
    reload();
}

std::optional<int> LocalDocumentLoader::usablePages(const QString &path) {
    // A local document, so the file is closed again before load() keeps or drops the copy.
    QPdfDocument document;
    // A document that needs a password fails to load here, as one that is not a PDF at all.
    if (document.load(path) != QPdfDocument::Error::None ||
        document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return std::nullopt;
    return document.pageCount();
}

void LocalDocumentLoader::reload() {
    if (!m_complete)
        return;
    const int request = m_copy.renew();
    m_title.clear();
    m_pageCount = 0;
    m_failure.clear();
    m_loading = true;
    emit stateChanged();
    load(request);
}

QCoro::Task<> LocalDocumentLoader::load(int request) {
    QPointer<LocalDocumentLoader> self(this);
    QString path;
    try {
        if (!m_store)
            throw DudidirError::scope();
        // Held in the coroutine, this list keeps the records behind `person` and `document` alive
        // while the store unseals.
        const RecordList<Person> people = m_store->people();
        const auto person = std::find_if(people.cbegin(), people.cend(),
                                         [&](const Person &candidate) { return candidate.id == m_personId; });
        if (person == people.cend() || !person->documents)
            throw DudidirError::scope();
        const auto document =
            std::find_if(person->documents->cbegin(), person->documents->cend(),
                         [&](const SavedDocument &candidate) { return candidate.id == m_documentId; });
        if (document == person->documents->cend())
            throw DudidirError::scope();
        // The title shows before the copy is ready and stays if unsealing fails.
        m_title = document->title;
        emit stateChanged();
        QCoro::Task<QString> unsealing = m_store->document(*document, *person);
        path = co_await unsealing;
    } catch (...) {
        // An outdated load ends silently, or it would end the loading state of the newer one.
        if (self && m_copy.current(request)) {
            m_failure = alertText(std::current_exception());
            m_loading = false;
            emit stateChanged();
        }
        co_return;
    }
    // Nobody wants this copy any more.
    if (!self) {
        QFile::remove(path);
        co_return;
    }
    // When the request is outdated, the state already belongs to a newer load and stays untouched.
    if (!m_copy.keep(request, path))
        co_return;
    m_loading = false;
    if (const std::optional<int> pages = usablePages(path)) {
        m_pageCount = *pages;
    } else {
        m_copy.drop();
        m_failure = QStringLiteral("This PDF is damaged or password protected.");
    }
    emit stateChanged();
}
