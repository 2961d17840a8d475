// The live room and the sync in the application's real window, against the fake ORV service on loopback (in
// a thread of its own):
//   - the live room's refresh that brings one check-in made elsewhere, on the Session room page of a day of
//     1,000 and of 10,000 talent: from the start of the tick to the first frame once it has merged and saved
//     (the service has its answer ready, as a real one makes it on its own machine); its four cases run in
//     turn three times over, each figure the median of its rounds;
//   - a sync of 300 and of 1,000 queued check-ins on a day of 2,000 talent, once with the Sync & storage page
//     open and once with Today shown: from its start to its end;
// each on a workspace whose queue holds nothing else and again on one whose queue holds 10,000 operations the
// service accepted earlier, as at the end of a long day. During each it notes the longest time the window's
// thread could not answer (the longest gap between the turns of a timer due every millisecond).
// Each case runs in a fresh process of its own (this program again, "--room" or "--sync"); one that has not
// ended within the limit is stopped and reported as over it.
//
// usage: room_sync [samples of the refresh, default 11] [limit in seconds per case, default 150] [one case]
// The last lines are the ratios against the targets: `room_10k_vs_1k`, `room_stall_10k_ms`,
// `sync_page_vs_today_300`, `sync_page_vs_today_1000`, `sync_stall_page_ms`, `room_queue_vs_empty_10k` and
// `sync_queue_vs_empty_page_1000`.

#include "BenchmarkApp.h"
#include "BenchmarkDay.h"
#include "ChildFigures.h"
#include "Clock.h"
#include "FakeDudidirService.h"
#include "FileSecrets.h"
#include "FirstFrame.h"
#include "LoopbackTransport.h"
#include "Median.h"
#include "Secrets.h"
#include "TestSupport.h"
#include "Vault.h"
#include "Workspace.h"
#include "store/DudidirStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QMutex>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr int accepted = 10000;
constexpr int syncDay = 2000;
// Rounds of the live room's cases.
constexpr int roomRounds = 3;

double milliseconds(qint64 nanoseconds) {
    return double(nanoseconds) / 1e6;
}

// The longest time this thread did not turn its event loop while it lives: a timer due every millisecond
// notes the longest gap between two of its turns.
class StallWatch {
public:
    StallWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = FirstFrame::now();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_last = FirstFrame::now();
        m_timer.start();
    }
    double longest() const { return milliseconds(std::max(m_longest, FirstFrame::now() - m_last)); }

