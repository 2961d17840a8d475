#pragma once

#include "CaptureBookkeeping.h"
#include "CaptureCamera.h"
#include "CaptureDevices.h"
#include "CaptureSession.h"
#include "MediaSources.h"
#include "Person.h"
#include "SerialQueue.h"
#include "Take.h"
#include "VideoPreview.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Records takes with the machine's default camera and microphone into QuickTime movies, one take at a time,
// and shows the live picture in its preview sink. The store owns the one camera for its whole life; the
// recording page drives it. Setting up, starting and stopping the capture run on the camera's own capture
// thread, one piece of work at a time and in the order asked; every member and all state live on the main
// thread. No locks: `enabling`, `recording` and `stopping` stop re-entry, and the preview epoch, which every
// shutdown moves on, stops an enable that a shutdown overtook.
class Camera : public QObject, public CaptureCamera {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The store owns the one camera.")
    // The capture runs; a take can start. Stays set through a take and after it.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // The last failure, for the user; empty when there is none. It blocks nothing.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // A stop was asked for and the take's file is not finished yet.
    Q_PROPERTY(bool stopping READ stopping NOTIFY stoppingChanged)
    // Seconds since 1970 when the current take started; undefined without a take.
    Q_PROPERTY(QVariant startedAt READ startedAtValue NOTIFY startedAtChanged)
    // Devices are being looked up or the capture set up.
    Q_PROPERTY(bool enabling READ enabling NOTIFY enablingChanged)
    // The live picture, shown fitted inside its frame; a preview on screen borrows it.
    Q_PROPERTY(VideoPreview *preview READ preview CONSTANT)

public:
    // The shipped application records from the machine's devices; only tests ask for test sources, or give
    // devices of their own.
    explicit Camera(MediaSources::Kind sources = MediaSources::Kind::devices, QObject *parent = nullptr);
    explicit Camera(std::unique_ptr<CaptureDevices> devices, QObject *parent = nullptr);
    ~Camera() override;

    bool ready() const { return m_ready; }
    QString problem() const { return m_problem; }
    bool recording() const { return m_recording; }
    bool stopping() const { return m_stopping; }
    std::optional<double> startedAt() const { return m_startedAt; }
    QVariant startedAtValue() const;
    bool enabling() const { return m_enabling; }
    VideoPreview *preview() { return &m_preview; }
    int previewEpoch() const { return m_previewEpoch; }
    // The take being recorded or finished, with the capture file the store gave it.
    const std::optional<std::pair<Take, QString>> &active() const { return m_active; }

    // Finds the camera and microphone and starts the capture; the outcome shows in ready and problem. Does
    // nothing while ready or while another enable runs. On this system "permission" is the right to open the
    // devices: a camera or microphone that this user may not open counts as refused.
    QCoro::Task<> enable();
    // Starts recording a take of the person for the store (which must be a QObject, so that the camera
    // notices when it is gone). Does nothing, and reports nothing, unless the camera is ready, not recording,
    // and the store is not recording; a take the store refuses goes to the store's error sink.
    void start(CaptureBookkeeping *store, const Person &person);
    // Asks the current take to end; its file then goes to the store.
    void stop() override;
    // Ends the current take, waits until the store has taken its file, then shuts down. Several callers may
    // wait at once; they resume in the order in which they asked.
    QCoro::Task<> stopAndSave() override;
    // Stops the capture unless a take is being recorded; always moves the preview epoch on.
    void shutdown() override;

signals:
    void readyChanged();
    void problemChanged();
    void recordingChanged();
    void stoppingChanged();
    void startedAtChanged();
    void enablingChanged();

private:
    struct FinishWaiter;

    void setReady(bool ready);
    void setProblem(const QString &problem);
    void setRecording(bool recording);
    void setStopping(bool stopping);
    void setStartedAt(std::optional<double> startedAt);
    void setEnabling(bool enabling);

    // Queues work on the capture queue; a failure is handed to `failed` on the main thread.
    void onCaptureQueue(std::function<void()> work, std::function<void(QString)> failed = {});
    // What the capture reports from its threads, brought to the main thread and tagged with the setup that
    // made it, so that reports of an earlier setup are ignored.
    CaptureSession::Events sessionEvents(int setup);
    void sessionFailed(int setup, const QString &error);
    void diskLow(int take);
    // The take's file is finished or its recording failed: remove its branch, then hand the file over.
    QCoro::Task<> takeEnded(int take, std::optional<QString> error);
    bool storeAlive() const { return m_storeGuard && m_store; }
    void resumeWaiters();

    std::unique_ptr<CaptureDevices> m_devices;
    VideoPreview m_preview;
    std::unique_ptr<CaptureSession> m_session;
    // The capture queue: sets up, starts and stops the capture, one piece of work at a time.
    SerialQueue m_queue;

    bool m_ready = false;
    QString m_problem;
    bool m_recording = false;
    bool m_stopping = false;
    std::optional<double> m_startedAt;
    bool m_enabling = false;
    std::optional<std::pair<Take, QString>> m_active;
    int m_previewEpoch = 0;
    std::vector<std::coroutine_handle<>> m_finishWaiters;
    CaptureBookkeeping *m_store = nullptr;
    QPointer<QObject> m_storeGuard;

    // The capture set up last; its reports count, earlier ones are stale.
    int m_setup = 0;
    // What made the running capture fail, once it did.
    std::optional<QString> m_sessionFailure;
    // The take being recorded (a number of the camera's own), whether its end was seen, and what cut it
    // short.
    int m_take = 0;
    bool m_takeEnded = false;
    std::optional<QString> m_takeError;
    // Cleared when the camera goes away, for callers still waiting on it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
