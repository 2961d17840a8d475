#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

// Turns the signals that ask a process to end (SIGTERM from the session or the system, SIGINT, SIGHUP) into
// a request on the main thread, so that they take the application's own quit path instead of killing it in
// the middle of a take. One instance at a time.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    void received(int signal);

private:
    static void handle(int signal);
    void read();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
