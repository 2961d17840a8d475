// Every page of the window at 100, 1,000 and 10,000 talent: in the application's real window, restored on a
// workspace of that many people on the day (and takes for 30 % of them), the time from an event to the
// window's next frame that shows its effect, for each page of the sidebar and the talent page:
//   - opening it: from Today (Today itself from Productions) by its entry in the sidebar; the talent page
//     from the session room, as a person's row opens it;
//   - one check-in made while it is open: the room action on a scheduled person of the day, which saves the
//     change durably before the page shows it;
//   - one character typed in its search field, on the pages that have one (the session room, the check-in
//     sheet, self check-in): a name typed whole, character by character, as the mean of its characters;
//     self check-in looks only from a few characters on, so the ones before are typed untimed.
// Each size runs in a fresh process of its own (this program again, "--size"), on an empty queue and on a
// queue of 10,000 operations the service accepted earlier, as at the end of a long day, in rounds: each round
// runs the empty day's three sizes, then the long day's, and a figure is the median of its rounds, so that a
// machine that drifts from one process to the next drifts for both queues. Within a process a figure is the
// median of its samples. The check-ins add up over a process: a day of 100 has 70 people to check in, enough
// for 4 samples a page, and no size takes more check-ins than that; openings and names typed take as many as
// asked.
//
// usage: pages [samples, default 3] [rounds, default 3]
// The last lines are `<page>_open_10k_vs_100 X.XX`, `<page>_checkin_10k_vs_100 X.XX` and, where the page
// has a search field, `<page>_keystroke_10k_vs_100 X.XX`, each against the target of at most 2; then the
// same figures at 10,000 with the long queue against the empty one, `<page>_<figure>_queue_vs_empty_10k`,
// against at most 1.2.

#include "BenchmarkApp.h"
#include "BenchmarkDay.h"
#include "Median.h"
#include "WindowDriver.h"
#include "WindowSizes.h"
#include "store/DudidirStore.h"
#include "store/Screen.h"
#include "views/KioskViewLogic.h"
#include "views/RootViewLogic.h"

#include <QCoreApplication>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace WindowDriver;

