#include "DudidirAppDelegate.h"

#include "AppIconEngine.h"
#include "BrandImages.h"
#include "store/DudidirStore.h"

#include <QCoroTimer>
#include <QGuiApplication>
#include <QIcon>

void DudidirAppDelegate::setStore(DudidirStore *store) {
    m_store = store;
}

DudidirStore *DudidirAppDelegate::store() const {
    return m_store;
}

void DudidirAppDelegate::didFinishLaunching() {
    // Only a file that reads as a picture becomes the icon; its pixels are read when a window first shows it.
    const QString icon = QStringLiteral(":/brand/Voridez.png");
    if (BrandImages::isPng(icon))
        QGuiApplication::setWindowIcon(QIcon(new AppIconEngine(icon)));
}

DudidirAppDelegate::Reply DudidirAppDelegate::shouldTerminate() {
    DudidirStore *store = m_store;
    if (!store)
        return Reply::now;
    store->cancelPasskeyPrompt();
    if (!store->isRecording()) {
        if (CaptureCamera *camera = store->camera())
            camera->shutdown();
        store->cleanPlaybackFiles();
        return Reply::now;
    }
    finishRecordingThenTerminate(store);
    return Reply::later;
}

QCoro::Task<> DudidirAppDelegate::finishRecordingThenTerminate(QPointer<DudidirStore> store) {
    QPointer<DudidirAppDelegate> self(this);
    if (CaptureCamera *camera = store ? store->camera() : nullptr) {
        auto stopping = camera->stopAndSave();
        co_await stopping;
    }
    // The camera has handed its file over; the store's bookkeeping finishes the take on this thread.
    while (store && store->isRecording())
        co_await QCoro::sleepFor(recheck);
    if (store)
        store->cleanPlaybackFiles();
    if (self)
        emit mayTerminate();
}
