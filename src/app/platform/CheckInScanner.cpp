/*
 * Turns camera frames into code callbacks on the object's own thread, while a serial queue does
 * the capture work. start() asks for access, configures the session on the queue and then sets
 * ready; codes and problems come back through queued calls to deliver() and fail(). Each stop()
 * raises m_epoch, which is how a start() still waiting learns that it has been overtaken.
 */
#include "CheckInScanner.h"

#include "AlertText.h"
#include "DeviceScannerCamera.h"

#include <QPointer>

CheckInScanner::CheckInScanner(std::shared_ptr<ScannerCamera> camera, QObject *parent)
    : QObject(parent)
    , m_camera(camera ? std::move(camera) : std::make_shared<DeviceScannerCamera>())
    , m_session(m_queue, ScannerSession::Events{
                             [this](const QString &code) {
                                 QMetaObject::invokeMethod(
                                     this, [this, code] { deliver(code); }, Qt::QueuedConnection);
                             },
                             [this](const QString &problem) {
                                 QMetaObject::invokeMethod(
                                     this, [this, problem] { fail(problem); }, Qt::QueuedConnection);
                             },
                             [this] { return m_preview.wantsFrame(); },
                             [this](const QImage &frame) { m_preview.offer(frame); },
                         }) {}

CheckInScanner::~CheckInScanner() {
    // Work posted back to this object from the queue meanwhile is discarded with it.
    m_cancel.cancel();
    // The posted work uses members through this, so drain() must finish before they are destroyed.
    m_queue.post([this] { m_session.stop(); });
    m_queue.drain();
}

QCoro::Task<> CheckInScanner::start(Found found) {
    // Goes null when the scanner is destroyed, so it is tested after each wait before a member is
    // touched.
    QPointer<CheckInScanner> self(this);
    const int current = m_epoch;
    // The coroutine's own share keeps the camera alive even if the scanner goes first.
    const std::shared_ptr<ScannerCamera> camera = m_camera;
    bool allowed = false;
    try {
        auto access = camera->requestAccess();
        allowed = co_await access;
    } catch (...) {
        allowed = false;
    }
    if (!self)
        co_return;
    if (!allowed) {
        setProblem(accessRefused);
        co_return;
    }
    if (m_epoch != current)
        co_return;
    m_found = std::move(found);
    // stop() cancels the token it finds, so each start needs a fresh one.
    m_cancel = CancellationToken();

    const CancellationToken cancel = m_cancel;
    ScannerSession *session = &m_session;
    bool connected = false;
    std::exception_ptr failure;
    try {
        auto configuration =
            m_queue.run([session, camera, cancel] { return session->configure(*camera, cancel); });
        connected = co_await configuration;
    } catch (...) {
        // Kept for later, because the scanner may be gone and that test must come first.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setProblem(alertText(failure));
        co_return;
    }
    if (!connected) {
        setProblem(noCamera);
        co_return;
    }
    // With epoch 0 read at entry, a stop() during configuration makes it 1, so the pipeline is
    // stopped and never reported ready.
    if (m_epoch != current)
        stop();
    else
        setReady(true);
}

void CheckInScanner::stop() {
    ++m_epoch;
    m_cancel.cancel();
    setReady(false);
    m_found = nullptr;
    m_queue.post([this] {
        m_session.stop();
        // Back on the main thread once the camera is released.
        QMetaObject::invokeMethod(
            this, [this] { emit stopped(); }, Qt::QueuedConnection);
    });
}

// Calls a copy, since the closure may itself call stop(), which clears m_found.
void CheckInScanner::deliver(const QString &code) {
    // Read when the code arrives: a stop() since it was found drops it.
    if (Found found = m_found)
        found(code);
}

void CheckInScanner::fail(const QString &problem) {
    // Only a camera that is running can fail this way; one stopped meanwhile has nothing to report.
    if (!m_ready)
        return;
    // stop() leaves m_problem alone, so the message outlasts it.
    setProblem(problem);
    stop();
}

void CheckInScanner::setProblem(const QString &problem) {
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

void CheckInScanner::setReady(bool ready) {
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
}
