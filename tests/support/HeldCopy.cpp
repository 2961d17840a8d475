/*
 * Registers an observer of durable file steps that makes the first matching one wait on a
 * semaphore; destruction lets the waiter go before it takes the observer away.
 */
#include "HeldCopy.h"

#include "TestSupport.h"

#include <QFileInfo>

HeldCopy::HeldCopy(QString root)
    : m_root(std::move(root))
    , m_observer([this](const Posix::DurableStep &step) {
        const QFileInfo file(step.path);
        // The exchange stands last, so that only a matching file uses up the single hold.
        if (step.kind == Posix::DurableStep::Kind::fileSynced && file.path() == m_root &&
            file.fileName().startsWith(QLatin1String("playback-")) && !m_reached.exchange(true))
            awaitRelease(m_gate, "The held copy");
    }) {
    Posix::observeDurableSteps(&m_observer);
}

HeldCopy::~HeldCopy() {
    release();
    Posix::observeDurableSteps(nullptr);
}

void HeldCopy::release() {
    if (!m_released.exchange(true))
        m_gate.release();
}
