/*
 * Maps each page to its heading, its subtitle, its header buttons and the QML file that draws it.
 * Most answers depend on the arguments alone; the exception is the roster subtitle, which the
 * QVariant overload of subtitle() keeps together with the list it was counted from. pageSource()
 * builds on pageType(), so a page's type name must equal its file name.
 */
#include "ScreenViewLogic.h"

#include "RecordVariant.h"
#include "Text.h"
#include "shell/LabelFormat.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

// Stands in for the production's name while none is chosen.
QString productionName(const std::optional<Production> &production) {
    return production ? production->name : QStringLiteral("ORV Voridez");
}

} // namespace

QString ScreenViewLogic::title(Screen::Page page) const {
    return page == Screen::today ? QStringLiteral("Your casting day") : Screen::title(page);
}

QString ScreenViewLogic::subtitle(Screen::Page page, const QString &date,
                                  const std::optional<Production> &production,
                                  const RecordList<Person> &people) {
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // page. Pages that only break fall through to the production's name at the end.
    switch (page) {
    case Screen::today:
        return calendarLabel(date) + separator +
               (production ? production->name : QStringLiteral("Choose a production"));
    case Screen::sessions:
        return QStringLiteral("Prepare the day while connected. Carry the room with you.");
    case Screen::roster: {
        // A set counts each role once: three people with the roles Lead, Lead and Extra give 3
        // talent and a role count of 2. An empty role counts as a role as well.
        QSet<QString> roles;
        for (const Person &person : people)
            roles.insert(person.role);
        return QString::number(people.size()) + QStringLiteral(" talent") + separator +
               Text::counted(roles.size(), QStringLiteral("role"), QStringLiteral("roles")) + separator +
               QStringLiteral("changes save on this device");
    }
    case Screen::recordings:
        return QStringLiteral("Your local takes, ready to review without a connection.");
    case Screen::compare:
        return QStringLiteral("Review two local takes side by side.");
    case Screen::selects:
        return QStringLiteral("Your local shortlist and favorite performances.");
    case Screen::wrap:
        return QStringLiteral("Review the day and account for every saved take.");
    case Screen::reports:
        return QStringLiteral("A summary of the session saved on this computer.");
    case Screen::uploads:
        return QStringLiteral("Local storage and ORV acceptance are tracked separately.");
    case Screen::profile:
        return QStringLiteral("Your personal details, edited here in Voridez.");
    case Screen::script:
        return QStringLiteral("Text sides saved with this session.");
    case Screen::sheet:
        return QStringLiteral("A clear arrival list for the front desk.");
    case Screen::productions:
    case Screen::talent:
    case Screen::record:
    case Screen::lobby:
    case Screen::kiosk:
        break;
    }
    return productionName(production);
}

// The kept text depends on neither date nor production, because the roster's subtitle uses
// neither. A change of those therefore needs no recount.
QString ScreenViewLogic::subtitle(Screen::Page page, const QString &date, const QVariant &production,
                                  const QVariant &people) const {
    // Only the session room counts people; the others need not read them.
    if (page != Screen::roster)
        return subtitle(page, date, RecordVariant::record<Production>(production), {});
    // Counted again on every check-in, which changes one person of thousands: where every role is still the
    // very text counted last time, so is the count.
    const RecordList<Person> roster = RecordVariant::records<Person>(people);
    // Must run only when both lists have the same length, since it reads m_counted at positions
    // taken from the roster.
    const auto sameRoles = [&] {
        // Visits just the positions where the two lists differ and ends once the position reaches
        // the roster's size.
        for (qsizetype at = roster.nextDifferent(m_counted, 0); at < roster.size();
             at = roster.nextDifferent(m_counted, at + 1)) {
            const QString &role = roster.at(at).role;
            const QString &counted = m_counted.at(at).role;
            // Compares where the text is stored, not its characters, which stays cheap for long
            // lists. Equal text in a different buffer counts as changed, which costs a recount but
            // never gives a wrong number. m_counted holds on to the old strings, so their
            // addresses cannot be reused for other text in the meantime.
            if (role.constData() != counted.constData() || role.size() != counted.size())
                return false;
        }
        return true;
    };
    // The tests run from cheap to costly, and the length test has to come before sameRoles(). The
    // null test covers the first call with an empty roster, where both lengths are 0 and nothing
    // has been counted yet.
    if (m_counted.size() != roster.size() || m_rosterSubtitle.isNull() || !sameRoles()) {
        m_rosterSubtitle = subtitle(page, date, std::nullopt, roster);
        // Stored along with the text, so the next call compares against exactly the list this
        // count came from.
        m_counted = roster;
    }
    return m_rosterSubtitle;
}

bool ScreenViewLogic::hasHeaderButtons(Screen::Page page) const {
    static const QList<Screen::Page> pages{Screen::today, Screen::roster, Screen::sheet};
    return pages.contains(page);
}

QString ScreenViewLogic::openRoomRole(Screen::Page page) const {
    return page == Screen::today ? QStringLiteral("primary") : QStringLiteral("secondary");
}

QString ScreenViewLogic::prepareTitle(bool busy) const {
    return busy ? QStringLiteral("Preparing\u2026") : QStringLiteral("Save session locally");
}

// The buttons need a chosen production, so an empty id disables them even when nothing is busy.
bool ScreenViewLogic::headerButtonsEnabled(bool busy, const QString &productionId) const {
    return !busy && !productionId.isEmpty();
}

// The roster and the sheet share one view type, so both lead to the same file.
QString ScreenViewLogic::pageType(Screen::Page page) const {
    switch (page) {
    case Screen::today:
        return QStringLiteral("TodayView");
    case Screen::productions:
        return QStringLiteral("ProductionsView");
    case Screen::sessions:
        return QStringLiteral("SessionsView");
    case Screen::roster:
    case Screen::sheet:
        return QStringLiteral("RosterView");
    case Screen::talent:
        return QStringLiteral("TalentView");
    case Screen::record:
        return QStringLiteral("RecordView");
    case Screen::recordings:
        return QStringLiteral("RecordingsView");
    case Screen::compare:
        return QStringLiteral("CompareView");
    case Screen::selects:
        return QStringLiteral("SelectsView");
    case Screen::wrap:
        return QStringLiteral("WrapView");
    case Screen::reports:
        return QStringLiteral("ReportsView");
    case Screen::uploads:
        return QStringLiteral("SyncView");
    case Screen::profile:
        return QStringLiteral("ProfileView");
    case Screen::script:
        return QStringLiteral("ScriptView");
    case Screen::lobby:
        return QStringLiteral("LobbyView");
    case Screen::kiosk:
        return QStringLiteral("KioskView");
    }
    // Reached only by a value outside the listed pages, for instance a stray number cast to the
    // enum.
    return {};
}

QUrl ScreenViewLogic::pageSource(Screen::Page page) const {
    // Every file of the module lies in its folder of the resources, named after its type.
    const QString path = QStringLiteral("/qt/qml/Voridez/") + pageType(page) + QStringLiteral(".qml");
    // The same resource has two spellings: ":/qt/qml/…" for QFile and "qrc:/qt/qml/…" for a URL. A
    // page whose file is not in the resources yields an empty URL, which the caller can test for
    // before loading.
    if (!QFile::exists(QLatin1Char(':') + path))
        return {};
    return QUrl(QStringLiteral("qrc:") + path);
}
