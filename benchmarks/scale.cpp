// What a user feels during a large day: in the application's real window, restored on workspaces of 100,
// 1,000 and 10,000 people on the day (and takes for 30 % of them), the time from an event to the window's
// next frame that shows its effect, for
//   - one character typed in the session room's search field,
//   - a check-in from a row of the session room, which saves the change durably before it shows,
//   - switching pages from the sidebar: Today to Session room, then Session room to Recordings.
// In the same run, between the check-ins, it times the check-in's floor: one atomic durable write (written,
// synchronised, renamed, the folder synchronised) of a file the size of the sealed workspace, beside it, as a
// save that writes the workspace whole costs (a check-in adds only its change, to the journal).
// Each size runs in a fresh process of its own (this program again, "--size"), so that its peak memory is its
// own. Every figure is the median of its samples.
//
// usage: scale [samples, default 31]
// The last lines are `memory_10k_vs_1k X.XX`, `keystroke_10k_vs_100 X.XX`, `page_10k_vs_100 X.XX` (the two
// page switches added up) and `checkin_vs_floor_10k X.XX`.

#include "BenchmarkApp.h"
#include "BenchmarkDay.h"
#include "FirstFrame.h"
#include "Median.h"
#include "PeakMemory.h"
#include "Vault.h"
#include "WindowDriver.h"
#include "WindowSizes.h"
#include "store/DudidirStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace WindowDriver;

