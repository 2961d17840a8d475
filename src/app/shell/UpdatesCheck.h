#pragma once

#include "NativeRelease.h"
#include "NativeUpdateClient.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the updates sheet shows and does: the installed version, one check against the update feed at a time,
// its outcome as one status line, and the download address of a newer release handed to the desktop. It
// installs nothing and changes no saved work. Each sheet makes its own, so every presentation starts fresh.
class UpdatesCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString installedLine READ installedLine CONSTANT)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool hasRelease READ hasRelease NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(QString checkTitle READ checkTitle NOTIFY changed)

public:
    static inline const QString fallbackVersion = QStringLiteral("0.1.0");
    // The platform this build runs on, as the installed line and the status name it.
    static inline const QString platformName = QStringLiteral("Linux");

    // The version and build of this build of the application.
    explicit UpdatesCheck(QObject *parent = nullptr);
    // A check as a build of `version` and `build` (a build number as text) would make it.
    UpdatesCheck(const QString &version, const QString &build, QObject *parent = nullptr);

    // The installed version: the text as it stands, or 0.1.0 when there is none.
    static QString installedVersion(const QString &text);
    // A build number as text: decimal digits after an optional sign, within 64 bits; anything else is 0.
    static qint64 buildNumber(const QString &text);

    // Tests send the checks through transports of their own (none: each check makes a plain one again) and
    // catch the address a download would open (no opener: the desktop opens it).
    static void useTransport(NativeUpdateClient::TransportFactory makeTransport);
    static void useOpener(std::function<bool(const QUrl &)> opener);

    QString installedLine() const;
    bool checking() const { return m_checking; }
    QString status() const { return m_status; }
    bool hasRelease() const { return m_release.has_value(); }
    QString notes() const { return m_release ? m_release->notes : QString(); }
    QString checkTitle() const;
    QString version() const { return m_version; }
    qint64 build() const { return m_build; }
    const std::optional<NativeRelease> &release() const { return m_release; }

    // One check; returns at once while another runs.
    QCoro::Task<> check();
    // Starts a check and does not wait for it.
    Q_INVOKABLE void start();
    // Whether a download may start now: not while a take is recorded, a long operation or a sync runs.
    Q_INVOKABLE bool canDownload(bool isRecording, bool busy, bool syncing) const;
    // Hands the release's address to the desktop, when a download may start now.
    Q_INVOKABLE void download(bool isRecording, bool busy, bool syncing);

signals:
    void changed();

private:
    void finish(const QString &status, std::optional<NativeRelease> release = std::nullopt);

    QString m_version;
    qint64 m_build = 0;
    bool m_checking = false;
    QString m_status;
    std::optional<NativeRelease> m_release;
};