namespace {

constexpr double target = 2;
// A queue of this many operations the service accepted earlier, as at the end of a long day, may cost a page
// at most this much more than an empty one.
constexpr int acceptedOperations = 10000;
constexpr double queueTarget = 1.2;

struct Page {
    // The figures' names start with it.
    const char *key;
    Screen::Page page;
    // The QML type that shows it.
    const char *type;
    // The objectName of its search field; none where it has none.
    const char *search = nullptr;
    // The characters of a name typed untimed before the timed ones: a search that looks only from a few
    // characters on is timed where it looks.
    int untimed = 0;
};

// In the sidebar's order, then the talent page, which a person's row opens.
const Page pages[] = {
    {"today", Screen::today, "TodayView", nullptr},
    {"productions", Screen::productions, "ProductionsView", nullptr},
    {"sessions", Screen::sessions, "SessionsView", nullptr},
    {"session_room", Screen::roster, "RosterView", "search"},
    {"recordings", Screen::recordings, "RecordingsView", nullptr},
    {"compare", Screen::compare, "CompareView", nullptr},
    {"selects", Screen::selects, "SelectsView", nullptr},
    {"wrap", Screen::wrap, "WrapView", nullptr},
    {"reports", Screen::reports, "ReportsView", nullptr},
    {"script_reader", Screen::script, "ScriptView", nullptr},
    {"lobby_board", Screen::lobby, "LobbyView", nullptr},
    {"checkin_sheet", Screen::sheet, "RosterView", "search"},
    {"self_checkin", Screen::kiosk, "KioskView", "nameSearch", KioskViewLogic::minimumSearch - 1},
    {"sync_storage", Screen::uploads, "SyncView", nullptr},
    {"my_profile", Screen::profile, "ProfileView", nullptr},
    {"talent", Screen::talent, "TalentView", nullptr},
};
constexpr int pageCount = int(std::size(pages));

int scheduledCount(int people) {
    int count = 0;
    for (int index = 0; index < people; ++index)
        count += BenchmarkDay::scheduled(index) ? 1 : 0;
    return count;
}

// Check-ins a page takes at every size: as many as the smallest day has people to check in for each page.
int checkInsAtMost() {
    return scheduledCount(WindowSizes::sizes[0]) / pageCount;
}

void stopOnAlert(const DudidirStore &store, const Page &page) {
    if (store.error())
        qFatal("pages: %s showed an alert: %s", page.key, qPrintable(*store.error()));
}

// Clicks the sidebar's entry of `page` and times it until the page is shown. The sidebar makes only the
// entries in sight: it is scrolled to the entry first (untimed).
double fromSidebar(QQuickWindow *window, Screen::Page page, const QString &type) {
    const int row = RootViewLogic().sidebarRow(int(page));
    if (row < 0)
        qFatal("pages: %s has no entry in the sidebar", qPrintable(Screen::title(page)));
    // ListView.Contain: the whole entry in sight.
    if (!QMetaObject::invokeMethod(requireItem(window, QStringLiteral("pages")), "positionViewAtIndex",
                                   Q_ARG(int, row), Q_ARG(int, 4)))
        qFatal("pages: the sidebar did not scroll");
    settle(30);
    return switchTo(window, Screen::title(page), type);
}

// Shows `page` unless it is shown, untimed.
void show(QQuickWindow *window, DudidirStore &store, Screen::Page page, const QString &type) {
    if (store.screen() == page)
        return;
    fromSidebar(window, page, type);
    settle(30);
}

// Shows the page it is opened from (untimed), then opens `page` and times it until it is shown.
double open(QQuickWindow *window, DudidirStore &store, const Page &page) {
    const QString type = QString::fromLatin1(page.type);
    if (page.page == Screen::talent) {
        show(window, store, Screen::roster, QStringLiteral("RosterView"));
        // What a person's row does when it is clicked.
        const QString id = BenchmarkDay::personId(0);
        return untilShown(
            window,
            [&] {
                store.setSelectedPersonId(id);
                store.setScreen(Screen::talent);
            },
            [&] { return pageShown(window).startsWith(type); });
    }
    if (page.page == Screen::today)
        show(window, store, Screen::productions, QStringLiteral("ProductionsView"));
    else
        show(window, store, Screen::today, QStringLiteral("TodayView"));
    return fromSidebar(window, page.page, type);
}

// The figures of one size, in the window the application opened.
void measure(QQuickWindow *window, DudidirStore &store, int people, int samples) {
    window->requestActivate();
    settle(200);
    int nextPerson = 0;
    for (const Page &page : pages) {
        QList<double> opens;
        for (int sample = 0; sample < samples; ++sample) {
            opens.append(open(window, store, page));
            settle(30);
        }
        stopOnAlert(store, page);

        // Check-ins with the page open, each of the next scheduled person of the roster.
        QList<double> checkIns;
        for (int sample = 0; sample < std::min(samples, checkInsAtMost()); ++sample) {
            while (nextPerson < people && !BenchmarkDay::scheduled(nextPerson))
                ++nextPerson;
            if (nextPerson == people)
                qFatal("pages: no one left to check in");
            const QString id = BenchmarkDay::personId(nextPerson++);
            bool done = false;
            checkIns.append(untilShown(
                window,
                [&] {
                    done = store.actOn(QStringLiteral("checkIn"), id);
                    // A page that shows nothing of the check-in still draws the frame it is timed to.
                    window->update();
                },
                [&] { return done; }));
            settle(30);
        }
        stopOnAlert(store, page);
        if (!pageShown(window).startsWith(QLatin1String(page.type)))
            qFatal("pages: %s did not stay open through the check-ins", page.key);

        // Keystrokes in the search field: names of people spread over the roster, each typed whole, one
        // character at a time, and the field emptied (untimed) after it. A name's figure is the mean time of
        // its characters: the letters that bring other people into sight cost more than those that change
        // nothing on screen, and a median of single letters falls on either kind as the letters of the names
        // happen to fall. The page's figure is the median of its names.
        QList<double> names;
        if (page.search) {
            QQuickItem *field = requireItem(window, QString::fromLatin1(page.search));
            field->forceActiveFocus();
            settle(30);
            const auto text = [field] { return field->property("text").toString(); };
            for (int name = 1; name <= samples; ++name) {
                const QString query = BenchmarkDay::personName((people * name / 7) % people).toLower();
                QList<double> keystrokes;
                for (qsizetype typed = 0; typed < query.size(); ++typed) {
                    const QChar character = query.at(typed);
                    if (typed < page.untimed) {
                        type(window, character);
                        settle(30);
                        continue;
                    }
                    const QString expected = text() + character;
                    keystrokes.append(untilShown(
                        window, [&] { type(window, character); }, [&] { return text() == expected; }));
                    settle(30);
                }
                names.append(std::accumulate(keystrokes.cbegin(), keystrokes.cend(), 0.0) /
                             double(keystrokes.size()));
                press(window, Qt::Key_A, Qt::ControlModifier);
                press(window, Qt::Key_Backspace);
                settle(100);
                if (!text().isEmpty())
                    qFatal("pages: the search field of %s did not empty", page.key);
            }
            stopOnAlert(store, page);
        }

        std::printf("%s_open %.3f\n", page.key, median(opens));
        std::printf("%s_checkin %.3f\n", page.key, median(checkIns));
        if (page.search)
            std::printf("%s_keystroke %.3f\n", page.key, median(names));
        std::fflush(stdout);
    }
}

QString figure(const QHash<QString, double> &size, const Page &page, const char *what) {
    return QString::number(size.value(QString::fromLatin1(page.key) + QLatin1Char('_') + QLatin1String(what)),
                           'f', 2) +
           QStringLiteral(" ms");
}

void ratio(const QHash<int, QHash<QString, double>> &figures, const Page &page, const char *what) {
    const QString name = QString::fromLatin1(page.key) + QLatin1Char('_') + QLatin1String(what);
    std::printf("%s_10k_vs_100 %.2f (target at most %.1f)\n", qPrintable(name),
                figures[10000].value(name) / figures[100].value(name), target);
}

// The same figure at 10,000 talent with a long day's queue against an empty one.
void queueRatio(const QHash<int, QHash<QString, double>> &longDay,
                const QHash<int, QHash<QString, double>> &empty, const Page &page, const char *what) {
    const QString name = QString::fromLatin1(page.key) + QLatin1Char('_') + QLatin1String(what);
    std::printf("%s_queue_vs_empty_10k %.2f (target at most %.1f)\n", qPrintable(name),
                longDay[10000].value(name) / empty[10000].value(name), queueTarget);
}

void print(const QHash<int, QHash<QString, double>> &figures) {
    for (const int people : WindowSizes::sizes) {
        const QHash<QString, double> &size = figures[people];
        for (const Page &page : pages) {
            QString line =
                QStringLiteral("%1 talent, %2 takes, %3: open %4, check-in %5")
                    .arg(people)
                    .arg(people * 3 / 10)
                    .arg(Screen::title(page.page), figure(size, page, "open"), figure(size, page, "checkin"));
            if (page.search)
                line += QStringLiteral(", keystroke ") + figure(size, page, "keystroke");
            std::printf("%s\n", qPrintable(line));
        }
    }
}

// Each figure of each size, the median of its rounds.
QHash<int, QHash<QString, double>> medianOfRounds(const QList<QHash<int, QHash<QString, double>>> &rounds) {
    QHash<int, QHash<QString, double>> figures;
    for (const int people : WindowSizes::sizes) {
        for (const QString &name : rounds.first().value(people).keys()) {
            QList<double> values;
            for (const QHash<int, QHash<QString, double>> &round : rounds)
                values.append(round.value(people).value(name));
            figures[people].insert(name, median(values));
        }
    }
    return figures;
}

} // namespace

