/*
 * Runs one web sign-in at a time as a coroutine that waits for the session's callback address.
 * open() makes a fresh proof and attempt id, starts the session and suspends on a pending result.
 * The session's completion, a failed start and cancel() all settle that result through finish(),
 * which ignores ids other than the current one. The coroutine then clears the session and the id
 * and builds the exchange body from the same proof.
 */
#include "BrowserSignIn.h"

#include "BrowserProof.h"
#include "Clock.h"
#include "DudidirError.h"
#include "SignInCancelled.h"
#include "WebSignInLibrary.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace {

// The sign-in window belongs to the window the user works in: the focused one, else the first one.
QWindow *anchorWindow() {
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return windows.isEmpty() ? nullptr : windows.first();
}

} // namespace

BrowserSignIn::BrowserSignIn(SessionFactory sessionFactory, QObject *parent)
    : QObject(parent)
    , m_sessionFactory(std::move(sessionFactory)) {}

// Ends a running attempt, so that a caller awaiting open() gets SignInCancelled instead of waiting
// for an answer that can no longer be delivered.
BrowserSignIn::~BrowserSignIn() {
    cancel();
}

QCoro::Task<QJsonObject> BrowserSignIn::open(QString method) {
    if (m_session)
        throw DudidirError::invalid(QStringLiteral("A sign-in window is already open."));
    const BrowserProof proof(Clock::now());
    const QUrl start = proof.address(method);
    const QUuid attempt = QUuid::createUuid();
    m_attempt = attempt;

    // Begun before the session starts, because a failed start settles the result through finish()
    // before the co_await below is reached.
    QFuture<QUrl> answer = m_continuation.begin();
    // The handler may be called on any thread and after this object is gone; it only ever posts to the main
    // thread, where the attempt id decides whether it still matters.
    QPointer<BrowserSignIn> weak(this);
    BrowserSession::Completion completion = [weak, attempt](const std::optional<QUrl> &address,
                                                            std::exception_ptr error) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, attempt, address, error] {
                if (weak)
                    weak->finish(address, error, attempt);
            },
            Qt::QueuedConnection);
    };
    if (m_sessionFactory)
        m_session = m_sessionFactory(start, std::move(completion));
    else
        m_session = WebSignInLibrary::session(start, std::move(completion), anchorWindow());
    if (!m_session || !m_session->start())
        finish(std::nullopt,
               std::make_exception_ptr(
                   DudidirError::invalid(QStringLiteral("The system sign-in window could not be opened."))),
               attempt);

    // The object may be destroyed while the coroutine is suspended. The proof and this pointer
    // live in the coroutine's own frame, so members are touched only after checking it.
    QPointer<BrowserSignIn> self(this);
    std::exception_ptr failure;
    QJsonObject body;
    try {
        const QUrl address = co_await answer;
        body = proof.exchange(address.toString(QUrl::FullyEncoded), Clock::now());
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_session.reset();
        m_attempt.reset();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return body;
}

void BrowserSignIn::cancel() {
    if (!m_attempt)
        return;
    if (m_session)
        m_session->cancel();
    // The session's cancel() does not call the completion, so the waiting coroutine has to be
    // ended here.
    finish(std::nullopt, nullptr, *m_attempt);
}

void BrowserSignIn::finish(const std::optional<QUrl> &address, std::exception_ptr error,
                           const QUuid &attempt) {
    if (!m_attempt || *m_attempt != attempt)
        return;
    if (address)
        m_continuation.resume(*address);
    else
        m_continuation.fail(error ? error : std::make_exception_ptr(SignInCancelled()));
}
