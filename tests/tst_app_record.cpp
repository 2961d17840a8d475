/*
 * Checks the recording page at two levels. The first tests build plain camera and store states,
 * pass them to RecordViewLogic::decide and compare the texts, symbols and enabled flags it
 * returns, mostly from tables of rows. The later ones load the real page over a signed-in store
 * and a camera fed by test sources, press its buttons and Space, and follow a take from the
 * camera's movie through the saved workspace to playback. RecordScene holds what those live tests
 * share and takes them through enabling, recording and saving in the order these need.
 */
#include "Clock.h"
#include "MediaFixtures.h"
#include "MediaPipeline.h"
#include "MediaProbe.h"
#include "PreviewPictures.h"
#include "QmlPage.h"
#include "RecordingSlates.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "TestSupport.h"
#include "VideoFrames.h"
#include "WorkspaceFixture.h"
#include "platform/Camera.h"
#include "shell/DudidirAppDelegate.h"
#include "views/RecordViewLogic.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Upper limit in milliseconds, two minutes, for one wait. The waits end as soon as their condition
// holds, so only a failing test uses it up.
constexpr int patience = 120000;

using Page = RecordViewLogic::Page;
using CameraState = RecordViewLogic::CameraState;
using StoreState = RecordViewLogic::StoreState;

// Shares its id with the takes built below, so that they belong to this production.
Production production(bool canEdit = true) {
    return Production(WorkspaceFixture::production, QStringLiteral("Harbour"), QStringLiteral("Org"),
                      canEdit);
}

// The id is what a take's audition id must equal for the take to count as this person's.
Person person() {
    return Person(QStringLiteral("a-room"), QStringLiteral("Ada"), QStringLiteral("Okafor"),
                  QStringLiteral("Lead"));
}

// The default of 65 seconds is what lastTake() later expects to read as 01:05. The id also serves
// as the file's base name, so takes with different ids have different files.
Take take(const QString &id, const QString &audition, int number, double duration = 65) {
    return Take(id, WorkspaceFixture::production, audition, QStringLiteral("Ada Okafor"),
                QStringLiteral("Lead"), number, duration, id + QStringLiteral(".mov"), id);
}

// An idle store: recording, busy and rehearsal keep their defaults, and a test changes just the
// fields its row is about.
StoreState storeWith(const RecordList<Take> &takes = {}) {
    StoreState store;
    store.production = production();
    store.person = person();
    store.takes = takes;
    return store;
}

// The camera's states, by name.
CameraState camera(const QString &state) {
    CameraState camera;
    // Every name but these two counts as ready, so a recording or stopping camera is ready as
    // well. A misspelt name would also read as ready.
    camera.ready = state != QLatin1String("off") && state != QLatin1String("enabling");
    camera.enabling = state == QLatin1String("enabling");
    // A stopping camera is still recording; code that tells the two apart has to look at stopping
    // first.
    camera.recording = state == QLatin1String("recording") || state == QLatin1String("stopping");
    camera.stopping = state == QLatin1String("stopping");
    return camera;
}

// A clock that runs from the fixture's morning on, so that the fixture's workspace stays open while takes
// are recorded and timed.
class RunningClock {
public:
    // The timer has to run before the clock is set, because the clock's function reads it. That
    // function adds the elapsed seconds to the fixture's time: 1.5 s after construction it reads
    // now + 1.5. It holds this object's address, which is why copying is ruled out and the
    // destructor resets the clock.
    RunningClock() {
        m_timer.start();
        Clock::set([this] { return WorkspaceFixture::now + double(m_timer.nsecsElapsed()) / 1e9; });
    }
    ~RunningClock() { Clock::reset(); }
    RunningClock(const RunningClock &) = delete;
    RunningClock &operator=(const RunningClock &) = delete;

private:
    QElapsedTimer m_timer;
};

// A signed-in store with the camera of test sources, on the fixture's day, and the recording page.
struct RecordScene {
    // The order of these members matters. The clock comes first, so that it is set before the
    // harness exists and reset after the harness is gone; the page comes after the harness, so
    // that it is destroyed while the harness still stands.
    RunningClock clock;
    StoreHarness harness;
    // The store and camera pointers own nothing. The camera belongs to the dependencies handed to
    // the store.
    DudidirStore *store = nullptr;
    Camera *camera = nullptr;
    QmlPage page;
    QQuickItem *view = nullptr;

