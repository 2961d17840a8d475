#include "LocalPlayerLoader.h"

#include "AlertText.h"
#include "DudidirError.h"
#include "DudidirStore.h"
#include "RecordVariant.h"
#include "platform/ReviewPlayback.h"

#include <QFile>

LocalPlayerLoader::LocalPlayerLoader(QObject *parent)
    : QObject(parent) {}

LocalPlayerLoader::~LocalPlayerLoader() {
    // A load still under way removes its copy when it ends.
    ++m_generation;
    if (m_playback)
        m_playback->close();
    dropFile();
}

void LocalPlayerLoader::setStore(DudidirStore *store) {
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
    reload();
}

void LocalPlayerLoader::setTake(const QVariant &take) {
    m_takeValue = take;
    const std::optional<Take> record = RecordVariant::record<Take>(take);
    const bool sameTake = record && m_take && record->id == m_take->id;
    m_take = record;
    emit takeChanged();
    // The same take with other details (such as its star) plays on.
    if (!sameTake)
        reload();
}

void LocalPlayerLoader::setPlayback(ReviewPlayback *playback) {
    if (m_playback == playback)
        return;
    if (m_playback)
        m_playback->close();
    m_playback = playback;
    emit playbackChanged();
    reload();
}

void LocalPlayerLoader::componentComplete() {
    m_complete = true;
    reload();
}

void LocalPlayerLoader::reload() {
    if (!m_complete)
        return;
    const int generation = ++m_generation;
    if (m_playback)
        m_playback->close();
    setFailure(QString());
    dropFile();
    if (m_take && m_playback)
        load(generation, *m_take);
}

QCoro::Task<> LocalPlayerLoader::load(int generation, Take take) {
    QPointer<LocalPlayerLoader> self(this);
    QString path;
    try {
        if (!m_store)
            throw DudidirError::scope();
        QCoro::Task<QString> unsealing = m_store->playback(take);
        path = co_await unsealing;
    } catch (...) {
        // Only the newest load speaks: a message about an earlier take would stand over this one.
        if (self && m_generation == generation)
            setFailure(alertText(std::current_exception()));
        co_return;
    }
    // Nobody wants this copy any more.
    if (!self || m_generation != generation || !m_playback) {
        QFile::remove(path);
        co_return;
    }
    m_file = path;
    m_playback->open(path);
    setFailure(QString());
}

void LocalPlayerLoader::setFailure(const QString &failure) {
    if (m_failure == failure)
        return;
    m_failure = failure;
    emit failureChanged();
}

void LocalPlayerLoader::dropFile() {
    if (m_file.isEmpty())
        return;
    QFile::remove(m_file);
    m_file.clear();
}