int main(int argc, char **argv) {
    if (WindowSizes::isSize(argc, argv))
        return WindowSizes::runSize(argc, argv, measure);

    QCoreApplication application(argc, argv);
    const int samples = argc > 1 ? std::max(QByteArray(argv[1]).toInt(), 1) : 3;
    const int rounds = argc > 2 ? std::max(QByteArray(argv[2]).toInt(), 1) : 3;
    std::printf("check-ins: %d samples each; %d rounds\n", std::min(samples, checkInsAtMost()), rounds);
    QList<QHash<int, QHash<QString, double>>> emptyRounds;
    QList<QHash<int, QHash<QString, double>>> longRounds;
    for (int round = 0; round < rounds; ++round) {
        emptyRounds.append(WindowSizes::run(samples, 1800));
        longRounds.append(WindowSizes::run(samples, 1800, acceptedOperations));
    }
    const QHash<int, QHash<QString, double>> figures = medianOfRounds(emptyRounds);
    std::printf("the empty queue, medians of %d rounds:\n", rounds);
    print(figures);
    const QHash<int, QHash<QString, double>> longDay = medianOfRounds(longRounds);
    std::printf("%d accepted operations in the queue, medians of %d rounds:\n", acceptedOperations, rounds);
    print(longDay);
    for (const Page &page : pages) {
        ratio(figures, page, "open");
        ratio(figures, page, "checkin");
        if (page.search)
            ratio(figures, page, "keystroke");
    }
    for (const Page &page : pages) {
        queueRatio(longDay, figures, page, "open");
        queueRatio(longDay, figures, page, "checkin");
        if (page.search)
            queueRatio(longDay, figures, page, "keystroke");
    }
    return 0;
}