    explicit RecordScene(const QString &person) {
        // The workspace is saved before the store starts, so that the store finds a signed-in one
        // to open.
        harness.saveSignedIn(WorkspaceFixture::workspace());
        DudidirStore::Dependencies dependencies;
        // The plain pointer is taken before ownership moves into the dependencies; afterwards
        // owned is empty.
        auto owned = std::make_unique<Camera>(MediaSources::Kind::test);
        camera = owned.get();
        dependencies.camera = std::move(owned);
        store = &harness.start(std::move(dependencies));
        store->setProductionId(WorkspaceFixture::production);
        store->setDate(WorkspaceFixture::date);
        // An empty name stands for no selected person, which the store expresses as nullopt and
        // not as an empty id.
        store->setSelectedPersonId(person.isEmpty() ? std::nullopt : std::optional(person));
        // Slates are switched on where a test wants them.
        store->setIncludeRecordingSlates(false);
        // Production, date, person and screen are all set before the page is loaded, so its first
        // state is already the one under test.
        store->setScreen(Screen::record);
        view = page.load(QStringLiteral("RecordView"),
                         {{QStringLiteral("camera"), QVariant::fromValue<QObject *>(store->qmlCamera())}});
        // The moment a take's recording ends, its movie is whole and not yet handed to the store.
        QObject::connect(camera, &Camera::recordingChanged, camera, [this] {
            // The signal also comes when recording starts, and the first condition skips that. The
            // movie is measured here because the store removes the plain file once it has saved
            // the take.
            if (!camera->recording() && camera->active())
                recorded.append(
                    MediaFixtures::probe(camera->active()->second).value_or(MediaInfo()).duration);
        });
    }

    // The length of each take's movie as the camera finished it, before the store composed or sealed
    // anything; 0 for one that could not be read. On a busy machine a take's recording starts a moment after
    // the button was pressed, so it is shorter than the pictures shown meanwhile, never longer.
    QList<double> recorded;

    // A missing item reads as "(none)", so a comparison that fails tells an absent item from one
    // with an empty text.
    QString text(const QString &name) const {
        QQuickItem *item = page.find(name);
        return item ? item->property("text").toString() : QStringLiteral("(none)");
    }
    // False both for a hidden item and for one the page does not have, so a negated check accepts
    // either. Where absence itself matters, a test calls page.find directly.
    bool shown(const QString &name) const {
        QQuickItem *item = page.find(name);
        return item && item->isVisible();
    }
    // A missing item counts as disabled too, with the same effect on negated checks.
    bool enabled(const QString &name) const {
        QQuickItem *item = page.find(name);
        return item && item->isEnabled();
    }
    // Settles after the key, so that callers can read the page's new texts at once.
    void space() {
        QTest::keyClick(page.window(), Qt::Key_Space);
        page.settle();
    }

    // Waits until the preview has shown `seconds` of pictures, by the pictures' own times.
    bool pictures(double seconds) { return showsPictures(*camera->preview(), seconds, patience); }
    // The same for a take being recorded, counted once it has joined the running capture: on a busy machine
    // that may be well after the take was started; its movie file appears when it joins.
    bool records(double seconds) {
        // The first wait ends when the take has a path and a file exists there. The pictures are
        // counted from then on, so time spent joining the capture is not taken for recorded time.
        return QTest::qWaitFor(
                   [&] { return camera->active() && QFileInfo::exists(camera->active()->second); },
                   patience) &&
               pictures(seconds);
    }

    // Enables the camera with the primary button and records a take of about `seconds`, started and stopped
    // with Space; returns once the store has saved it.
    std::optional<Take> record(double seconds) {
        // Taken before anything is recorded, to tell a newly saved take from those the workspace
        // already had.
        const qsizetype before = store->workspace()->takes.size();
        // A second take in the same scene skips this block, because the camera stays ready after
        // the first.
        if (!camera->ready()) {
            if (!page.click(page.find(QStringLiteral("primary"))))
                return std::nullopt;
            // Enabling finishes some time after the click. Space must not be pressed earlier,
            // since the primary button would not yet offer to start a take.
            if (!QTest::qWaitFor([&] { return camera->ready(); }, patience))
                return std::nullopt;
            page.settle();
        }
        space();
        // The camera must report the recording straight after the key; only the pictures are
        // waited for.
        if (!camera->recording() || !records(seconds))
            return std::nullopt;
        space();
        // Waits for the store and not for the camera: the store keeps its flag up while it saves
        // the take, after the camera has already stopped.
        if (!QTest::qWaitFor([&] { return !store->isRecording(); }, patience))
            return std::nullopt;
        page.settle();
        // Exactly one more take is accepted. If saving failed the count would be unchanged, and
        // last() would return an older take.
        if (store->workspace()->takes.size() != before + 1)
            return std::nullopt;
        return store->workspace()->takes.last();
    }
};

