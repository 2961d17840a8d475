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
    // The player lets the file go before the copy goes with the loader; a load still under way removes its
    // copy when it ends.
    if (m_playback)
        m_playback->close();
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
    if (m_playback)
        m_playback->close();
    const int request = m_copy.renew();
    setFailure(QString());
    if (m_take && m_playback)
        load(request, *m_take);
}

QCoro::Task<> LocalPlayerLoader::load(int request, Take take) {
    QPointer<LocalPlayerLoader> self(this);
    QString path;
    try {
        if (!m_store)
            throw DudidirError::scope();
        QCoro::Task<QString> unsealing = m_store->playback(take);
        path = co_await unsealing;
    } catch (...) {
        // Only the newest load speaks: a message about an earlier take would stand over this one.
        if (self && m_copy.current(request))
            setFailure(alertText(std::current_exception()));
        co_return;
    }
    // Nobody wants this copy any more.
    if (!self || !m_playback) {
        QFile::remove(path);
        co_return;
    }
    if (!m_copy.keep(request, path))
        co_return;
    m_playback->open(path);
    setFailure(QString());
}

void LocalPlayerLoader::setFailure(const QString &failure) {
    if (m_failure == failure)
        return;
    m_failure = failure;
    emit failureChanged();
}
