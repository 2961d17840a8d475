/*
 * Lets a coroutine wait for the password typed into a QML dialog: ask() suspends on a pending
 * answer that submit(), cancel() or the destructor finishes.
 */
#include "OwnerPasswordPrompt.h"

#include <QCoroFuture>

OwnerPasswordPrompt::OwnerPasswordPrompt(QObject *parent)
    : QObject(parent) {}

OwnerPasswordPrompt::~OwnerPasswordPrompt() {
    // Whoever waits must not be left with a future that never finishes.
    m_answer.resume(std::nullopt);
}

QCoro::Task<std::optional<QString>> OwnerPasswordPrompt::ask(QString reason) {
    if (m_answer.isPending())
        co_return std::nullopt;
    m_reason = std::move(reason);
    // Begun before openChanged is emitted, because isOpen() reads the pending state when the
    // dialog reacts.
    QFuture<std::optional<QString>> answer = m_answer.begin();
    emit openChanged();
    co_return co_await answer;
}

void OwnerPasswordPrompt::submit(const QString &password) {
    answer(password);
}

void OwnerPasswordPrompt::cancel() {
    answer(std::nullopt);
}

void OwnerPasswordPrompt::answer(std::optional<QString> password) {
    if (m_answer.resume(std::move(password)))
        emit openChanged();
}
