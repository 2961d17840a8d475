#include "CheckInCode.h"
#include "Clock.h"
#include "DiskSpace.h"
#include "FakeAuditions.h"
#include "Instant.h"
#include "MediaFixtures.h"
#include "MediaPipeline.h"
#include "MediaProbe.h"
#include "PictureCamera.h"
#include "PreviewPictures.h"
#include "QmlPage.h"
#include "ShownCode.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "platform/Camera.h"
#include "shell/DudidirApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Generous: on a loaded machine a camera pipeline, a slate render or a sync may take a while. A quit in the
// middle of a take renders that take's slates at full size before it ends, which took more than two minutes
// under the sanitizers with every core busy. The function watchdog and the run's limit (tests/CMakeLists.txt)
// leave room for it.
constexpr int patience = 600'000;

const QString owner = QStringLiteral("u-day");
const QString email = QStringLiteral("casting@example.com");
const QString production = QStringLiteral("p-harbour");
const QString productionName = QStringLiteral("Harbour Lights");
const QString otherProduction = QStringLiteral("p-revue");
const QString date = QStringLiteral("2026-03-04");
const QString notes = QStringLiteral("Grounded, funny, lands the turn in scene two");
// The morning of the day, when the test's clock starts.
constexpr double morning = 1772614800; // 2026-03-04T09:00:00Z

// The day's talent: who checks in at the kiosk, who shows their code at the desk, who is checked in from the
// roster, and who does not come.
struct Talent {
    QString id;
    QString firstName;
    QString lastName;
    QString role;
};
const QList<Talent> talent{
    {QStringLiteral("a-kiosk"), QStringLiteral("Maya"), QStringLiteral("Okafor"), QStringLiteral("Nell")},
    {QStringLiteral("a-desk"), QStringLiteral("Jonah"), QStringLiteral("Reyes"), QStringLiteral("Tom")},
    {QStringLiteral("a-roster"), QStringLiteral("Priya"), QStringLiteral("Natarajan"),
     QStringLiteral("Nell")},
    {QStringLiteral("a-absent"), QStringLiteral("Theo"), QStringLiteral("Lindqvist"), QStringLiteral("Tom")},
};

// A clock that runs from the morning of the day and can be moved on, as hours pass in a real day.
class DayClock {
public:
    DayClock() {
        m_timer.start();
        Clock::set([this] { return morning + m_skipped + double(m_timer.nsecsElapsed()) / 1e9; });
    }
    ~DayClock() { Clock::reset(); }
    DayClock(const DayClock &) = delete;
    DayClock &operator=(const DayClock &) = delete;

    void skip(double seconds) { m_skipped += seconds; }

private:
    QElapsedTimer m_timer;
    double m_skipped = 0;
};

// Every item below `item` (popups included, as they live in the window's overlay).
void collect(QQuickItem *item, QList<QQuickItem *> &out) {
    if (!item)
        return;
    out.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, out);
}

QString describe(const FakeDudidirService::Request &request) {
    return QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
}

} // namespace

// One audition day, walked through the window as staff work it: sign-in with a second factor, the day
// prepared for offline work, check-ins at the kiosk, the desk and the roster while the service is out of
// reach, a take recorded with slates and evaluated, the report exported, everything synced once the service
// is back, and a quit in the middle of a take. Then what reached the service, what lies on disk and what a
// restart opens. Each step leaves a picture in screenshots/day/.
class TstAppDay : public QObject {
    Q_OBJECT

    std::unique_ptr<DayClock> m_clock;
    std::unique_ptr<StoreHarness> m_harness;
    std::unique_ptr<FakeAuditions> m_auditions;
    std::shared_ptr<PictureCamera> m_scanner;
    Camera *m_camera = nullptr;
    std::unique_ptr<DudidirApp> m_app;
    std::unique_ptr<QmlPage> m_page;
    QTemporaryDir m_files;
    QByteArray m_earlierTape;
    int m_shots = 0;
    // What the window's last session left in the vault.
    std::optional<Workspace> m_quitWith;

    DudidirStore &store() { return *m_harness->store; }
    FakeDudidirService &service() { return m_harness->service; }

    // --- the window ---

    QQuickItem *find(const QString &name) { return m_page->find(name); }

    bool shows(const QString &name) {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }

    QString text(const QString &name) {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("(no %1)").arg(name);
    }

