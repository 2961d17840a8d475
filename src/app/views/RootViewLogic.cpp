/*
 * Answers the main window's questions about what to show, what to enable and how large to be,
 * working from the arguments passed in and fixed tables. sections() is the single source of the
 * sidebar: sidebar() flattens it into rows and sidebarRow() counts through it in the same order,
 * so an index from one fits the other. The sizing methods share contentMinimum() as their floor,
 * which keeps the opening size of the content from falling below what windowMinimum() demands.
 */
#include "RootViewLogic.h"

#include "DudidirEnvironment.h"
#include "Profile.h"
#include "Text.h"

#include <QScreen>

#include <cmath>

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Moving a page here changes the sidebar and its row numbers together.
const QList<std::pair<QString, QList<Screen::Page>>> &RootViewLogic::sections() {
    static const QList<std::pair<QString, QList<Screen::Page>>> groups = {
        {QStringLiteral("WORKSPACE"), {Screen::today, Screen::productions, Screen::sessions, Screen::roster}},
        {QStringLiteral("REVIEW"),
         {Screen::recordings, Screen::compare, Screen::selects, Screen::wrap, Screen::reports}},
        {QStringLiteral("ROOM TOOLS"), {Screen::script, Screen::lobby, Screen::sheet, Screen::kiosk}},
        {QString(), {Screen::uploads, Screen::profile}},
    };
    return groups;
}

QVariantList RootViewLogic::sidebar() const {
    QVariantList rows;
    for (const auto &[header, pages] : sections()) {
        for (const Screen::Page page : pages) {
            rows.append(QVariantMap{{QStringLiteral("section"), header},
                                    {QStringLiteral("page"), static_cast<int>(page)},
                                    {QStringLiteral("title"), Screen::title(page)},
                                    {QStringLiteral("icon"), Screen::icon(page)}});
        }
    }
    return rows;
}

// Counts pages across the groups, not the headers: script comes after the four pages of the first
// group and the five of the second, so its row is 9.
int RootViewLogic::sidebarRow(int screen) const {
    int row = 0;
    for (const auto &[header, pages] : sections()) {
        for (const Screen::Page page : pages) {
            if (static_cast<int>(page) == screen)
                return row;
            ++row;
        }
    }
    return -1;
}

// The order of the tests is the rule: without a workspace the other flags are ignored, and a
// public display stays one even when the record page is the current screen.
RootViewLogic::Face RootViewLogic::face(bool hasWorkspace, bool publicDisplay, bool recordPage) const {
    if (!hasWorkspace)
        return SignIn;
    if (publicDisplay)
        return PublicDisplay;
    if (recordPage)
        return Recording;
    return Workspace;
}

bool RootViewLogic::showsLobby(const QString &mode) const {
    return mode == QLatin1String("lobby");
}

QString RootViewLogic::footerTitle(bool rehearsal) const {
    return rehearsal ? QStringLiteral("Local rehearsal")
                     : DudidirEnvironment::label + QStringLiteral(" workspace");
}

QString RootViewLogic::footerDetail(bool rehearsal) const {
    return rehearsal ? QStringLiteral("Fictional data · stays on this computer")
                     : QStringLiteral("Saved work stays on this computer until ORV accepts it.");
}

QString RootViewLogic::statusSymbol(bool rehearsal) const {
    return rehearsal ? QStringLiteral("testtube.2") : QStringLiteral("lock.shield");
}

QString RootViewLogic::statusText(const QString &notice) const {
    return notice.isEmpty() ? QStringLiteral("Saved locally · ready for the room") : notice;
}

int RootViewLogic::productionIndex(const QVariantList &productions, const QString &productionId) const {
    for (qsizetype i = 0; i < productions.size(); ++i) {
        // The first entry with the id wins, and its position is returned as the picker's index.
        if (productions.at(i).toMap().value(QStringLiteral("id")).toString() == productionId)
            return static_cast<int>(i);
    }
    return -1;
}

QString RootViewLogic::storageTitle(int pendingCount) const {
    return pendingCount == 0 ? QStringLiteral("Device storage")
                             : QStringLiteral("%1 saved locally").arg(pendingCount);
}

QString RootViewLogic::initials(const QString &firstName, const QString &lastName) const {
    return Text::firstGrapheme(firstName) + Text::firstGrapheme(lastName);
}

QString RootViewLogic::profileName(bool hasWorkspace, const QString &firstName,
                                   const QString &lastName) const {
    // A temporary Profile is filled so that the name is put together by Profile::name() rather
    // than by a second rule here.
    Profile profile;
    profile.firstName = firstName;
    profile.lastName = lastName;
    // A profile the service has not filled in yet has no name: the button still says what it opens.
    const QString name = hasWorkspace ? profile.name() : QString();
    return name.isEmpty() ? QStringLiteral("My profile") : name;
}

// Syncing blocks signing out but not the production picker, which waits only for recording and
// other busy work.
bool RootViewLogic::signOutEnabled(bool isRecording, bool busy, bool syncing) const {
    return !(isRecording || busy || syncing);
}

bool RootViewLogic::productionPickerEnabled(bool isRecording, bool busy) const {
    return !(isRecording || busy);
}

// On a public display the error text is dropped entirely and replaced by a fixed sentence.
QString RootViewLogic::alertMessage(const QString &error, bool publicDisplay) const {
    return publicDisplay
               ? QStringLiteral(
                     "Please ask a member of the casting team for help. Your change has not been confirmed.")
               : error;
}

QSize RootViewLogic::windowMinimum(qreal barsAbove) const {
    // A bar's height may be fractional at some scales; the content keeps its whole minimum.
    const int bars = barsAbove > 0 ? int(std::ceil(barsAbove)) : 0;
    // Rounding up matters here: bars of 30.4 pixels add 31, giving a minimum of 1024×631, where
    // rounding down would take part of a pixel from the content.
    return contentMinimum() + QSize(0, bars);
}

QSize RootViewLogic::openingSize(QSize workArea, QMargins frame) {
    // Margins of zero on all four sides are read as not yet known, so 40 pixels are kept for a
    // title bar.
    if (frame.isNull())
        frame = QMargins(0, assumedTitleBar, 0, 0);
    // The floor is applied last so that it wins over the room available. A work area of 1366×728
    // with the assumed title bar leaves 1366×688, which is used as it is; one of 1000×500 leaves
    // 1000×460, which is raised to 1024×600.
    return usualSize().boundedTo(workArea.shrunkBy(frame)).expandedTo(contentMinimum());
}

QSize RootViewLogic::openingSize(const QWindow *window) const {
    // With no window or no screen there is nothing to measure, and the usual size is returned
    // unchanged.
    const QScreen *screen = window ? window->screen() : nullptr;
    return screen ? openingSize(screen->availableGeometry().size(), window->frameMargins()) : usualSize();
}
