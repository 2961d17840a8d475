/*
 * Drives the camera preview and the takes recorded from it, keeping slow pipeline work on a
 * capture queue and state changes on the object's own thread. enable() finds and configures the
 * devices, start() opens a take with the store, and stop() only asks for its end. Each ending then
 * passes through takeEnded(), which hands the file to the store and resumes callers of
 * stopAndSave(). Counters for preview, setup and take mark late reports as stale. Since the
 * coroutines can outlive the camera, they check that it still exists after each wait.
 */
#include "Camera.h"

#include "AlertText.h"
#include "AssetPolicy.h"
#include "CameraMessages.h"
#include "Clock.h"
#include "DudidirError.h"

#include <QCoreApplication>

// Suspends a caller of stopAndSave() until the current take has been handed over.
struct Camera::FinishWaiter {
    Camera *camera;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) {
        // Listed before stop() is called, so that the handover finds this caller. If the take is
        // already stopping, stop() does nothing and the caller waits for the handover under way.
        camera->m_finishWaiters.push_back(caller);
        camera->stop();
    }
    void await_resume() const noexcept {}
};

Camera::Camera(MediaSources::Kind sources, QObject *parent)
    : Camera(std::make_unique<CaptureDevices>(sources), parent) {}

Camera::Camera(std::unique_ptr<CaptureDevices> devices, QObject *parent)
    : QObject(parent)
    , m_devices(std::move(devices))
    , m_session(std::make_unique<CaptureSession>(&m_preview)) {}

Camera::~Camera() {
    *m_alive = false;
    // Queued work uses plain pointers to the session, the devices and this object, so the queue is
    // drained while they still exist.
    m_queue.drain();
    // Stopped here, so that nothing reports from the pipeline's threads once this object is gone.
    m_session->stop();
    if (!m_finishWaiters.empty()) {
        // Callers still waiting learn that there is nothing left to wait for, once this object is gone.
        std::vector<std::coroutine_handle<>> waiters = std::move(m_finishWaiters);
        // Posted to the application object, because a call queued on this object would be dropped
        // with it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [waiters] {
                for (std::coroutine_handle<> waiter : waiters)
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }
}

QVariant Camera::startedAtValue() const {
    return m_startedAt ? QVariant(*m_startedAt) : QVariant();
}

