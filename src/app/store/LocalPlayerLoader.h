#pragma once

#include "Take.h"
#include "WorkingCopy.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class DudidirStore;
class ReviewPlayback;

// Plays one saved take in a playback model, from a plain copy that the store unseals for it into the vault
// folder. This object owns the copy: it removes it when it moves to another take, when the copy arrives after
// it stopped wanting it, and when it goes away, which also closes the model. A copy that cannot be made shows
// its sentence as `failure`, never in the store's alert.
class LocalPlayerLoader : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(DudidirStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The take's map; a new copy is made when its id changes.
    Q_PROPERTY(QVariant take READ takeValue WRITE setTake NOTIFY takeChanged)
    Q_PROPERTY(ReviewPlayback *playback READ playback WRITE setPlayback NOTIFY playbackChanged)
    // Why the take cannot be played; empty when nothing failed.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)

public:
    explicit LocalPlayerLoader(QObject *parent = nullptr);
    ~LocalPlayerLoader() override;

    DudidirStore *store() const { return m_store; }
    void setStore(DudidirStore *store);
    QVariant takeValue() const { return m_takeValue; }
    void setTake(const QVariant &take);
    ReviewPlayback *playback() const { return m_playback; }
    void setPlayback(ReviewPlayback *playback);
    const QString &failure() const { return m_failure; }
    // The copy being played; empty while there is none.
    const QString &file() const { return m_copy.path(); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void storeChanged();
    void takeChanged();
    void playbackChanged();
    void failureChanged();

private:
    void reload();
    QCoro::Task<> load(int request, Take take);
    void setFailure(const QString &failure);

    QPointer<DudidirStore> m_store;
    QVariant m_takeValue;
    std::optional<Take> m_take;
    QPointer<ReviewPlayback> m_playback;
    QString m_failure;
    bool m_complete = false;
    // Each load is a new request for it; a load that finds itself outdated is no longer wanted.
    WorkingCopy m_copy;
};