private:
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs the event loop until `window` has swapped a frame drawn from now on.
void nextFrame(QQuickWindow *window) {
    QEventLoop loop;
    const QMetaObject::Connection connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); },
        Qt::DirectConnection);
    window->update();
    loop.exec();
    QObject::disconnect(connection);
}

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What the service answers: the sign-in, the production, the audition read and the check-in write of every
// person of the day, and the day's live attendance, in which the first `remote` scheduled people are checked
// in (elsewhere, at another desk).
class Service {
public:
    Service(int people, const QString &date) {
        m_service = new FakeDudidirService;
        m_service->setKeepAlive(true);
        m_service->on("POST", "/api/auth/refresh",
                      FakeDudidirService::json(200, QJsonObject{{"token", "t"}, {"refreshToken", "r"}}));
        m_service->on("GET", "/api/auth/me",
                      FakeDudidirService::json(
                          200, QJsonObject{{"id", BenchmarkDay::owner}, {"email", "casting@example.com"}}));
        const QJsonObject production{{"id", BenchmarkDay::productionId},
                                     {"name", "The Long Winter"},
                                     {"permissions", QJsonArray{"CAN_VIEW_DUDIDIR", "CAN_EDIT_DUDIDIR"}},
                                     {"organization", QJsonObject{{"name", "Northlight Theatre"}}}};
        m_service->on("GET", "/api/productions", FakeDudidirService::json(200, QJsonArray{production}));
        const FakeDudidirService::Reply written =
            FakeDudidirService::json(200, QJsonObject{{"success", true}});
        for (int i = 0; i < people; ++i) {
            const QString id = BenchmarkDay::personId(i);
            QJsonObject row{{"id", id}, {"status", "SCHEDULED"}, {"checkinTime", ""}, {"checkoutTime", ""}};
            m_service->on("GET", "/api/auditions/" + id, FakeDudidirService::json(200, row));
            m_service->on("POST", "/api/session-sheets/staff-checkin/" + id, written);
            if (i % 10 == 3 || i % 10 == 7)
                row.insert("checkinTime", "2026-03-04T08:55:00Z");
            if (i % 10 == 5) {
                row.insert("checkinTime", "2026-03-04T08:40:00Z");
                row.insert("checkoutTime", "2026-03-04T09:20:00Z");
                row.insert("status", "COMPLETED");
            }
            m_rows.append(row);
        }
        setRemote(0);
        m_service->on("GET", "/api/session-sheets/attendance/" + date,
                      [this](const FakeDudidirService::Request &) {
                          const QMutexLocker lock(&m_mutex);
                          return m_attendance;
                      });
        m_service->moveToThread(&m_thread);
        m_thread.start();
    }
    ~Service() {
        // Its sockets belong to its thread: it goes there.
        QMetaObject::invokeMethod(
            m_service, [this] { delete m_service; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    const FakeDudidirService &service() const { return *m_service; }
    // The day's attendance with the first `remote` scheduled people checked in elsewhere. The answer is made
    // here, before a refresh is timed: a real service makes it on its own machine, not in the window's time.
    void setRemote(int remote) {
        QJsonArray rows;
        int left = remote;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            QJsonObject row = m_rows.at(i);
            if (left > 0 && BenchmarkDay::scheduled(int(i))) {
                row.insert("checkinTime", "2026-03-04T09:30:00Z");
                --left;
            }
            rows.append(row);
        }
        FakeDudidirService::Reply reply = FakeDudidirService::json(200, QJsonObject{{"auditions", rows}});
        const QMutexLocker lock(&m_mutex);
        m_attendance = std::move(reply);
    }

private:
    QThread m_thread;
    FakeDudidirService *m_service;
    QList<QJsonObject> m_rows;
    QMutex m_mutex;
    FakeDudidirService::Reply m_attendance;
};

// The index of the `n`th scheduled person (from 0).
int scheduledPerson(int n) {
    int index = -1;
    for (int found = -1; found < n;) {
        if (BenchmarkDay::scheduled(++index))
            ++found;
    }
    return index;
}

const Person *personOf(const DudidirStore &store, int index) {
    const QString id = BenchmarkDay::personId(index);
    for (const SessionDay &day : store.workspace()->days) {
        for (const Person &person : day.people) {
            if (person.id == id)
                return &person;
        }
    }
    return nullptr;
}

// A case's figures in the window the application opened.
void measureRoom(QQuickWindow *window, DudidirStore &store, Service &service, int samples) {
    store.setScreen(Screen::roster);
    settle(500);
    // An unchanged refresh first, untimed: the sign-in is renewed.
    runTask(store.liveRoomTick());
    if (!store.roomConnection().startsWith(QLatin1String("Live attendance")))
        qFatal("room_sync: the live room did not refresh (%s)", qPrintable(store.roomConnection()));
    QList<double> refreshes;
    double stall = 0;
    for (int sample = 0; sample < samples; ++sample) {
        service.setRemote(sample + 1);
        const Person *before = personOf(store, scheduledPerson(sample));
        if (!before || !before->checkinTime.isEmpty())
            qFatal("room_sync: no one left to check in");
        StallWatch watch;
        const qint64 started = FirstFrame::now();
        runTask(store.liveRoomTick());
        nextFrame(window);
        refreshes.append(milliseconds(FirstFrame::now() - started));
        stall = std::max(stall, watch.longest());
        const Person *after = personOf(store, scheduledPerson(sample));
        if (!after || after->checkinTime.isEmpty())
            qFatal("room_sync: the refresh did not bring the check-in");
        settle(50);
    }
    std::printf("refresh %.3f\n", median(refreshes));
    std::printf("stall %.3f\n", stall);
}

void measureSync(QQuickWindow *window, DudidirStore &store, bool syncPage) {
    store.setScreen(syncPage ? Screen::uploads : Screen::today);
    settle(500);
    nextFrame(window);
    const int waiting = store.pendingCount();
    StallWatch watch;
    // The longest stall so far, every second, for a case stopped at the limit.
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&watch] {
        std::printf("stall %.3f\n", watch.longest());
        std::fflush(stdout);
    });
    report.start(1000);
    const qint64 started = FirstFrame::now();
    runTask(store.sync(false), 3'600'000);
    report.stop();
    nextFrame(window);
    const double took = milliseconds(FirstFrame::now() - started);
    if (store.pendingCount() != 0 || store.error())
        qFatal("room_sync: %d of %d operations left: %s", store.pendingCount(), waiting,
               qPrintable(store.error().value_or(QString())));
    std::printf("sync %.3f\n", took);
    std::printf("stall %.3f\n", watch.longest());
}