namespace {

double milliseconds(qint64 nanoseconds) {
    return double(nanoseconds) / 1e6;
}

// The flickable that scrolls the workspace page.
QQuickItem *pageScroller(QQuickWindow *window) {
    for (QQuickItem *item = requireItem(window, QStringLiteral("page")); item; item = item->parentItem()) {
        if (item->inherits("QQuickFlickable"))
            return item;
    }
    qFatal("scale: the page does not scroll");
}

// A roster row's room action that checks a person in and lies inside the window; the page is scrolled down
// (untimed) until one shows. Null at the end of the roster.
QQuickItem *checkInButton(QQuickWindow *window) {
    QQuickItem *scroller = pageScroller(window);
    for (;;) {
        QList<QQuickItem *> actions;
        collect(window->contentItem(), QStringLiteral("roomAction-"), actions);
        for (QQuickItem *action : std::as_const(actions)) {
            if (!action->isVisible() || !action->isEnabled() ||
                action->property("text").toString() != QLatin1String("Check in"))
                continue;
            const QRectF inScene = action->mapRectToScene(action->boundingRect());
            if (inScene.top() >= 80 && inScene.bottom() <= window->height() - 80)
                return action;
        }
        const double contentY = scroller->property("contentY").toDouble();
        const double last = scroller->property("contentHeight").toDouble() - scroller->height();
        if (contentY >= last)
            return nullptr;
        scroller->setProperty("contentY", std::min(last, contentY + scroller->height() / 2));
        settle(30);
    }
}

// One atomic durable write of `bytes` random bytes beside the workspace; its milliseconds.
double floorWrite(const QString &target, qsizetype bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    const qint64 started = FirstFrame::now();
    Vault::atomicWrite(data, target);
    return milliseconds(FirstFrame::now() - started);
}

// The figures of one size, in the window the application opened.
void measure(QQuickWindow *window, DudidirStore &store, int people, int samples) {
    window->requestActivate();
    settle(200);

    // Page switches: Today, then the session room, then the recordings, and (untimed) back.
    QList<double> toRoom;
    QList<double> toRecordings;
    for (int sample = 0; sample < samples; ++sample) {
        toRoom.append(switchTo(window, QStringLiteral("Session room"), QStringLiteral("RosterView")));
        settle(30);
        toRecordings.append(switchTo(window, QStringLiteral("Recordings"), QStringLiteral("RecordingsView")));
        settle(30);
        switchTo(window, QStringLiteral("Today"), QStringLiteral("TodayView"));
        settle(30);
    }

    // Check-ins from the session room's rows, each followed by its floor.
    switchTo(window, QStringLiteral("Session room"), QStringLiteral("RosterView"));
    settle(100);
    const QString workspaceFile = store.vault()->root() + QStringLiteral("/workspace.aes");
    const QString floorFile = QFileInfo(store.vault()->root()).dir().filePath(QStringLiteral("floor.aes"));
    QList<double> checkIns;
    QList<double> floors;
    for (int sample = 0; sample < samples; ++sample) {
        QQuickItem *action = checkInButton(window);
        if (!action)
            qFatal("scale: no one left to check in");
        const QString id = action->objectName().mid(int(qstrlen("roomAction-")));
        QQuickItem *badge = requireItem(window, QStringLiteral("arrival-") + id);
        checkIns.append(untilShown(
            window, [&] { click(window, action); },
            [&] { return badge->property("text").toString() == QLatin1String("Checked in"); }));
        settle(30);
        floors.append(floorWrite(floorFile, QFileInfo(workspaceFile).size()));
        settle(30);
    }
    QFile::remove(floorFile);

    // Keystrokes in the search field: names of people spread over the roster, typed one character at a
    // time; the field is emptied (untimed) between them.
    QQuickItem *search = requireItem(window, QStringLiteral("search"));
    search->forceActiveFocus();
    settle(30);
    QList<double> keystrokes;
    for (int name = 1; keystrokes.size() < samples; ++name) {
        const QString query = BenchmarkDay::personName((people * name / 7) % people).toLower();
        for (const QChar character : query) {
            if (keystrokes.size() == samples)
                break;
            const QString expected = store.query() + character;
            keystrokes.append(untilShown(
                window, [&] { type(window, character); }, [&] { return store.query() == expected; }));
            settle(30);
        }
        press(window, Qt::Key_A, Qt::ControlModifier);
        press(window, Qt::Key_Backspace);
        settle(100);
        if (!store.query().isEmpty())
            qFatal("scale: the search field did not empty");
    }

    std::printf("today_to_room %.3f\n", median(toRoom));
    std::printf("room_to_recordings %.3f\n", median(toRecordings));
    std::printf("checkin %.3f\n", median(checkIns));
    std::printf("floor %.3f\n", median(floors));
    std::printf("workspace_bytes %lld\n", static_cast<long long>(QFileInfo(workspaceFile).size()));
    std::printf("keystroke %.3f\n", median(keystrokes));
    std::printf("peak_bytes %lld\n", static_cast<long long>(PeakMemory::peak()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    if (WindowSizes::isSize(argc, argv))
        return WindowSizes::runSize(argc, argv, measure);

    QCoreApplication application(argc, argv);
    const int samples = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 31;
    const QHash<int, QHash<QString, double>> figures = WindowSizes::run(samples, 600);
    for (const int people : WindowSizes::sizes) {
        const QHash<QString, double> &size = figures[people];
        std::printf(
            "%d people, %d takes: keystroke %.2f ms; check-in %.2f ms (floor %.2f ms, workspace %.0f kB); "
            "Today to Session room %.2f ms, Session room to Recordings %.2f ms; peak memory %.0f MiB\n",
            people, people * 3 / 10, size.value(QStringLiteral("keystroke")),
            size.value(QStringLiteral("checkin")), size.value(QStringLiteral("floor")),
            size.value(QStringLiteral("workspace_bytes")) / 1024, size.value(QStringLiteral("today_to_room")),
            size.value(QStringLiteral("room_to_recordings")),
            size.value(QStringLiteral("peak_bytes")) / 1048576);
    }
    const auto page = [&figures](int people) {
        return figures[people].value(QStringLiteral("today_to_room")) +
               figures[people].value(QStringLiteral("room_to_recordings"));
    };
    std::printf("memory_10k_vs_1k %.2f\n", figures[10000].value(QStringLiteral("peak_bytes")) /
                                               figures[1000].value(QStringLiteral("peak_bytes")));
    std::printf("keystroke_10k_vs_100 %.2f\n", figures[10000].value(QStringLiteral("keystroke")) /
                                                   figures[100].value(QStringLiteral("keystroke")));
    std::printf("page_10k_vs_100 %.2f\n", page(10000) / page(100));
    std::printf("checkin_vs_floor_10k %.2f\n", figures[10000].value(QStringLiteral("checkin")) /
                                                   figures[10000].value(QStringLiteral("floor")));
    return 0;
}
