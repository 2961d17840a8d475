#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>

class DudidirStore;

// Decides how the application quits. At once when nothing is being recorded: a waiting passkey prompt is
// cancelled, the camera released and the decrypted playback copies removed. While a take is recorded, later:
// the camera stops the take and hands it to the store, and only once the store has finished it are the copies
// removed and the quit allowed. The main thread keeps running meanwhile, which is what lets the take finish.
class DudidirAppDelegate final : public QObject {
    Q_OBJECT

public:
    enum class Reply { now, later };
    // How often a deferred quit looks again whether the take is finished.
    static constexpr std::chrono::milliseconds recheck{100};

    using QObject::QObject;

    // The store, once the window's content has been shown; the delegate never keeps it alive.
    void setStore(DudidirStore *store);
    DudidirStore *store() const;

    // The application's icon: the one in the resources, when it can be read.
    static void didFinishLaunching();

    // Whether the quit may go on now. After `later`, mayTerminate() follows once it may.
    Reply shouldTerminate();

signals:
    void mayTerminate();

private:
    QCoro::Task<> finishRecordingThenTerminate(QPointer<DudidirStore> store);

    QPointer<DudidirStore> m_store;
};