// A case's own process: the application on the day `secretsFile` leads to, talking to the fake service.
int caseProcess(int argc, char **argv) {
    const QString mode = QString::fromLatin1(argv[1]);
    const int people = QByteArray(argv[2]).toInt();
    const int samples = QByteArray(argv[3]).toInt();
    const bool syncPage = std::strcmp(argv[4], "page") == 0;
    std::unique_ptr<Service> service;
    const auto prepare = [&] {
        service = std::make_unique<Service>(people, Workspace::dateKey(Clock::now()));
        DudidirStore::Dependencies dependencies;
        dependencies.network = std::make_unique<LoopbackTransport>(service->service());
        return dependencies;
    };
    // The loop's own ticks stay out of the way: the benchmark makes the ones it times.
    const AccessLoop::Tick idle = []() -> QCoro::Task<> { co_return; };
    return BenchmarkApp::run(argc, argv, QString::fromLocal8Bit(argv[5]), prepare, idle,
                             [&](QQuickWindow *window, DudidirStore &store) {
                                 QObject::connect(
                                     window, &QQuickWindow::frameSwapped, window,
                                     [&, window] {
                                         if (mode == QLatin1String("--room"))
                                             measureRoom(window, store, *service, samples);
                                         else
                                             measureSync(window, store, syncPage);
                                         std::fflush(stdout);
                                         QCoreApplication::exit(0);
                                     },
                                     Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
                                 return 0;
                             });
}

// Leaves the day of `people` in `folder` with `changes` check-ins queued and, with `long`, 10,000 operations
// accepted earlier before them; the keyring's file.
QString leaveCase(const QString &folder, int people, int changes, bool longDay) {
    const QString secretsFile = BenchmarkDay::leave(folder, people, 0, longDay ? accepted : 0);
    auto secrets = std::make_shared<FileSecrets>();
    secrets->load(secretsFile);
    Secrets::setBackend(secrets);
    Secrets::write("refresh-0", QStringLiteral("refresh"));
    const Vault vault(BenchmarkDay::owner);
    Workspace workspace = *vault.load();
    const double now = Clock::now();
    const QString date = workspace.days.first().date;
    for (int n = 0; n < changes; ++n)
        workspace.applyAction(QStringLiteral("checkIn"), BenchmarkDay::productionId,
                              BenchmarkDay::personId(scheduledPerson(n)), date, now - 5);
    vault.save(workspace);
    secrets->save(secretsFile);
    Secrets::setBackend(nullptr);
    return secretsFile;
}

struct Figures {
    double time = 0;
    double stall = 0;
    // Stopped at the limit: `time` is the limit.
    bool over = false;
};

Figures runCase(const QString &program, const QString &folder, const QStringList &arguments, int limit) {
    QProcess child;
    ChildFigures::start(child, program, folder, arguments);
    Figures figures;
    if (!child.waitForFinished(limit * 1000)) {
        child.kill();
        child.waitForFinished();
        figures.over = true;
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qFatal("room_sync: the case %s failed", qPrintable(arguments.join(QLatin1Char(' '))));
    }
    // The last of each figure; a stopped case has only the stalls it noted so far.
    for (const auto &[name, value] : ChildFigures::lines(child.readAllStandardOutput())) {
        if (name == "stall")
            figures.stall = value;
        else
            figures.time = value;
    }
    if (figures.over)
        figures.time = limit * 1000.0;
    return figures;
}

// The median time of a case's rounds (stopped at the limit when the median is) and its longest stall.
Figures medianOf(const QList<Figures> &rounds) {
    QList<Figures> sorted = rounds;
    std::sort(sorted.begin(), sorted.end(),
              [](const Figures &a, const Figures &b) { return a.time < b.time; });
    Figures figures = sorted.at(sorted.size() / 2);
    for (const Figures &round : rounds)
        figures.stall = std::max(figures.stall, round.stall);
    return figures;
}

QString shown(const Figures &figures, double scale, const char *unit) {
    return (figures.over ? QStringLiteral("over ") : QString()) +
           QString::number(figures.time / scale, 'f', 2) + QLatin1String(unit);
}

// A ratio; "> x" when its numerator was stopped at the limit, "< x" when its denominator was, none when both
// were.
void ratio(const char *name, const Figures &top, const Figures &bottom, double target) {
    if (top.over && bottom.over) {
        std::printf("%s unknown, both cases stopped at the limit (target at most %.1f)\n", name, target);
        return;
    }
    const char *bound = top.over ? "> " : (bottom.over ? "< " : "");
    std::printf("%s %s%.2f (target at most %.1f)\n", name, bound, top.time / bottom.time, target);
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 6 && (std::strcmp(argv[1], "--room") == 0 || std::strcmp(argv[1], "--sync") == 0))
        return caseProcess(argc, argv);

    QCoreApplication application(argc, argv);
    const int samples = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 11;
    const int limit = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 150;
    // One case alone ("room-10000-1", "sync-1000-1-0"), to profile it.
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString program = QCoreApplication::applicationFilePath();
    const QTemporaryDir data;

    std::printf("platform %s, limit %d s per case\n",
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(default)"))), limit);
    QHash<QString, Figures> figures;
    // The refreshes take seconds: their four cases run in turn, in rounds, so that a machine that drifts from
    // one process to the next drifts for every case alike.
    QHash<QString, QList<Figures>> rooms;
    for (int round = 0; round < roomRounds; ++round) {
        for (const bool longDay : {false, true}) {
            for (const int people : {1000, 10000}) {
                const QString name = QStringLiteral("room-%1-%2").arg(people).arg(longDay);
                if (!only.isEmpty() && name != only)
                    continue;
                const QString folder = data.filePath(name + QLatin1Char('-') + QString::number(round));
                const QString secretsFile = leaveCase(folder, people, 0, longDay);
                rooms[name].append(runCase(program, folder,
                                           {QStringLiteral("--room"), QString::number(people),
                                            QString::number(samples), QStringLiteral("-"), secretsFile},
                                           limit));
            }
        }
    }
    for (const bool longDay : {false, true}) {
        const char *queue = longDay ? "10,000 accepted operations" : "an empty queue";
        for (const int people : {1000, 10000}) {
            const QString name = QStringLiteral("room-%1-%2").arg(people).arg(longDay);
            if (!rooms.contains(name))
                continue;
            const Figures room = medianOf(rooms.value(name));
            figures.insert(name, room);
            std::printf("live room, %d talent, %s: refresh with one remote check-in %s (median of %d, the "
                        "median of %d rounds), longest stall %.1f ms\n",
                        people, queue, qPrintable(shown(room, 1, " ms")), samples, roomRounds, room.stall);
        }
    }
    std::fflush(stdout);
    for (const bool longDay : {false, true}) {
        const char *queue = longDay ? "10,000 accepted operations" : "an empty queue";
        for (const int changes : {300, 1000}) {
            for (const bool page : {false, true}) {
                const QString name = QStringLiteral("sync-%1-%2-%3").arg(changes).arg(page).arg(longDay);
                if (!only.isEmpty() && name != only)
                    continue;
                const QString folder = data.filePath(name);
                const QString secretsFile = leaveCase(folder, syncDay, changes, longDay);
                const Figures sync =
                    runCase(program, folder,
                            {QStringLiteral("--sync"), QString::number(syncDay), QStringLiteral("1"),
                             page ? QStringLiteral("page") : QStringLiteral("today"), secretsFile},
                            limit);
                figures.insert(name, sync);
                std::printf("sync of %d queued check-ins, %d talent, %s, %s: %s (%.2f ms per change), "
                            "longest stall %.1f ms\n",
                            changes, syncDay, page ? "Sync & storage open" : "Today shown", queue,
                            qPrintable(shown(sync, 1000, " s")), sync.time / changes, sync.stall);
                std::fflush(stdout);
            }
        }
    }

    const auto at = [&figures](const QString &name) { return figures.value(name); };
    ratio("room_10k_vs_1k", at("room-10000-0"), at("room-1000-0"), 2);
    std::printf("room_stall_10k_ms %.1f (target at most 100)\n",
                std::max(at("room-10000-0").stall, at("room-10000-1").stall));
    ratio("sync_page_vs_today_300", at("sync-300-1-0"), at("sync-300-0-0"), 1.2);
    ratio("sync_page_vs_today_1000", at("sync-1000-1-0"), at("sync-1000-0-0"), 1.2);
    double syncStall = 0;
    for (const QString &name : QStringList{"sync-300-1-0", "sync-1000-1-0", "sync-300-1-1", "sync-1000-1-1"})
        syncStall = std::max(syncStall, at(name).stall);
    std::printf("sync_stall_page_ms %.1f%s (target at most 100)\n", syncStall,
                at("sync-1000-1-0").over || at("sync-1000-1-1").over ? " (until cases stopped at the limit)"
                                                                     : "");
    ratio("room_queue_vs_empty_10k", at("room-10000-1"), at("room-10000-0"), 1.2);
    ratio("sync_queue_vs_empty_page_1000", at("sync-1000-1-1"), at("sync-1000-1-0"), 1.2);
    ratio("sync_queue_vs_empty_today_1000", at("sync-1000-0-1"), at("sync-1000-0-0"), 1.2);
    return 0;
}
