#pragma once

#include "NativeRelease.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HttpTransport;

// Asks the update feed whether a newer build of the application has been published. Every check is a single
// GET of the platform's manifest: no redirects, no cookies, no cache and no stored credentials, bounded in
// time and in size (the body is counted while it arrives and the transfer stops the moment it is too big).
//
// The client keeps no state between checks, so checks may overlap and the client may go away while one runs.
class NativeUpdateClient {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{12'000};

    // Makes the transport of one check.
    using TransportFactory = std::function<std::unique_ptr<HttpTransport>()>;

    // Each check runs on a fresh transport of its own, sharing no connection with the service client, made
    // by `makeTransport` (a plain transport when none is given). Tests route theirs to a local feed and may
    // shorten the time-out.
    explicit NativeUpdateClient(TransportFactory makeTransport = {},
                                std::chrono::milliseconds timeout = defaultTimeout);

    // What this build asks the feed for: "linux", and "x64" or "arm64" from the compile target (any other
    // processor keeps the name Qt gives it, for which no release is ever compatible).
    static QString installedPlatform();
    static QString installedArchitecture();

    // The manifest address of a platform and architecture. Both must be plain tokens (letters, digits and
    // underscores); for anything else, which could reach beyond the feed's folder, the address is empty.
    static QUrl feed(const QString &platform, const QString &architecture);

    // The published release for the platform and architecture, or nothing when the feed has none (404).
    // Throws DudidirError::invalid with the user's sentence for an unusable reply or manifest, JsonError for
    // a manifest that does not decode, NetworkError when the transfer fails or runs out of time.
    QCoro::Task<std::optional<NativeRelease>> check(const QString &platform,
                                                    const QString &architecture) const;

private:
    static QCoro::Task<std::optional<NativeRelease>> fetch(std::unique_ptr<HttpTransport> transport,
                                                           std::chrono::milliseconds timeout,
                                                           QString platform, QString architecture);

    TransportFactory m_makeTransport;
    std::chrono::milliseconds m_timeout;
};