QCoro::Task<> Camera::enable() {
    if (m_ready || m_enabling)
        co_return;
    setEnabling(true);
    // shutdown() raises this counter. If it was 3 here and is 4 after a wait, the preview was
    // given up meanwhile and enabling stops without an error.
    const int epoch = m_previewEpoch;
    QPointer<Camera> self(this);

    std::optional<CaptureDevices::Found> found;
    std::exception_ptr failure;
    try {
        auto lookup = m_queue.run([devices = m_devices.get()] { return devices->find(); });
        found = co_await lookup;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (m_previewEpoch != epoch) {
        setEnabling(false);
        co_return;
    }
    if (found && found->refused) {
        setProblem(CameraMessages::permission());
        setEnabling(false);
        co_return;
    }
    if (!failure) {
        try {
            if (!found->camera || !found->microphone)
                throw DudidirError::invalid(CameraMessages::noDevice());
            // Failures carry the number of the setup they came from, so one from an earlier
            // pipeline no longer matches and is ignored.
            const int setup = ++m_setup;
            m_sessionFailure.reset();
            auto configure =
                m_queue.run([session = m_session.get(), devices = m_devices.get(), found = *found,
                             events = sessionEvents(setup)] { session->configure(*devices, found, events); });
            co_await configure;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
    }
    if (failure) {
        setProblem(alertText(failure));
        setEnabling(false);
        co_return;
    }
    // The preview was given up during configuration, so the pipeline just set up is stopped
    // instead of being reported ready.
    if (m_previewEpoch != epoch) {
        shutdown();
        setEnabling(false);
        co_return;
    }
    setReady(true);
    setProblem({});
    setEnabling(false);
}

void Camera::start(CaptureBookkeeping *store, const Person &person) {
    if (!m_ready || m_recording || !store || store->isRecording())
        return;
    m_store = store;
    m_storeGuard = dynamic_cast<QObject *>(store);
    std::pair<Take, QString> capture;
    try {
        capture = store->beginCapture(person, true);
    } catch (...) {
        store->handle(std::current_exception());
        return;
    }
    m_active = capture;
    setStopping(false);
    const int take = ++m_take;
    m_takeEnded = false;
    m_takeError.reset();
    // A take that cannot start goes through takeEnded() like any other, so the store still gets
    // its record back, marked as cut short.
    onCaptureQueue(
        [session = m_session.get(), take, path = capture.second] { session->startTake(take, path); },
        [this, take](const QString &error) { takeEnded(take, error); });
    // The failure report above is a queued call, so it runs after these setters and can undo them.
    setRecording(true);
    setStartedAt(Clock::now());
}

void Camera::stop() {
    if (!m_recording || m_stopping)
        return;
    // Stays set until takeEnded() clears it, so repeated stops ask the pipeline to end the take
    // only once.
    setStopping(true);
    onCaptureQueue([session = m_session.get()] { session->endTake(); });
}

QCoro::Task<> Camera::stopAndSave() {
    // Recording is already off while the store is finishing a take, but m_active is still set
    // then, so a caller arriving at that moment waits too.
    if (!m_recording && !m_active) {
        shutdown();
        co_return;
    }
    // This copy of the shared flag outlives the camera; the destructor sets it to false before the
    // waiters are resumed.
    const std::shared_ptr<bool> alive = m_alive;
    co_await FinishWaiter{this};
    if (!*alive)
        co_return;
    shutdown();
}

void Camera::shutdown() {
    ++m_previewEpoch;
    // A running take is left alone. stopAndSave() calls this again after the handover, when
    // recording is off.
    if (m_recording)
        return;
    setReady(false);
    // Reports still on their way from the capture that stops now are stale.
    ++m_setup;
    onCaptureQueue([session = m_session.get()] { session->stop(); });
}

CaptureSession::Events Camera::sessionEvents(int setup) {
    // These run on the pipeline's threads; the camera outlives them (its destructor stops the pipeline
    // first).
    CaptureSession::Events events;
    events.takeEnded = [this](int take, std::optional<QString> error) {
        QMetaObject::invokeMethod(
            this, [this, take, error] { takeEnded(take, error); }, Qt::QueuedConnection);
    };
    events.failed = [this, setup](const QString &error) {
        QMetaObject::invokeMethod(
            this, [this, setup, error] { sessionFailed(setup, error); }, Qt::QueuedConnection);
    };
    events.diskLow = [this](int take) {
        QMetaObject::invokeMethod(
            this, [this, take] { diskLow(take); }, Qt::QueuedConnection);
    };
    return events;
}

void Camera::sessionFailed(int setup, const QString &error) {
    // Only the first failure of the current setup counts; later ones would hide the cause.
    if (setup != m_setup || m_sessionFailure)
        return;
    m_sessionFailure = error;
    if (m_recording) {
        // The take keeps what was captured up to here; it is shut down once the store has it.
        if (!m_takeError)
            m_takeError = error;
        stop();
    } else if (m_ready) {
        setProblem(error);
        shutdown();
    }
}

void Camera::diskLow(int take) {
    if (take != m_take || !m_recording || m_stopping)
        return;
    // The pipeline may end this take without an error, so the reason is kept here for takeEnded()
    // to pick up.
    m_takeError = CameraMessages::diskLow();
    stop();
}

QCoro::Task<> Camera::takeEnded(int take, std::optional<QString> error) {
    if (take != m_take || m_takeEnded)
        co_return;
    // Set before the first wait, so that a second report of the same take, arriving during it, is
    // dropped.
    m_takeEnded = true;
    if (!error)
        error = m_takeError;
    QPointer<Camera> self(this);
    auto removal = m_queue.run([session = m_session.get()] { session->removeTake(); });
    co_await removal;
    if (!self)
        co_return;
    // A take that ended without a failure may still hold nothing to play: one stopped before a picture
    // reached it, or on a machine too busy to encode one in time, is written as a movie's header around
    // nothing. It is handed over as cut short, so that the store keeps it for recovery instead of counting it
    // as a take.
    if (!error && m_active) {
        try {
            QCoro::Task<void> checking = AssetPolicy::validateFile(m_active->second, true);
            co_await checking;
        } catch (...) {
            error = CameraMessages::unplayable();
        }
        if (!self)
            co_return;
    }

    // Must come before the shutdown() calls below, which return early while a take is recording.
    setRecording(false);
    setStopping(false);
    setStartedAt(std::nullopt);
    if (m_active && storeAlive()) {
        if (error)
            setProblem(CameraMessages::interrupted() + *error);
        // Copied into the coroutine's frame, so the record and path stay valid if the camera is
        // destroyed while the store finishes.
        const auto [takeRecord, path] = *m_active;
        co_await m_store->finishCapture(takeRecord, path, error.has_value());
        if (!self)
            co_return;
        if (storeAlive() && !m_store->hasWorkspace())
            shutdown();
    }
    // A capture that failed during the take cannot record another one.
    if (m_sessionFailure && m_ready)
        shutdown();
    // Cleared only after the store is done and before the waiters run, so a resumed caller sees no
    // take in progress.
    m_active.reset();
    resumeWaiters();
}

void Camera::resumeWaiters() {
    // Taken out of the member first, because a resumed caller runs at once and may add a new
    // waiter or destroy the camera during the loop.
    std::vector<std::coroutine_handle<>> waiters = std::move(m_finishWaiters);
    m_finishWaiters.clear();
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

// Runs work on the capture queue and catches what it throws. The error text returns to this
// object's thread if a handler was given; without one, as for stopping, the error is dropped.
void Camera::onCaptureQueue(std::function<void()> work, std::function<void(QString)> failed) {
    m_queue.post([this, work = std::move(work), failed = std::move(failed)] {
        try {
            work();
        } catch (...) {
            if (failed)
                QMetaObject::invokeMethod(
                    this, [failed, error = alertText(std::current_exception())] { failed(error); },
                    Qt::QueuedConnection);
        }
    });
}

// Like the setters below, stores the value before emitting and emits only on a change, so handlers
// read the new state.
void Camera::setReady(bool ready) {
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
}

void Camera::setProblem(const QString &problem) {
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

void Camera::setRecording(bool recording) {
    if (m_recording == recording)
        return;
    m_recording = recording;
    emit recordingChanged();
}

void Camera::setStopping(bool stopping) {
    if (m_stopping == stopping)
        return;
    m_stopping = stopping;
    emit stoppingChanged();
}

void Camera::setStartedAt(std::optional<double> startedAt) {
    if (m_startedAt == startedAt)
        return;
    m_startedAt = startedAt;
    emit startedAtChanged();
}

void Camera::setEnabling(bool enabling) {
    if (m_enabling == enabling)
        return;
    m_enabling = enabling;
    emit enablingChanged();
}