    // Scrolls the page, as a person would, until the item lies inside what each view around it shows, and so
    // inside the window and clear of what stands beside the view (the status strip under the page).
    void reveal(QQuickItem *item) {
        const QRectF window(QPointF(0, 0), m_page->window()->size());
        for (QQuickItem *outer = item ? item->parentItem() : nullptr; outer; outer = outer->parentItem()) {
            if (!outer->inherits("QQuickFlickable"))
                continue;
            const QRectF shown = outer->mapRectToScene(outer->boundingRect()).intersected(window);
            if (shown.contains(item->mapRectToScene(item->boundingRect())))
                continue;
            auto *content = qvariant_cast<QQuickItem *>(outer->property("contentItem"));
            const double top = item->mapRectToItem(content, item->boundingRect()).top();
            const double most = std::max(0.0, outer->property("contentHeight").toDouble() - outer->height());
            outer->setProperty("contentY", std::clamp(top - 40, 0.0, most));
            m_page->settle();
        }
    }

    bool press(QQuickItem *item) {
        reveal(item);
        return m_page->click(item);
    }

    // Waits for the item to be shown and usable, then clicks it.
    bool click(const QString &name) {
        if (!QTest::qWaitFor(
                [&] {
                    QQuickItem *item = find(name);
                    return item && item->isVisible() && item->isEnabled();
                },
                patience)) {
            qWarning("%s is not there to click", qPrintable(name));
            return false;
        }
        return press(find(name));
    }

    // The item called `name` inside the one called `outer`.
    QQuickItem *within(const QString &outer, const QString &name) {
        QList<QQuickItem *> all;
        collect(find(outer), all);
        for (QQuickItem *item : std::as_const(all)) {
            if (item->objectName() == name)
                return item;
        }
        qWarning("No %s in %s", qPrintable(name), qPrintable(outer));
        return nullptr;
    }

    // The shown button (or menu entry, or list entry) whose text is `label`.
    QQuickItem *button(const QString &label) {
        QList<QQuickItem *> all;
        collect(m_page->window()->contentItem(), all);
        for (QQuickItem *item : std::as_const(all)) {
            if (item->inherits("QQuickAbstractButton") && item->isVisible() &&
                item->property("text").toString() == label)
                return item;
        }
        return nullptr;
    }

    bool clickButton(const QString &label) {
        if (!QTest::qWaitFor([&] { return button(label) != nullptr; }, patience)) {
            qWarning("No button %s", qPrintable(label));
            return false;
        }
        return m_page->click(button(label));
    }

    // Types into a field as a person does: focus, then keys.
    bool type(const QString &name, const QString &typed) {
        QQuickItem *field = find(name);
        if (!field || !field->isVisible())
            return false;
        field->forceActiveFocus();
        for (const QChar c : typed)
            QTest::keyClick(m_page->window(), c.toLatin1());
        m_page->settle();
        return true;
    }

