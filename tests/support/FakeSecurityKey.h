#pragma once

// For the application's tests only (tst_app_*): security keys live in the application's platform layer.

#include "Crypto.h"
#include "PasskeyProof.h"
#include "TestSupport.h"
#include "platform/SecurityKey.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>

#include <optional>

inline SecurityKey::Result answer(SecurityKey::Result::Outcome outcome) {
    SecurityKey::Result result;
    result.outcome = outcome;
    return result;
}

// What a key that verified its user signs: the relying party's hash, flags present and verified.
inline SecurityKey::Result signedAssertion() {
    SecurityKey::Result result = answer(SecurityKey::Result::Outcome::signed_);
    result.assertion.id = "credential";
    result.assertion.authenticatorData =
        Crypto::sha256(PasskeyProof::rp().toUtf8()) + QByteArray("\x05\0\0\0\1", 5);
    result.assertion.signature = "signature";
    result.assertion.userHandle = "user";
    return result;
}

// A security key that gives its queued answers in order and, with none left, waits until it is cancelled
// (or released without a cancel, to answer late).
class FakeKey : public SecurityKey {
public:
    struct Call {
        QString rp;
        QByteArray hash;
        std::optional<QString> pin;
    };

    explicit FakeKey(QList<Result> answers = {})
        : m_answers(std::move(answers)) {}

    Result assertion(const QString &rp, const QByteArray &hash, const std::optional<QString> &pin) override {
        {
            QMutexLocker lock(&m_mutex);
            m_calls.append({rp, hash, pin});
            if (!m_answers.isEmpty())
                return m_answers.takeFirst();
        }
        awaitRelease(m_release, "The security key's question");
        QMutexLocker lock(&m_mutex);
        return m_late ? *m_late : answer(Result::Outcome::cancelled);
    }

    void cancel() override {
        QMutexLocker lock(&m_mutex);
        ++m_cancels;
        if (!m_ignoresCancel)
            m_release.release();
    }

    // Keeps waiting after a cancel, then answers `late` when released.
    void ignoreCancel(Result late) {
        QMutexLocker lock(&m_mutex);
        m_ignoresCancel = true;
        m_late = std::move(late);
    }
    void release() { m_release.release(); }

    QList<Call> calls() {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    int cancels() {
        QMutexLocker lock(&m_mutex);
        return m_cancels;
    }

private:
    QMutex m_mutex;
    QSemaphore m_release;
    QList<Result> m_answers;
    QList<Call> m_calls;
    int m_cancels = 0;
    bool m_ignoresCancel = false;
    std::optional<Result> m_late;
};