// Both ends are included. The warning prints the numbers, which a failing QVERIFY around this call
// would leave out. NaN fails, as neither comparison holds for it.
bool closeTo(double value, double low, double high) {
    if (value >= low && value <= high)
        return true;
    qWarning("%f is not between %f and %f", value, low, high);
    return false;
}

} // namespace

// Qt Test runs the slots in the order they are declared and calls a test once for each row of the
// slot with the same name and _data. Each test builds its own store, so none relies on an earlier
// one.
class RecordTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the media pipeline is ready before any
    // camera is made or movie probed.
    void initTestCase() { MediaPipeline::initialize(); }

    void primaryButton_data() {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<bool>("storeRecording");
        QTest::addColumn<bool>("hasTake");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("action");
        // Titles and symbols are plain literals that the stream turns into QString. Actions travel
        // as int to match their column.
        QTest::newRow("off") << "off" << false << false << "Enable camera & mic"
                             << "video" << true << int(RecordViewLogic::Enable);
        QTest::newRow("enabling") << "enabling" << false << false << "Opening camera…"
                                  << "video" << false << int(RecordViewLogic::Enable);
        QTest::newRow("ready, first take") << "ready" << false << false << "Start take"
                                           << "record.circle" << true << int(RecordViewLogic::Start);
        QTest::newRow("ready, after a take") << "ready" << false << true << "Record next take"
                                             << "record.circle" << true << int(RecordViewLogic::Start);
        QTest::newRow("recording") << "recording" << true << true << "Stop & save"
                                   << "stop.fill" << true << int(RecordViewLogic::Stop);
        QTest::newRow("stopping") << "stopping" << true << true << "Finishing recording…"
                                  << "stop.fill" << false << int(RecordViewLogic::Stop);
        // The moment between the camera's stop and the end of saving: the camera is ready again,
        // yet the store still records. The button keeps the start symbol and action but cannot be
        // pressed.
        QTest::newRow("saving") << "ready" << true << true << "Saving take…"
                                << "record.circle" << false << int(RecordViewLogic::Start);
        // The store's flag decides the title and disables the button, while symbol and action
        // still follow the camera, which is off here.
        QTest::newRow("an import being saved, camera off")
            << "off" << true << false << "Saving take…"
            << "video" << false << int(RecordViewLogic::Enable);
    }

    void primaryButton() {
        QFETCH(QString, camera);
        QFETCH(bool, storeRecording);
        QFETCH(bool, hasTake);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(bool, enabled);
        QFETCH(int, action);
        // The take carries the same audition id as person(), so it counts as this person's and
        // turns "Start take" into "Record next take".
        StoreState store =
            storeWith(hasTake ? RecordList<Take>{take("t-1", "a-room", 1)} : RecordList<Take>{});
        store.recording = storeRecording;
        // The fetched variable hides the function of the same name, so the call needs the leading
        // colons.
        const Page page = RecordViewLogic::decide(::camera(camera), store);
        QCOMPARE(page.primaryTitle, title);
        QCOMPARE(page.primarySymbol, symbol);
        QCOMPARE(page.primaryEnabled, enabled);
        QCOMPARE(int(page.primaryAction), action);
    }

    // Whether the primary button can be pressed, by right to edit, busy store and chosen
    // production. Starting needs all three in order; stopping a running take needs none of them
    // changed back.
    void whoMayRecord_data() {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("hasProduction");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("editable") << "ready" << true << false << true << true;
        QTest::newRow("view only: no take") << "ready" << false << false << true << false;
        QTest::newRow("view only: no camera either") << "off" << false << false << true << false;
        QTest::newRow("busy store") << "ready" << true << true << true << false;
        QTest::newRow("no production") << "off" << true << false << false << false;
        // If losing the right to edit disabled the button here, the running take could not be
        // stopped with it.
        QTest::newRow("view only while recording: stop stays")
            << "recording" << false << false << true << true;
        QTest::newRow("busy while recording: stop stays") << "recording" << true << true << true << true;
    }

    void whoMayRecord() {
        QFETCH(QString, camera);
        QFETCH(bool, canEdit);
        QFETCH(bool, busy);
        QFETCH(bool, hasProduction);
        QFETCH(bool, enabled);
        StoreState store = storeWith();
        store.production = hasProduction ? std::optional(production(canEdit)) : std::nullopt;
        store.busy = busy;
        // Kept in step with the camera. Otherwise a recording row would describe a camera
        // recording without its store, and not a take in progress.
        store.recording = camera == QLatin1String("recording");
        const Page page = RecordViewLogic::decide(::camera(camera), store);
        QCOMPARE(page.primaryEnabled, enabled);
        // Import follows production, right and busy flag. Both recording rows expect it off, one
        // for the missing right and the other for the busy store.
        QCOMPARE(page.importEnabled, hasProduction && canEdit && !busy);
    }

    void pageTexts_data() {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<bool>("storeRecording");
        QTest::addColumn<bool>("rehearsal");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("statusTitle");
        QTest::addColumn<QString>("statusDetail");
        QTest::addColumn<QString>("badge");
        // One column for three controls, back, slates and more, which are expected to be switched
        // on and off together.
        QTest::addColumn<bool>("waysOff");
        const QString offline = QStringLiteral("You can record offline and sync when you reconnect.");
        QTest::newRow("ready") << "ready" << false << false << "internaldrive"
                               << "Saved on this computer" << offline << "" << true;
        // A rehearsal changes just the detail line of the idle page; mark and title stay as in the
        // row before.
        QTest::newRow("rehearsal") << "off" << false << true << "internaldrive"
                                   << "Saved on this computer"
                                   << "Rehearsal takes stay on this computer."
                                   << "" << true;
        QTest::newRow("recording") << "recording" << true << false << "record.circle.fill"
                                   << "Recording locally"
                                   << "Stop and save before returning to the session."
                                   << "Recording" << false;
        // Rehearsal is set here and in the next row to show that the texts of a take in progress
        // go before the rehearsal text.
        QTest::newRow("stopping") << "stopping" << true << true << "progress"
                                  << "Recording locally"
                                  << "Stop and save before returning to the session."
                                  << "Finishing" << false;
        // The badge is empty although the store still records: it belongs to the camera's
        // recording, which has ended.
        QTest::newRow("saving") << "ready" << true << true << "progress"
                                << "Saving your take"
                                << "Finishing and protecting the recording. Keep Voridez open."
                                << "" << false;
    }

    void pageTexts() {
        QFETCH(QString, camera);
        QFETCH(bool, storeRecording);
        QFETCH(bool, rehearsal);
        QFETCH(QString, mark);
        QFETCH(QString, statusTitle);
        QFETCH(QString, statusDetail);
        QFETCH(QString, badge);
        QFETCH(bool, waysOff);
        // With a take present in every row, the card's visibility below can depend only on the
        // store's recording.
        StoreState store = storeWith({take("t-1", "a-room", 1)});
        store.recording = storeRecording;
        store.rehearsal = rehearsal;
        const Page page = RecordViewLogic::decide(::camera(camera), store);
        QCOMPARE(page.statusMark, mark);
        QCOMPARE(page.statusTitle, statusTitle);
        QCOMPARE(page.statusDetail, statusDetail);
        QCOMPARE(page.badge, badge);
        QCOMPARE(page.backEnabled, waysOff);
        QCOMPARE(page.slatesEnabled, waysOff);
        QCOMPARE(page.moreEnabled, waysOff);
        // The last take's card stays hidden while a take is recorded or saved.
        QCOMPARE(page.showsLastTake, !storeRecording);
    }

    void lastTake_data() {
        QTest::addColumn<RecordList<Take>>("takes");
        QTest::addColumn<QString>("last");
        QTest::newRow("no takes") << RecordList<Take>{} << "";
        QTest::newRow("only other people's") << RecordList<Take>{take("t-1", "a-other", 3)} << "";
        // Number decides, not place in the list: t-3 stands before t-2 and still wins. t-9 has a
        // greater number but belongs to someone else.
        QTest::newRow("the greatest number")
            << RecordList<Take>{take("t-1", "a-room", 1), take("t-3", "a-room", 3), take("t-2", "a-room", 2),
                                take("t-9", "a-other", 9)}
            << "t-3";
        // Both have number 2, and the one earlier in the list is chosen. A search that let later
        // equals replace the best so far would return t-b.
        QTest::newRow("the first of equals")
            << RecordList<Take>{take("t-a", "a-room", 2), take("t-b", "a-room", 2), take("t-1", "a-room", 1)}
            << "t-a";
    }

    void lastTake() {
        QFETCH(RecordList<Take>, takes);
        QFETCH(QString, last);
        // When no take is found, a default Take stands in, whose id compares equal to the empty
        // string in the row.
        QCOMPARE(RecordViewLogic::lastTake(takes, person()).value_or(Take()).id, last);
        // Without a person there is no last take, whatever the list holds.
        QVERIFY(!RecordViewLogic::lastTake(takes, std::nullopt));
        const Page page = RecordViewLogic::decide(camera("ready"), storeWith(takes));
        QCOMPARE(page.lastTakeId, last);
        if (!last.isEmpty()) {
            const auto found =
                std::find_if(takes.cbegin(), takes.cend(), [&](const Take &t) { return t.id == last; });
            QCOMPARE(page.lastTakeTitle, QStringLiteral("Take %1 saved on this computer").arg(found->number));
            // The takes last 65 seconds, one minute and five seconds, hence 01:05.
            QCOMPARE(page.lastTakeDetail, QStringLiteral("01:05 · Available offline"));
        }
    }

    // One store is changed step by step, so each group of checks builds on the changes made before
    // it.
    void headerAndCaptions() {
        StoreState store = storeWith();
        Page page = RecordViewLogic::decide(camera("off"), store);
        QCOMPARE(page.title, QStringLiteral("Ada Okafor"));
        QCOMPARE(page.detail, QStringLiteral("Lead · Harbour"));
        QCOMPARE(page.slateCaption, QStringLiteral("2 seconds each · ORV logo and production details"));
        QCOMPARE(page.previewTitle, QStringLiteral("Ready when you are"));
        // Without a role the detail must lose the separator too and not begin with a dot.
        store.person->role.clear();
        // These bytes are no picture. The caption changes because a logo is present, without its
        // being decoded.
        store.production->organizationLogo = QByteArray("logo");
        page = RecordViewLogic::decide(camera("enabling"), store);
        QCOMPARE(page.detail, QStringLiteral("Harbour"));
        QCOMPARE(page.slateCaption,
                 QStringLiteral("2 seconds each · organization logo saved for offline use"));
        QCOMPARE(page.previewTitle, QStringLiteral("Opening your camera…"));
        QVERIFY(!page.reviewEnabled);
        // The production stays, so the general title comes from the missing person alone.
        store.person.reset();
        page = RecordViewLogic::decide(camera("off"), store);
        QCOMPARE(page.title, QStringLiteral("Record a take"));
        QCOMPARE(RecordViewLogic::sidesText(QString()), QStringLiteral("No sides are saved for this role."));
        QCOMPARE(RecordViewLogic::sidesText(QStringLiteral("Lines")), QStringLiteral("Lines"));
        QCOMPARE(RecordViewLogic::sidesTitle(true), QStringLiteral("Hide sides"));
        QCOMPARE(RecordViewLogic::sidesTitle(false), QStringLiteral("Show sides"));
    }

    void elapsed() {
        const WorkspaceFixture::FixedClock clock;
        RecordViewLogic logic;
        // An invalid value, meaning no start time, gives an empty text and not 00:00.
        QCOMPARE(logic.elapsed(QVariant()), QString());
        // 75.9 seconds are cut to 75, one minute and fifteen seconds. Rounding would give 01:16.
        QCOMPARE(logic.elapsed(WorkspaceFixture::now - 75.9), QStringLiteral("01:15"));
        // A start that the clock has not reached yet reads no time at all.
        QCOMPARE(logic.elapsed(WorkspaceFixture::now + 5), QStringLiteral("00:00"));
    }

    void theWaysOffThePageWaitForTheTake_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("screen");
        QTest::newRow("back to session") << "leave" << int(Screen::roster);
        QTest::newRow("open recordings") << "recordings" << int(Screen::recordings);
        QTest::newRow("review take") << "review" << int(Screen::recordings);
    }

    void theWaysOffThePageWaitForTheTake() {
        QFETCH(QString, way);
        QFETCH(int, screen);
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        store.setScreen(Screen::record);
        RecordViewLogic logic;
        // Runs the same way off twice, first blocked and then allowed. The camera is null both
        // times, so these methods have to work without one.
        const auto go = [&] {
            if (way == QLatin1String("leave"))
                logic.leave(nullptr, &store);
            else if (way == QLatin1String("recordings"))
                logic.openRecordings(nullptr, &store);
            else
                logic.review(nullptr, &store, QStringLiteral("t-1"));
        };
        // The flag is set by hand; no camera or real take is involved.
        store.setIsRecording(true);
        go();
        // A blocked way must leave both screen and selection untouched. A review that selected its
        // take before checking the flag would fail on the next line.
        QCOMPARE(store.screen(), Screen::record);
        QCOMPARE(store.selectedTakeId(), std::nullopt);
        store.setIsRecording(false);
        go();
        QCOMPARE(int(store.screen()), screen);
        // Of the three ways only the review selects a take; the others have to leave the selection
        // empty.
        QCOMPARE(store.selectedTakeId(),
                 way == QLatin1String("review") ? std::optional(QStringLiteral("t-1")) : std::nullopt);
    }

    void withoutATalentThePageSendsBackToTheSession() {
        // Braces are needed: with parentheses this line would declare a function instead of making
        // a scene.
        RecordScene scene{QString()};
        QVERIFY(scene.view);
        QCOMPARE(scene.text(QStringLiteral("recordTitle")), QStringLiteral("Record a take"));
        QVERIFY(scene.shown(QStringLiteral("chooseTalent")));
        // The button must be absent from the page, not merely hidden, so find is asked and not
        // shown().
        QVERIFY(!scene.page.find(QStringLiteral("primary")));
        // Without a talent there is nobody to read for.
        QVERIFY(scene.page.click(scene.page.find(QStringLiteral("readerWindow"))));
        QVERIFY(!scene.store->readerWindow());
        QVERIFY(scene.page.click(scene.page.find(QStringLiteral("chooseFromSession"))));
        QCOMPARE(scene.store->screen(), Screen::roster);
    }

    void aTakeRecordedFromThePageIsSavedAndPlays() {
        RecordScene scene(QStringLiteral("a-room"));
        QVERIFY(scene.view);
        QCOMPARE(scene.text(QStringLiteral("recordTitle")), QStringLiteral("First a-room Last"));
        QCOMPARE(scene.text(QStringLiteral("primary")), QStringLiteral("Enable camera & mic"));
        QVERIFY(!scene.shown(QStringLiteral("lastTake")));
        // Opening the page asks for nothing.
        QVERIFY(!scene.camera->ready() && !scene.camera->enabling());

        // The sides beside the picture, for the reader.
        QVERIFY(!scene.shown(QStringLiteral("sides")));
        QVERIFY(scene.page.click(scene.page.find(QStringLiteral("toggleSides"))));
        QVERIFY(scene.shown(QStringLiteral("sides")));
        QCOMPARE(scene.text(QStringLiteral("toggleSides")), QStringLiteral("Hide sides"));
        QCOMPARE(scene.text(QStringLiteral("sidesText")),
                 QStringLiteral("No sides are saved for this role."));
        // In the serif face of the script page.
        QCOMPARE(
            QFontInfo(FOUND(scene.page.find(QStringLiteral("sidesText")))->property("font").value<QFont>())
                .family(),
            QStringLiteral("EB Garamond 12"));
        QVERIFY(scene.page.click(scene.page.find(QStringLiteral("toggleSides"))));
        QVERIFY(!scene.shown(QStringLiteral("sides")));

        // The reader's window opens for the same person, beside the page.
        QVERIFY(scene.page.click(scene.page.find(QStringLiteral("readerWindow"))));
        QVERIFY(scene.store->readerWindow() && scene.store->readerWindow()->isVisible());
        // The reader's window may have taken the focus. The page's window has to be active again
        // before the test sends it Space.
        scene.store->closeReaderWindow();
        scene.page.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(scene.page.window()));

        QVERIFY(scene.page.click(scene.page.find(QStringLiteral("primary"))));
        QVERIFY(QTest::qWaitFor([&] { return scene.camera->ready(); }, patience));
        QVERIFY(scene.page.settle());
        QCOMPARE(scene.text(QStringLiteral("primary")), QStringLiteral("Start take"));

        // Space starts the take and stops it again.
        QElapsedTimer recording;
        // Started before the key and read after saving, so the measured time covers the whole
        // recording and can serve as an upper bound for the movie's length.
        recording.start();
        scene.space();
        QVERIFY(scene.camera->recording());
        QVERIFY(scene.store->isRecording());
        QCOMPARE(scene.text(QStringLiteral("primary")), QStringLiteral("Stop & save"));
        QCOMPARE(scene.text(QStringLiteral("statusTitle")), QStringLiteral("Recording locally"));
        QVERIFY(scene.shown(QStringLiteral("recordingBadge")));
        QVERIFY(scene.shown(QStringLiteral("elapsed")));
        QVERIFY(!scene.enabled(QStringLiteral("backToSession")));
        QVERIFY(!scene.enabled(QStringLiteral("slates")));
        QVERIFY(scene.records(3));
        // Three seconds of pictures were seen, and one second is left as slack. Comparing as text
        // works because minutes and seconds have two digits each.
        QVERIFY(scene.text(QStringLiteral("elapsed")) >= QStringLiteral("00:02"));
        scene.page.shot(QStringLiteral("Record"));

        // While the take is being recorded the vault holds one receipt for it. Saving has to
        // remove it, which is checked further down.
        const QString receiptsBefore = QString::number(StoreHarness::vault().captureReceipts().size());
        QCOMPARE(receiptsBefore, QStringLiteral("1"));
        scene.space();
        QVERIFY(QTest::qWaitFor([&] { return !scene.store->isRecording(); }, patience));
        // Includes the time the store took to save, so it is longer than the recording itself.
        const double recordedFor = double(recording.elapsed()) / 1000;
        QVERIFY(scene.page.settle());
        QCOMPARE(scene.store->error(), std::nullopt);

        // The store holds the sealed take with its still and a queued upload; the plain file and the receipt
        // are gone.
        const Workspace workspace = *scene.store->workspace();
        const Take saved = workspace.takes.last();
        QCOMPARE(saved.auditionId, QStringLiteral("a-room"));
        QCOMPARE(saved.number, 1);
        QVERIFY(!saved.slate);
        // The take is as long as the movie the camera made, which is no longer than the time it recorded.
        QCOMPARE(scene.recorded.size(), 1);
        // The lower bound catches the 0 that stands for an unreadable movie. The upper one allows
        // half a second over the measured time.
        QVERIFY(closeTo(scene.recorded[0], 0.1, recordedFor + 0.5));
        QVERIFY(closeTo(saved.duration, scene.recorded[0] - 0.05, scene.recorded[0] + 0.05));
        QCOMPARE(workspace.operations.last().kind, QStringLiteral("take"));
        QCOMPARE(workspace.operations.last().entityId, saved.id);
        QCOMPARE(workspace.operations.last().state, Delivery::pending);
        const Vault vault = StoreHarness::vault();
        QVERIFY(vault.thumbnail(saved.id));
        QVERIFY(vault.captureReceipts().isEmpty());
        QVERIFY(!QFile::exists(vault.captureURL(saved.id)));

        // It plays back.
        const QString copy = runTask(scene.store->playback(saved));
        const std::optional<MediaInfo> movie = MediaFixtures::probe(copy);
        QVERIFY(movie);
        QVERIFY(closeTo(movie->duration, saved.duration - 0.2, saved.duration + 0.2));
        QCOMPARE(movie->videos.size(), 1);
        QCOMPARE(movie->audios.size(), 1);
        // A picture from the middle shows that the movie can be decoded there and does not merely
        // have a plausible length.
        QVERIFY(!VideoFrames::frameAt(copy, saved.duration / 2).isNull());

        // The page shows it and offers the next take.
        QCOMPARE(scene.text(QStringLiteral("primary")), QStringLiteral("Record next take"));
        QVERIFY(scene.shown(QStringLiteral("lastTake")));
        QCOMPARE(scene.text(QStringLiteral("lastTakeTitle")),
                 QStringLiteral("Take 1 saved on this computer"));
        // The length in front varies from run to run, so just the end of the text is compared.
        QVERIFY(
            scene.text(QStringLiteral("lastTakeDetail")).endsWith(QStringLiteral(" · Available offline")));
        QCOMPARE(scene.text(QStringLiteral("statusTitle")), QStringLiteral("Saved on this computer"));
        QVERIFY(!scene.shown(QStringLiteral("elapsed")));

        // Reviewing it lets the camera go and opens the recordings on that take.
        QVERIFY(scene.page.click(scene.page.find(QStringLiteral("reviewTake"))));
        QCOMPARE(scene.store->screen(), Screen::recordings);
        QCOMPARE(scene.store->selectedTakeId(), std::optional(saved.id));
        QVERIFY(!scene.camera->ready());
    }

    void aSlatedTakeStartsWithItsSlate() {
        RecordScene scene(QStringLiteral("a-room"));
        QVERIFY(scene.view);
        // A take without slates comes first, as the measure: its length should match the camera's
        // movie with nothing added.
        const std::optional<Take> plain = scene.record(3);
        QVERIFY(plain);
        QVERIFY(!plain->slate);

        // The same length of recording with the slates switched on.
        QVERIFY(!scene.store->includeRecordingSlates());
        QVERIFY(scene.page.click(scene.page.find(QStringLiteral("slates"))));
        QVERIFY(scene.store->includeRecordingSlates());
        // The camera is still ready from the first take, so this call goes straight to Space.
        const std::optional<Take> slated = scene.record(3);
        QVERIFY(slated);
        QCOMPARE(scene.store->error(), std::nullopt);
        QVERIFY(slated->slate);
        QCOMPARE(slated->number, 2);
        // A slate before the recording and one after it, around the movie the camera made.
        QCOMPARE(scene.recorded.size(), 2);
        QVERIFY(closeTo(plain->duration, scene.recorded[0] - 0.05, scene.recorded[0] + 0.05));
        const double slates = 2 * RecordingSlates::seconds;
        // Two slates are added to the camera's movie. At the 2 seconds each that the page's
        // caption names, a 3-second movie should give about 7 seconds, give or take 0.3.
        QVERIFY(
            closeTo(slated->duration, scene.recorded[1] + slates - 0.3, scene.recorded[1] + slates + 0.3));
        const QString copy = runTask(scene.store->playback(*slated));
        const double length = MediaFixtures::probe(copy).value_or(MediaInfo()).duration;
        QVERIFY(closeTo(length, slated->duration - 0.2, slated->duration + 0.2));
        const QImage opening = VideoFrames::frameAt(copy, 0.5);
        // Skips the opening slate and goes to the middle of the camera's movie: with 2-second
        // slates and a 3-second movie, 3.5 s into the copy. The other two pictures lie half a
        // second from either end, inside the slates.
        const QImage recording = VideoFrames::frameAt(copy, RecordingSlates::seconds + scene.recorded[1] / 2);
        const QImage closing = VideoFrames::frameAt(copy, length - 0.5);
        QVERIFY(!opening.isNull() && !recording.isNull() && !closing.isNull());
        // The slate's dark ground, where the test picture has its colour bars.
        const QColor ground = QColor::fromRgbF(0.055f, 0.09f, 0.17f);
        // One point, centred and a quarter of the way down, is compared in all three pictures, so
        // they are taken to have the same size.
        const int x = opening.width() / 2, y = opening.height() / 4;
        QVERIFY(MediaFixtures::near(MediaFixtures::colourAround(opening, x, y), ground, 30));
        QVERIFY(!MediaFixtures::near(MediaFixtures::colourAround(recording, x, y), ground, 30));
        QVERIFY(MediaFixtures::near(MediaFixtures::colourAround(closing, x, y), ground, 30));

        // The page going away by any other way lets the camera go too.
        QVERIFY(scene.camera->ready());
        // Deletes the item directly, without any of the page's buttons. scene.view must not be
        // used after this.
        delete scene.view;
        QVERIFY(scene.page.settle());
        QVERIFY(!scene.camera->ready());
    }

    void quittingWhileRecordingKeepsTheTake() {
        RecordScene scene(QStringLiteral("a-room"));
        QVERIFY(scene.view);
        QVERIFY(scene.page.click(scene.page.find(QStringLiteral("primary"))));
        QVERIFY(QTest::qWaitFor([&] { return scene.camera->ready(); }, patience));
        scene.space();
        QVERIFY(scene.camera->recording());
        // One second of pictures is enough here; unlike records(), this does not wait for the
        // movie file to appear.
        QVERIFY(scene.pictures(1));

        DudidirAppDelegate delegate;
        delegate.setStore(scene.store);
        // The spy has to be in place before the quit is asked for, or it could miss the signal.
        QSignalSpy allowed(&delegate, &DudidirAppDelegate::mayTerminate);
        // With a take running the delegate answers "later" and gives its leave through
        // mayTerminate once the take is finished.
        QCOMPARE(delegate.shouldTerminate(), DudidirAppDelegate::Reply::later);
        QVERIFY(allowed.wait(patience));
        // The take was finished before the quit went on.
        QVERIFY(!scene.store->isRecording());
        QCOMPARE(scene.store->error(), std::nullopt);
        const Take saved = scene.store->workspace()->takes.last();
        QCOMPARE(saved.auditionId, QStringLiteral("a-room"));
        QVERIFY(StoreHarness::vault().captureReceipts().isEmpty());
        // The take must also be in the workspace the harness reads back as saved, and be equal to
        // the one the running store holds.
        QCOMPARE(StoreHarness::saved()->takes.last(), saved);
        QVERIFY(!scene.camera->ready());
    }
};

// The test class is declared in a source file, so the code moc generates for it has to be included
// here, after the class.
QTEST_MAIN(RecordTest)

#include "tst_app_record.moc"