    void shot(const QString &name) {
        QDir().mkpath(QmlPage::screenshotFolder() + QStringLiteral("/day"));
        m_page->shot(QStringLiteral("day/%1-%2").arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name));
    }

    // The preview has shown `seconds` of pictures, by the pictures' own times.
    bool pictures(double seconds) { return showsPictures(*m_camera->preview(), seconds, patience); }

    // --- the application ---

    // The store as main() makes it, but with the test's service, keyring, data folder and cameras; then the
    // application around it and its window.
    void open(bool restoreSaved) {
        DudidirStore::Dependencies dependencies;
        auto camera = std::make_unique<Camera>(MediaSources::Kind::test);
        m_camera = camera.get();
        dependencies.camera = std::move(camera);
        dependencies.scannerCamera = m_scanner;
        dependencies.freeSpace = [](const QString &) { return std::optional<qint64>(qint64(64) << 30); };
        m_harness->start(std::move(dependencies), restoreSaved);
        m_app = std::make_unique<DudidirApp>(store());
        m_page = std::make_unique<QmlPage>();
        m_page->loadWindow(QStringLiteral("Main"));
    }

    void close() {
        m_page.reset();
        m_app.reset();
        m_harness->store.reset();
        m_camera = nullptr;
    }

    // --- the service ---

    void serve() {
        FakeDudidirService &fake = service();
        fake.on("POST", "/api/auth/login",
                FakeDudidirService::json(200, QJsonObject{{"requiresTwoFactor", true},
                                                          {"userId", owner},
                                                          {"twoFactorChallenge", "ch-day"}}));
        fake.on("POST", "/api/auth/2fa/verify",
                FakeDudidirService::json(
                    200, QJsonObject{{"token", "token-day"}, {"refreshToken", "refresh-day"}}));
        fake.on("POST", "/api/auth/refresh",
                FakeDudidirService::json(
                    200, QJsonObject{{"token", "token-day"}, {"refreshToken", "refresh-day"}}));
        fake.on("GET", "/api/auth/me",
                FakeDudidirService::json(
                    200, QJsonObject{
                             {"id", owner}, {"email", email}, {"firstName", "Ada"}, {"lastName", "Quill"}}));
        const QJsonArray edit{"CAN_VIEW_DUDIDIR", "CAN_EDIT_DUDIDIR"};
        fake.on("GET", "/api/productions",
                FakeDudidirService::json(
                    200, QJsonArray{QJsonObject{{"id", production},
                                                {"name", productionName},
                                                {"permissions", edit},
                                                {"organization", QJsonObject{{"name", "Orvanel Stage"}}}},
                                    QJsonObject{{"id", otherProduction},
                                                {"name", "Autumn Revue"},
                                                {"permissions", edit},
                                                {"organization", QJsonObject{{"name", "Orvanel Stage"}}}}}));
        fake.on("GET", "/api/session-sheets/dates", [](const FakeDudidirService::Request &request) {
            QJsonArray dates;
            if (request.header("x-production-id") == production.toUtf8())
                dates.append(QJsonObject{{"date", date}, {"auditionCount", int(talent.size())}});
            return FakeDudidirService::json(200, QJsonObject{{"dates", dates}});
        });

        QJsonArray roster;
        int hour = 10;
        for (const Talent &one : talent) {
            roster.append(QJsonObject{
                {"id", one.id},
                {"status", "SCHEDULED"},
                {"role", one.role},
                {"location", "Studio B"},
                {"scheduledTime", QStringLiteral("2026-03-04T%1:00:00Z").arg(hour++)},
                {"talent", QJsonObject{{"firstName", one.firstName}, {"lastName", one.lastName}}}});
            m_auditions->add(one.id);
        }
        fake.on("GET", "/api/session-sheets/by-date/" + date,
                FakeDudidirService::json(200, QJsonObject{{"auditions", roster}}));
        // The kiosk's talent sent a self-tape earlier, which the day keeps offline; the desk's talent has
        // PDF sides.
        QJsonObject &first = m_auditions->audition(talent.at(0).id);
        first.insert("sides", "NELL: You kept the lamp lit all winter?");
        first.insert(
            "selfTapeSubmissions",
            QJsonArray{QJsonObject{{"id", "sub-earlier"},
                                   {"takeNumber", 1},
                                   {"duration", 2},
                                   {"submittedAt", "2026-02-20T09:00:00Z"},
                                   {"videos", QJsonArray{QJsonObject{{"id", "v-earlier"},
                                                                     {"url", "/api/files/earlier.mp4"}}}}}});
        fake.on("GET", "/api/files/earlier.mp4", FakeDudidirService::raw(200, m_earlierTape, "video/mp4"));
        m_auditions->audition(talent.at(1).id)
            .insert("selfTapeRequirements",
                    QJsonArray{QJsonObject{{"title", "Scene 2"}, {"sidesUrl", "/api/files/scene-2.pdf"}}});
        fake.on(
            "GET", "/api/files/scene-2.pdf",
            FakeDudidirService::raw(200, MediaFixtures::pdf("INT. LIGHTHOUSE - NIGHT"), "application/pdf"));

        // Live attendance: the auditions as the service holds them.
        fake.on("GET", "/api/session-sheets/attendance/" + date, [this](const FakeDudidirService::Request &) {
            QJsonArray rows;
            for (const Talent &one : talent) {
                const QJsonObject &audition = m_auditions->audition(one.id);
                rows.append(QJsonObject{{"id", one.id},
                                        {"status", audition.value("status")},
                                        {"checkinTime", audition.value("checkinTime")},
                                        {"checkoutTime", audition.value("checkoutTime")}});
            }
            return FakeDudidirService::json(200, QJsonObject{{"auditions", rows}});
        });
        fake.on("POST", "/api/auditions/" + talent.at(0).id + "/videos",
                FakeDudidirService::json(201, QJsonObject{{"data", QJsonObject{{"id", "sub-room-1"}}}}));
    }

