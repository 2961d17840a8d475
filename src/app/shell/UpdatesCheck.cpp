/*
 * Runs one update check at a time and turns its outcome into a status line and, for a newer
 * release only, a stored release. check() clears the previous result, waits for the feed, compares
 * the answer with the installed version and build, and ends through finish(), which announces the
 * new state. download() works from the stored release, so it does nothing until a check has found
 * one. Version and build are fixed when the object is made.
 */
#include "UpdatesCheck.h"

#include "DudidirApp.h"
#include "DudidirEnvironment.h"
#include "NativeUpdateClient.h"

#include <QDesktopServices>
#include <QPointer>

#include <limits>

#include <exception>

namespace {

const QString couldNotCheck =
    QStringLiteral("Could not check for updates. Check your connection and try again. "
                   "Your installed app and saved work are unchanged.");

// Both are shared by every UpdatesCheck in the process and stay empty unless set through
// useTransport() and useOpener().
NativeUpdateClient::TransportFactory testTransport;
std::function<bool(const QUrl &)> testOpener;

} // namespace

UpdatesCheck::UpdatesCheck(QObject *parent)
    : UpdatesCheck(DudidirApp::version, DudidirApp::build, parent) {}

UpdatesCheck::UpdatesCheck(const QString &version, const QString &build, QObject *parent)
    : QObject(parent)
    , m_version(installedVersion(version))
    , m_build(buildNumber(build))
    , m_status(QStringLiteral("Check for the latest version of ORV Voridez.")) {}

QString UpdatesCheck::installedVersion(const QString &text) {
    // Only a null text falls back; an empty one that is not null is kept as it stands.
    return text.isNull() ? fallbackVersion : text;
}

qint64 UpdatesCheck::buildNumber(const QString &text) {
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        at = 1;
    }
    // An empty text, or a sign with nothing after it, has no digits to read.
    if (at == text.size())
        return 0;
    // Accumulated as a negative number, so that the most negative 64-bit value fits too.
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c - u'0';
        // Tests before multiplying, since signed overflow is undefined. With -922337203685477580
        // so far, a digit 8 still fits and gives exactly the minimum, while a digit 9 moves the
        // limit to -922337203685477579 and is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return 0;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign
        // gives 0.
        if (value == std::numeric_limits<qint64>::min())
            return 0;
        return -value;
    }
    return value;
}

void UpdatesCheck::useTransport(NativeUpdateClient::TransportFactory makeTransport) {
    testTransport = std::move(makeTransport);
}

void UpdatesCheck::useOpener(std::function<bool(const QUrl &)> opener) {
    testOpener = std::move(opener);
}

QString UpdatesCheck::installedLine() const {
    const QString dot = QStringLiteral(" · ");
    return QStringLiteral("Installed ") + m_version + QStringLiteral(" · build ") + QString::number(m_build) +
           dot + platformName + QLatin1Char(' ') + NativeUpdateClient::installedArchitecture() + dot +
           DudidirEnvironment::label;
}

QString UpdatesCheck::checkTitle() const {
    return m_checking ? QStringLiteral("Checking…") : QStringLiteral("Check again");
}

void UpdatesCheck::start() {
    check(); // runs on by itself; the sheet does not wait for it
}

// Sets all three fields before the signal, so that whoever reads them on changed() sees one
// consistent outcome. Without a release argument the stored one is cleared.
void UpdatesCheck::finish(const QString &status, std::optional<NativeRelease> release) {
    m_status = status;
    m_release = std::move(release);
    m_checking = false;
    emit changed();
}

QCoro::Task<> UpdatesCheck::check() {
    if (m_checking)
        co_return;
    // The old release goes before the wait begins, so download() has nothing to open while a check
    // runs.
    m_checking = true;
    m_release.reset();
    m_status = QStringLiteral("Checking with ORV…");
    emit changed();

    // Becomes null if this object is destroyed during the wait. After the co_await no member may
    // be touched until it has been tested.
    QPointer<UpdatesCheck> self(this);
    std::optional<NativeRelease> release;
    bool failed = false;
    try {
        // A client of its own for every check: no session, cookie or cache is shared with anything else.
        const NativeUpdateClient client(testTransport);
        auto request = client.check(NativeUpdateClient::installedPlatform(),
                                    NativeUpdateClient::installedArchitecture());
        release = co_await request;
    } catch (...) {
        // Only noted here: finish() writes to members, and whether the object still exists is
        // tested below.
        failed = true;
    }
    // The sheet was closed meanwhile: the answer has nowhere to go.
    if (!self)
        co_return;
    if (failed) {
        finish(couldNotCheck);
        co_return;
    }
    if (!release) {
        finish(QStringLiteral("No ") + platformName +
               QStringLiteral(" update is available for this version yet. "
                              "We cannot confirm whether your version is the latest."));
        co_return;
    }
    std::strong_ordering order = std::strong_ordering::equal;
    try {
        // Below zero means the published release is older than the installed one, above zero that
        // it is newer.
        order = release->compare(m_version, m_build);
    } catch (...) {
        finish(couldNotCheck);
        co_return;
    }
    if (order < 0) {
        finish(QStringLiteral("Your version of ORV Voridez is newer than the latest published update."));
    } else if (order == 0) {
        finish(QStringLiteral("ORV Voridez is up to date."));
    } else {
        const QString available = QStringLiteral("Version ") + release->version +
                                  QStringLiteral(" · build ") + QString::number(release->build) +
                                  QStringLiteral(" is available.");
        // The text is complete before the release is moved away, because it reads the release's
        // version and build.
        finish(available, std::move(release));
    }
}

bool UpdatesCheck::canDownload(bool isRecording, bool busy, bool syncing) const {
    return !isRecording && !busy && !syncing;
}

void UpdatesCheck::download(bool isRecording, bool busy, bool syncing) {
    // The conditions are tested again here, whatever the caller learned from canDownload()
    // earlier.
    if (!m_release || !canDownload(isRecording, busy, syncing))
        return;
    // Strict parsing makes a malformed address invalid instead of repairing it, and an address
    // without a scheme counts as relative; neither is opened.
    const QUrl address(m_release->url, QUrl::StrictMode);
    if (!address.isValid() || address.isRelative())
        return;
    const bool opened = testOpener ? testOpener(address) : QDesktopServices::openUrl(address);
    if (!opened) {
        // The release stays stored, so the same download can be tried again without another check.
        m_status = QStringLiteral("The download could not be opened. Try again.");
        emit changed();
    }
}