private slots:
    void initTestCase() {
        // The window's own file dialogs are what this test reads; a desktop session's platform theme (GTK's,
        // the portal's) would show its own instead.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        MediaPipeline::initialize();
        // The machine running the tests may be short of disk; the day needs little.
        DiskSpace::setSource([](const QString &) { return std::optional<qint64>(qint64(64) << 30); });
        QVERIFY(m_files.isValid());
        MediaFixtures::Movie tape;
        tape.width = 320;
        tape.height = 240;
        tape.seconds = 2;
        tape.audioTracks = 1;
        MediaFixtures::write(m_files.filePath("earlier.mp4"), tape);
        m_earlierTape = StoreHarness::contentOf(m_files.filePath("earlier.mp4"));
        QVERIFY(!m_earlierTape.isEmpty());

        m_clock = std::make_unique<DayClock>();
        m_harness = std::make_unique<StoreHarness>();
        m_auditions = std::make_unique<FakeAuditions>(m_harness->service, owner);
        m_scanner =
            std::make_shared<PictureCamera>(shownCode(CheckInCode::desk(production, talent.at(1).id)));
        serve();
        QDir(QmlPage::screenshotFolder() + QStringLiteral("/day")).removeRecursively();
        open(true);
    }

    void cleanupTestCase() {
        close();
        m_auditions.reset();
        m_harness.reset();
        m_clock.reset();
        DiskSpace::setSource({});
    }

    // No workspace yet: the sign-in screen. E-mail and password, then the code of the second factor.
    void signIn() {
        QVERIFY(shows("emailButton"));
        QCOMPARE(text("title"), "Welcome back.");
        QVERIFY(click("emailButton"));
        QVERIFY(type("emailField", email));
        QVERIFY(type("passwordField", "harbour-lights"));
        QVERIFY(click("submitEmail"));
        QTRY_VERIFY_WITH_TIMEOUT(shows("codeField"), patience);
        QCOMPARE(text("title"), "Verify it’s you.");
        QVERIFY(type("codeField", "246810"));
        shot("second-factor");
        QVERIFY(click("submitCode"));

        QTRY_VERIFY_WITH_TIMEOUT(shows("signOut"), patience);
        QCOMPARE(store().workspace()->ownerId, owner);
        QCOMPARE(text("pageTitle"), "Your casting day");
        QCOMPARE(service().requests("POST", "/api/auth/login").size(), 1);
        QCOMPARE(service().requests("POST", "/api/auth/login").first().json().value("email").toString(),
                 email);
        QCOMPARE(service().requests("POST", "/api/auth/2fa/verify").first().json().value("code").toString(),
                 "246810");
        shot("signed-in");
    }

    // The production and the date chosen on the sessions page; the day saved for offline work.
    void prepareDay() {
        QVERIFY(click("page:Sessions"));
        QCOMPARE(text("pageTitle"), "Sessions");
        QVERIFY(click("productionPicker"));
        QVERIFY(clickButton(productionName));
        QTRY_COMPARE_WITH_TIMEOUT(store().productionId(), production, patience);
        QTRY_VERIFY_WITH_TIMEOUT(!store().busy(), patience);

        QVERIFY(click("sessionDate"));
        QVERIFY(click("day-" + date));
        QCOMPARE(store().date(), date);
        QCOMPARE(text("prepareChosen"), "Prepare for offline");
        QVERIFY(click("prepareChosen"));
        QTRY_VERIFY_WITH_TIMEOUT(text("notice").startsWith("Ready offline"), patience);
        QCOMPARE(text("notice"), "Ready offline · 4 talent, PDF sides, and 1 downloaded recording saved. "
                                 "Existing local work is preserved.");
        QCOMPARE(text("chosenDetail"), "4 talent · roster and sides available offline");
        QCOMPARE(text("prepareChosen"), "Open saved session");
        shot("ready-offline");
    }

    // The service goes out of reach; talent check in at the kiosk, at the desk and from the roster.
    void offlineCheckIns() {
        service().setAnswering(false);
        const qsizetype before = service().requests().size();

        // The self check-in, locked for the public: a name found and confirmed.
        QVERIFY(click("page:Self check-in"));
        QVERIFY(click("startKiosk"));
        QTRY_VERIFY_WITH_TIMEOUT(shows("staffUnlock"), patience);
        QVERIFY(!shows("signOut"));
        QVERIFY(type("nameSearch", "Maya Oka"));
        QVERIFY(click("result-" + talent.at(0).id));
        QVERIFY(click("confirmYes"));
        QTRY_COMPARE_WITH_TIMEOUT(text("confirmationText"), "You’re checked in, Maya.", patience);
        shot("kiosk-check-in");
        QVERIFY(click("staffUnlock"));
        QTRY_VERIFY_WITH_TIMEOUT(shows("signOut"), patience);
        QCOMPARE(text("pageTitle"), "Session room");

        // The desk: the talent's code held up to the camera.
        QVERIFY(click("scanCode"));
        QTRY_COMPARE_WITH_TIMEOUT(text("scanMessage"),
                                  "✓ Jonah is checked in · saved on this computer. Ready for the next code.",
                                  patience);
        shot("desk-scan");
        QVERIFY(click("scanDone"));

        // The roster row of someone who came to the desk without a code.
        QVERIFY(click("roomAction-" + talent.at(2).id));
        QTRY_VERIFY_WITH_TIMEOUT(store().workspace()->operations.size() == 3, patience);
        shot("roster-check-in");

        QStringList kinds;
        for (const Operation &operation : store().workspace()->operations)
            kinds.append(operation.kind + QLatin1Char(' ') + operation.auditionId);
        QCOMPARE(kinds, (QStringList{"checkIn a-kiosk", "checkIn a-desk", "checkIn a-roster"}));
        // Nothing but attempts to reach the service while it was away, and none of them a write.
        for (const FakeDudidirService::Request &request : service().requests().mid(before))
            QVERIFY2(request.method == "GET", qPrintable(describe(request)));
    }

    // The first talent called into the room, a take with slates recorded and the performance evaluated.
    void room() {
        QVERIFY(click("openTalent-" + talent.at(0).id));
        QCOMPARE(text("talentName"), "Maya Okafor");
        QVERIFY(clickButton("Call into room"));
        QTRY_COMPARE_WITH_TIMEOUT(store().workspace()->operations.size(), 4, patience);
        QVERIFY(click("recordTake"));
        QTRY_VERIFY_WITH_TIMEOUT(shows("recordTitle"), patience);

        if (!FOUND(find("slates"))->property("checked").toBool())
            QVERIFY(click("slates"));
        QVERIFY(store().includeRecordingSlates());
        const qsizetype takes = store().workspace()->takes.size();
        QVERIFY(click("primary")); // Enable camera & mic
        QTRY_VERIFY_WITH_TIMEOUT(m_camera->ready(), patience);
        // A take may not start while the call's operation is still being sent.
        QTRY_VERIFY_WITH_TIMEOUT(!store().syncing() && !store().busy(), patience);
        QVERIFY(click("primary")); // Start take
        QTRY_VERIFY_WITH_TIMEOUT(m_camera->recording(), patience);
        QVERIFY(pictures(3));
        shot("recording");
        QVERIFY(click("primary")); // Stop & save
        QTRY_VERIFY_WITH_TIMEOUT(!store().isRecording() && store().workspace()->takes.size() == takes + 1,
                                 patience);
        const Take take = store().workspace()->takes.last();
        QCOMPARE(take.auditionId, talent.at(0).id);
        QVERIFY(take.slate);
        QTRY_VERIFY_WITH_TIMEOUT(shows("lastTake"), patience);
        shot("take-saved");

        QVERIFY(click("backToSession"));
        QVERIFY(click("openTalent-" + talent.at(0).id));
        QVERIFY(click("star-4"));
        QVERIFY(type("notes", notes));
        QVERIFY(click("strength-Great delivery"));
        QVERIFY(click("strength-Natural timing"));
        QVERIFY(click("saveEvaluation"));
        QTRY_COMPARE_WITH_TIMEOUT(store().workspace()->evaluations.size(), 1, patience);
        const Evaluation evaluation = store().workspace()->evaluations.first();
        QCOMPARE(evaluation.rating, 4);
        QCOMPARE(evaluation.notes, notes);
        QCOMPARE(evaluation.strengths, (QStringList{"Great delivery", "Natural timing"}));
        shot("evaluated");
    }

    // The two takes of the first talent (the self-tape saved with the day and the one from the room) chosen
    // on the recordings page, played side by side, and the room's take saved as a copy through the dialog.
    void reviewTakes() {
        RecordList<Take> takes;
        for (const Take &take : store().workspace()->takes) {
            if (take.auditionId == talent.at(0).id)
                takes.append(take);
        }
        QCOMPARE(takes.size(), 2);
        const Take &earlier = takes.at(0);
        const Take &room = takes.at(1);
        QVERIFY(earlier.downloadReference && !room.downloadReference);

        QVERIFY(click("page:Recordings"));
        QCOMPARE(text("status-" + earlier.id), "Downloaded · available offline");
        QCOMPARE(text("status-" + room.id), "Saved on this computer");
        QVERIFY(click("compare-" + earlier.id));
        QVERIFY(click("compare-" + room.id));
        QCOMPARE(store().comparison(), (QSet<QString>{earlier.id, room.id}));
        shot("recordings");

        QVERIFY(click("openComparison"));
        QCOMPARE(text("pageTitle"), "Compare");
        QObject *left = m_page->window()->findChild<QObject *>("leftPlayback");
        QObject *right = m_page->window()->findChild<QObject *>("rightPlayback");
        QVERIFY(left && right);
        QTRY_VERIFY_WITH_TIMEOUT(left->property("ready").toBool() && right->property("ready").toBool(),
                                 patience);
        QCOMPARE(std::round(left->property("duration").toDouble()), std::round(earlier.duration));
        QVERIFY(std::abs(right->property("duration").toDouble() - room.duration) < 0.5);
        QVERIFY(click("playBoth"));
        QTRY_VERIFY_WITH_TIMEOUT(left->property("position").toDouble() > 0.5 &&
                                     right->property("position").toDouble() > 0.5,
                                 patience);
        shot("compare");
        QVERIFY(click("pauseBoth"));
        QTRY_VERIFY_WITH_TIMEOUT(!left->property("playing").toBool() && !right->property("playing").toBool(),
                                 patience);

        // A copy of the room's take, from its own player in the right column. Without a movies or documents
        // folder the dialog starts at home, here the test's own folder.
        const QByteArray home = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([home] { qputenv("HOME", home); });
        qputenv("HOME", QFile::encodeName(m_files.path()));
        QVERIFY(press(within("rightPlayer", "saveCopy")));
        QObject *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_page->window()->findChild<QObject *>("movieDialog")) &&
                                     dialog->property("opened").toBool(),
                                 patience);
        QCOMPARE(dialog->property("selectedFile").toUrl().fileName(), room.fileName);
        QObject *fallback = m_page->window()->findChild<QObject *>("fallbackFileDialog");
        QVERIFY(fallback);
        QCOMPARE(fallback->property("chooser").value<QObject *>()->property("folder").toString(),
                 m_files.path());
        QVERIFY(shows("crumb:Home"));
        QCOMPARE(text("fileName"), room.fileName);
        // The proposed name typed again into the dialog's name field, and saved with its button.
        const QString copy = m_files.filePath(room.fileName);
        FOUND(find("fileName"))->setProperty("text", QString());
        QVERIFY(type("fileName", room.fileName));
        shot("save-copy-dialog");
        QVERIFY(click("fileDialogAccept"));
        QTRY_COMPARE_WITH_TIMEOUT(text("notice"), "Recording copy saved to " + room.fileName, patience);
        const MediaInfo saved = MediaProbe::inspect(copy);
        QCOMPARE(saved.videos.size(), 1);
        QVERIFY(std::abs(saved.duration - room.duration) < 0.5);
        shot("copy-saved");
    }

    // The day's report saved as CSV through the save dialog: the suggested name in a folder of the test's
    // own.
    void review() {
        QVERIFY(click("page:Reports"));
        QObject *dialog = m_page->window()->findChild<QObject *>("reportDialog");
        QVERIFY(dialog);
        const QString name = dialog->property("selectedFile").toUrl().fileName();
        QCOMPARE(name, "Voridez-" + date + ".csv");
        const QString path = m_files.filePath(name);
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(m_files.path()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(path));
        QVERIFY(click("exportReport"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), patience);
        shot("report-dialog");
        QVERIFY(click("fileDialogAccept"));
        QTRY_COMPARE_WITH_TIMEOUT(text("notice"), "Report exported", patience);
        const QByteArray csv = StoreHarness::contentOf(path);
        QVERIFY(csv.contains("Maya Okafor"));
        QVERIFY(csv.contains("Theo Lindqvist"));
        shot("report-exported");
    }

    // The service is back: everything waiting is synced from the sync page.
    void sync() {
        // Hours later: whatever waited was done long before it reaches the service.
        m_clock->skip(3600);
        QVERIFY(click("page:Sync & storage"));
        // Paused while the service comes back, so that this page's button sends the work, not the room's
        // background pass.
        QVERIFY(click("pauseSync"));
        QVERIFY(store().pauseSync());
        service().setAnswering(true);
        QVERIFY(click("pauseSync"));
        // The evaluation waits for the take recorded before it, which goes last in a pass: a second pass
        // sends it. (Should the room's own pass have come first, it sent the check-ins and one more is
        // needed.)
        for (int pass = 0; pass < 3 && store().pendingCount() > 0; ++pass) {
            QVERIFY(click("syncNow"));
            QTRY_VERIFY_WITH_TIMEOUT(!store().syncing(), patience);
        }
        QCOMPARE(store().pendingCount(), 0);
        QCOMPARE(store().error(), std::nullopt);
        for (const Operation &operation : store().workspace()->operations) {
            QCOMPARE(operation.state, Delivery::accepted);
            QCOMPARE(text("operationMessage-" + operation.id), "Accepted by ORV");
        }
        shot("synced");
    }

    // A quit in the middle of a take waits for the take to be saved.
    void quitWhileRecording() {
        QVERIFY(click("page:Session room"));
        QVERIFY(click("openTalent-" + talent.at(0).id));
        QVERIFY(click("recordTake"));
        const qsizetype takes = store().workspace()->takes.size();
        if (!m_camera->ready()) {
            QVERIFY(click("primary"));
            QTRY_VERIFY_WITH_TIMEOUT(m_camera->ready(), patience);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!store().syncing() && !store().busy(), patience);
        QVERIFY(click("primary"));
        QTRY_VERIFY_WITH_TIMEOUT(m_camera->recording(), patience);
        QVERIFY(pictures(1));
        shot("recording-at-quit");

        QSignalSpy terminating(m_app.get(), &DudidirApp::terminating);
        QVERIFY(clickButton("&File"));
        QVERIFY(clickButton("Quit"));
        QVERIFY(m_app->quitPending());
        QVERIFY(terminating.wait(patience));
        QCOMPARE(store().workspace()->takes.size(), takes + 1);
        const Take kept = store().workspace()->takes.last();
        QCOMPARE(kept.auditionId, talent.at(0).id);
        QVERIFY(kept.duration >= 1);
        QVERIFY(StoreHarness::savedAsPublished(store()));
        const Operation &queued = store().workspace()->operations.last();
        QCOMPARE(queued.kind, "take");
        QCOMPARE(queued.entityId, kept.id);
        m_quitWith = store().workspace();
        close();
    }

    // What reached the service: the sign-in, then the day's work in the order the sync rules give it.
    void serviceReceived() {
        QList<FakeDudidirService::Request> writes;
        for (const FakeDudidirService::Request &request : service().requests()) {
            if (request.method != "GET")
                writes.append(request);
        }
        QStringList paths;
        for (const FakeDudidirService::Request &request : writes)
            paths.append(describe(request));

        QCOMPARE(paths, (QStringList{
                            "POST /api/auth/login",
                            "POST /api/auth/2fa/verify",
                            "POST /api/session-sheets/staff-checkin/a-kiosk",
                            "POST /api/session-sheets/staff-checkin/a-desk",
                            "POST /api/session-sheets/staff-checkin/a-roster",
                            "POST /api/session-sheets/start/a-kiosk",
                            "POST /api/auditions/a-kiosk/videos",
                            "POST /api/auditions/a-kiosk/feedback",
                        }));

        QVERIFY(m_quitWith);
        const RecordList<Operation> &operations = m_quitWith->operations;
        const auto createdAt = [&](int index) { return formatInstant(operations.at(index).createdAt); };
        QCOMPARE(writes.at(0).json().value("email").toString(), email);
        QCOMPARE(writes.at(0).json().value("password").toString(), "harbour-lights");
        QCOMPARE(writes.at(1).json(), (QJsonObject{{"userId", owner},
                                                   {"twoFactorChallenge", "ch-day"},
                                                   {"code", "246810"},
                                                   {"client", "mobile"}}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(writes.at(2 + i).json(),
                     (QJsonObject{
                         {"offlineSync", true}, {"checkinTime", createdAt(i)}, {"sendConfirmation", false}}));
        QCOMPARE(writes.at(5).json(), (QJsonObject{{"offlineSync", true}, {"startedAt", createdAt(3)}}));
        QCOMPARE(writes.at(7).json(),
                 (QJsonObject{{"rating", 4},
                              {"notes", notes},
                              {"category", "PERFORMANCE"},
                              {"strengths", QJsonArray{"Great delivery", "Natural timing"}},
                              {"weaknesses", QJsonArray{}}}));
        for (int i = 2; i < writes.size(); ++i) {
            QCOMPARE(writes.at(i).header("x-production-id"), production.toUtf8());
            QCOMPARE(writes.at(i).header("authorization"), QByteArray("Bearer token-day"));
        }

        // The upload: the form's fields and the recorded movie, slates and all.
        const FakeDudidirService::Request &upload = writes.at(6);
        QVERIFY(upload.header("content-type").startsWith("multipart/form-data; boundary="));
        const Take &take = m_quitWith->takes.at(1);
        QVERIFY(upload.body.contains("name=\"takeNumber\"\r\n\r\n" + QByteArray::number(take.number)));
        QVERIFY(upload.body.contains("name=\"source\"\r\n\r\nIN_PERSON"));
        QVERIFY(upload.body.contains("filename=\"" + take.fileName.toUtf8() + "\""));
        const qsizetype start = upload.body.indexOf("\r\n\r\n", upload.body.indexOf("filename=")) + 4;
        const QByteArray boundary = "\r\n--" + upload.header("content-type").split('=').last();
        const qsizetype end = upload.body.indexOf(boundary, start);
        QVERIFY(start > 4 && end > start);
        QFile movie(m_files.filePath("uploaded.mov"));
        QVERIFY(movie.open(QIODevice::WriteOnly));
        movie.write(upload.body.mid(start, end - start));
        movie.close();
        const MediaInfo uploaded = MediaProbe::inspect(movie.fileName());
        QCOMPARE(uploaded.videos.size(), 1);
        QVERIFY2(std::abs(uploaded.duration - take.duration) < 0.5,
                 qPrintable(QStringLiteral("%1 against %2").arg(uploaded.duration).arg(take.duration)));
    }

    // Nothing of the day lies on disk in plain form: names, notes, movies and documents are all sealed.
    void vaultSealed() {
        // Four bytes turn up by chance in megabytes of sealed text now and then: a movie is known by its file
        // type box (a 32-bit size below 256, then "ftyp"), a document by its version line.
        const QList<QByteArray> plain{"Okafor",       "Natarajan",   notes.toUtf8(), productionName.toUtf8(),
                                      email.toUtf8(), "refresh-day", "%PDF-1.",      "INT. LIGHTHOUSE"};
        const auto holdsMovie = [](const QByteArray &bytes) {
            for (qsizetype at = bytes.indexOf("ftyp", 4); at >= 0; at = bytes.indexOf("ftyp", at + 1)) {
                if (bytes.mid(at - 4, 3) == QByteArray(3, '\0'))
                    return true;
            }
            return false;
        };
        QDirIterator files(m_harness->dataHome.path(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        int count = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QByteArray bytes = file.readAll();
            for (const QByteArray &word : plain)
                QVERIFY2(!bytes.contains(word), qPrintable(path + QStringLiteral(" holds ") + word));
            QVERIFY2(!holdsMovie(bytes), qPrintable(path + QStringLiteral(" holds a movie")));
            ++count;
        }
        // The workspace, three movies, one document and their stills at least.
        QVERIFY2(count >= 5, qPrintable(QString::number(count)));
    }

    // Started again, the application opens the same workspace where the day left off.
    void restart() {
        open(true);
        QTRY_VERIFY_WITH_TIMEOUT(shows("signOut"), patience);
        QVERIFY(store().workspace());
        Workspace reopened = *store().workspace();
        reopened.lastOpenedAt = m_quitWith->lastOpenedAt;
        QCOMPARE(reopened, *m_quitWith);
        // It opens on its first production, as every start does; the day's production is one choice away,
        // with its day still saved for offline work and the last take still waiting for the service.
        QVERIFY(click("page:Sessions"));
        QVERIFY(click("productionPicker"));
        QVERIFY(clickButton(productionName));
        QTRY_COMPARE_WITH_TIMEOUT(store().productionId(), production, patience);
        QCOMPARE(store().date(), date);
        QCOMPARE(text("prepareChosen"), "Open saved session");
        QCOMPARE(text("chosenDetail"), "4 talent · roster and sides available offline");
        QVERIFY(click("page:Sync & storage"));
        QCOMPARE(store().pendingCount(), 1);
        shot("restarted");
    }
};

QTEST_MAIN(TstAppDay)
#include "tst_app_day.moc"
