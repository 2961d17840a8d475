/*
 * Runs the QML pages against a store restored from saved data and checks both sides: what the
 * items show, and what the store or its saved copy holds after a click. Each test builds its own
 * Opened, so no workspace state passes from one test to the next. A workspace is first shaped in
 * memory, then saved, restored by the store and only then shown, so a test's additions reach the
 * page as stored data. Items are found by object name, often a prefix joined to an id. Where a
 * test changes the store directly and then reads the page, it calls settle() in between.
 */
#include "Clock.h"
#include "EnglishLocale.h"
#include "QmlPage.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "platform/QRFrames.h"
#include "shell/LabelFormat.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

namespace {

const QString rehearsalOwner = QStringLiteral("local-rehearsal");
const QString rehearsalProduction = QStringLiteral("rehearsal-production");

// The rehearsal workspace, with what a test adds to it for the picture: further productions and days.
Workspace rehearsal(const std::function<void(Workspace &)> &extra = {}) {
    // The extra step works on this local copy before anything is saved, so one test's changes
    // can't leak into another's workspace.
    Workspace workspace = Workspace::rehearsalDay();
    if (extra)
        extra(workspace);
    return workspace;
}

// A null item gives a marker text instead of a crash, so a comparison fails with "<missing>" in
// its message. An item that has no text property gives an empty string.
QString text(QQuickItem *item) {
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

QString badge(QmlPage &page, const QString &personId) {
    return text(page.find(QStringLiteral("arrival-") + personId));
}

// A small photo: warm at the top, cool at the bottom.
QByteArray photo() {
    // The picture is made in memory so the test needs no image file. The ellipse starts at x 35
    // and is 50 wide, so its centre is at 60, the middle of the 120 pixel width.
    QImage image(120, 160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient warmToCool(0, 0, 0, image.height());
    warmToCool.setColorAt(0, QColor(230, 170, 120));
    warmToCool.setColorAt(1, QColor(90, 120, 170));
    painter.fillRect(image.rect(), warmToCool);
    painter.setBrush(QColor(90, 60, 50));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(35, 30, 50, 60));
    // Painting must be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Waits for an Image of the page to finish loading.
bool ready(QQuickItem *image) {
    // 1 is Image.Ready in QML. Loading may be asynchronous, hence the wait; an image that fails to
    // load never reaches 1 and uses up the full ten seconds before this returns false. A null item
    // returns false at once.
    return image && QTest::qWaitFor([image] { return image->property("status").toInt() == 1; }, 10000);
}

// A store restored with `workspace` on `screen`, and the page frame loaded offscreen in front of it.
struct Opened {
    // Members are destroyed in reverse order, so the page goes before the harness that started the
    // store it shows. Keep the harness first.
    StoreHarness harness;
    DudidirStore *store = nullptr;
    QmlPage page;

    // The order matters: the workspace is saved before the store starts, and the screen is set
    // before the page loads, so the first page shown is already the one asked for. False means
    // that no workspace was restored or that the page didn't load; the other members shouldn't be
    // used then.
    bool open(const Workspace &workspace, Screen::Page screen = Screen::today) {
        harness.saveSignedIn(workspace);
        store = &harness.start();
        if (!store->hasWorkspace())
            return false;
        store->setScreen(screen);
        return page.load(QStringLiteral("ScreenView")) != nullptr;
    }
};

} // namespace

// The page frame and the today, productions and sessions pages on the rehearsal workspace, and the person row
// with its check-in code sheet, as a user drives them; each page is also saved as a picture.
class TstAppWorkspacePages : public QObject {
    Q_OBJECT

    EnglishLocale m_english;

private slots:
    // Checks the figures, the person in the room and the first rows against the rehearsal data,
    // then leaves the page through a name.
    void today() {
        Opened at;
        QVERIFY(at.open(rehearsal([](Workspace &workspace) {
            // One portrait, and bytes that are no picture, which show the initials.
            workspace.days.first().people[2].photoData = photo();
            workspace.days.first().people[3].photoData = QByteArray("not a picture");
        })));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(store.productionId(), rehearsalProduction);
        QCOMPARE(text(page.find("pageTitle")), "Your casting day");
        QCOMPARE(text(page.find("pageSubtitle")), calendarLabel(store.date()) + " · The Quiet Harbour");
        // The value item has the same object name in each metric card, so the search starts from
        // the card, not from the page.
        QCOMPARE(text(FOUND(page.find("scheduled"))->findChild<QQuickItem *>("metricValue")), "8");
        QCOMPARE(text(FOUND(page.find("waiting"))->findChild<QQuickItem *>("metricValue")), "2");
        QCOMPARE(text(FOUND(page.find("completed"))->findChild<QQuickItem *>("metricValue")), "1");
        QCOMPARE(text(FOUND(page.find("localTakes"))->findChild<QQuickItem *>("metricValue")), "0");
        QCOMPARE(text(page.find("inRoomName")), "Lena Ortiz");
        QVERIFY(FOUND(page.find("openRecording"))->isEnabled());

        // The first six of the roster, each with its state and next action.
        QVERIFY(page.find("row-rehearsal-5"));
        // Ids count from 0, so rows 0 to 5 are the six shown, and row 6 is the first of the eight
        // scheduled people to be left out.
        QVERIFY(!page.find("row-rehearsal-6"));
        QCOMPARE(badge(page, "rehearsal-0"), "In room");
        QCOMPARE(text(page.find("roomAction-rehearsal-0")), "Finish audition");
        QCOMPARE(badge(page, "rehearsal-1"), "Checked in");
        QCOMPARE(text(page.find("roomAction-rehearsal-1")), "Call into room");
        QCOMPARE(badge(page, "rehearsal-3"), "Scheduled");
        QCOMPARE(text(page.find("roomAction-rehearsal-3")), "Check in");
        QVERIFY(FOUND(page.find("showCode-rehearsal-3"))->isVisible());
        QVERIFY(FOUND(page.find("prepareSession"))->isEnabled());
        QVERIFY(FOUND(page.find("openRoom"))->isEnabled());
        QVERIFY(ready(FOUND(page.find("row-rehearsal-2"))->findChild<QQuickItem *>("portraitPhoto")));
        // The photo item must be absent from this row, not merely hidden.
        QVERIFY(!FOUND(page.find("row-rehearsal-3"))->findChild<QQuickItem *>("portraitPhoto"));
        // Today's page leads to the room; the card of the person in the room does not compete with it.
        QCOMPARE(page.filledButtons(), QStringList{"openRoom"});
        page.shot("Today");

        // A tap on a name opens the talent page of that person.
        QVERIFY(page.click(page.find("openTalent-rehearsal-4")));
        QCOMPARE(store.selectedPersonId(), "rehearsal-4");
        QCOMPARE(store.screen(), Screen::talent);
        QCOMPARE(text(page.find("pageTitle")), "Talent");
    }

    // Follows one check-in through the row, the waiting figure, the saved workspace and the
    // notice. Person 3 starts as scheduled, so the waiting figure goes from 2 to 3.
    void checkInFromRow() {
        Opened at;
        QVERIFY(at.open(rehearsal()));
        QmlPage &page = at.page;
        // Kept from before the click so that the same lookup afterwards can be compared with it by
        // address; a rebuilt row would have a new button.
        QQuickItem *codeButton = FOUND(page.find("showCode-rehearsal-3"));

        QVERIFY(page.click(page.find("roomAction-rehearsal-3")));
        QCOMPARE(badge(page, "rehearsal-3"), "Checked in");
        QCOMPARE(text(page.find("roomAction-rehearsal-3")), "Call into room");
        QCOMPARE(text(FOUND(page.find("waiting"))->findChild<QQuickItem *>("metricValue")), "3");
        // The row was updated, not built again.
        QCOMPARE(page.find("showCode-rehearsal-3"), codeButton);

        // Reads back what was stored for this owner, not the running store's memory, so it shows
        // that the check-in was really written.
        const std::optional<Workspace> saved = StoreHarness::saved(rehearsalOwner);
        QVERIFY(saved);
        // The operation is looked up by kind and audition id, so its place in the queue and any
        // other queued operations don't matter. The end check must come before the iterator is
        // used.
        const auto queued = std::find_if(
            saved->operations.cbegin(), saved->operations.cend(), [](const Operation &operation) {
                return operation.kind == "checkIn" && operation.auditionId == "rehearsal-3";
            });
        QVERIFY(queued != saved->operations.cend());
        QCOMPARE(queued->message, "Saved on this device");
        // The time depends on when the test runs, so it is only required to be set.
        QVERIFY(!WorkspaceFixture::personOf(*saved, "rehearsal-3").checkinTime.isEmpty());
        QCOMPARE(at.store->notice(), "Tom Fischer · saved on this device");
    }

    void checkInCodeSheet() {
        Opened at;
        QVERIFY(at.open(rehearsal()));
        QmlPage &page = at.page;

        QVERIFY(page.click(page.find("showCode-rehearsal-3")));
        QQuickItem *image = FOUND(page.find("qrImage"));
        QVERIFY(ready(image));
        QCOMPARE(text(page.find("sheetTitle")), "Tom Fischer");
        QCOMPARE(text(page.find("copyCode")), "Copy desk code");
        const QImage window = page.shot("CheckInCode");

        // What the sheet shows reads back as the person's desk code.
        const QRectF shown = image->mapRectToScene(QRectF(0, 0, image->width(), image->height()));
        const qreal scale = window.width() / qreal(page.window()->width());
        const QImage cut = window.copy(
            QRectF(shown.topLeft() * scale, shown.size() * scale).toAlignedRect().adjusted(-18, -18, 18, 18));
        // The desk code joins a fixed prefix, the production id and the person id with colons, so
        // a code from another production or person would not match.
        QCOMPARE(QRFrames::detect(cut), "orv-casting:checkin:rehearsal-production:rehearsal-3");

        // The clipboard outlives a single test, so it is given a known text first; otherwise a
        // code left there earlier could make the check pass without a copy.
        QGuiApplication::clipboard()->setText("earlier");
        QVERIFY(page.click(page.find("copyCode")));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 "orv-casting:checkin:rehearsal-production:rehearsal-3");
        QCOMPARE(text(page.find("copyCode")), "Copied");

        // Escape closes the sheet; opened again, it starts afresh.
        QTest::keyClick(page.window(), Qt::Key_Escape);
        // The sheet may take a moment to go, so its absence is waited for. The reopening below
        // depends on the first sheet being gone, or the old button could be read.
        QVERIFY(QTest::qWaitFor([&] { return !page.find("qrImage"); }, 5000));
        QVERIFY(page.click(page.find("showCode-rehearsal-3")));
        QCOMPARE(text(page.find("copyCode")), "Copy desk code");
        QVERIFY(page.click(page.find("codeDone")));
        QVERIFY(QTest::qWaitFor([&] { return !page.find("qrImage"); }, 5000));
    }

    // A person with a check-in token is offered a link to copy, while person 3 in the test above,
    // who is given none, is offered the desk code.
    void personalLinkSheet() {
        Opened at;
        QVERIFY(at.open(rehearsal([](Workspace &workspace) {
            workspace.days.first().people[4].checkinToken = "0123456789abcdef01234567";
        })));
        QmlPage &page = at.page;
        QVERIFY(page.click(page.find("showCode-rehearsal-4")));
        QVERIFY(ready(page.find("qrImage")));
        QCOMPARE(text(page.find("copyCode")), "Copy check-in link");
    }

    // Turns off editing on the first production, which has to be the one that is open for this to
    // show.
    void viewOnlyProduction() {
        Opened at;
        QVERIFY(
            at.open(rehearsal([](Workspace &workspace) { workspace.productions.first().canEdit = false; })));
        QmlPage &page = at.page;
        // The three people cover the three states seen on the today page: in the room, checked in
        // and scheduled. The action stays in the row but is disabled, while the code button is
        // hidden. The id passed to QVERIFY2 names the person whose check failed.
        for (const char *id : {"rehearsal-0", "rehearsal-1", "rehearsal-3"}) {
            QVERIFY2(!FOUND(page.find(QString("roomAction-") + id))->isEnabled(), id);
            QVERIFY2(!FOUND(page.find(QString("showCode-") + id))->isVisible(), id);
        }
        QVERIFY(!FOUND(page.find("openRecording"))->isEnabled());
        // Viewing stays: the header buttons and the way to a talent.
        QVERIFY(FOUND(page.find("openRoom"))->isEnabled());
        QVERIFY(FOUND(page.find("openTalent-rehearsal-3"))->isEnabled());
    }

    // Checks what the frame itself decides: title, subtitle and header buttons, by screen and by
    // busy state.
    void frame() {
        Opened at;
        QVERIFY(at.open(rehearsal()));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;

        // "Open room" leads to the session room, which keeps the header buttons.
        QVERIFY(page.click(page.find("openRoom")));
        QCOMPARE(store.screen(), Screen::roster);
        QCOMPARE(text(page.find("pageTitle")), "Session room");
        QCOMPARE(text(page.find("pageSubtitle")), "8 talent · 3 roles · changes save on this device");
        QVERIFY(FOUND(page.find("openRoom"))->isVisible());

        // While the store is busy both header buttons are disabled, and the prepare button's label
        // changes as well.
        store.setBusy(true);
        QVERIFY(page.settle());
        QCOMPARE(text(page.find("prepareSession")), "Preparing…");
        QVERIFY(!FOUND(page.find("prepareSession"))->isEnabled());
        QVERIFY(!FOUND(page.find("openRoom"))->isEnabled());
        // Busy is lifted before the screen changes, so the buttons hidden below are due to the
        // screen alone.
        store.setBusy(false);

        store.setScreen(Screen::uploads);
        QVERIFY(page.settle());
        QCOMPARE(text(page.find("pageTitle")), "Sync & storage");
        QVERIFY(!FOUND(page.find("openRoom"))->isVisible());
        QVERIFY(!FOUND(page.find("prepareSession"))->isVisible());
    }

    void productions() {
        Opened at;
        QVERIFY(at.open(rehearsal([](Workspace &workspace) {
                            workspace.productions.append(
                                Production("north-light", "North Light", "Harbour Street Theatre", false));
                            workspace.productions.append(
                                Production("salt-and-iron", "Salt and Iron", "Tidewater Pictures", true));
                        }),
                        Screen::productions));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(text(page.find("pageTitle")), "Productions");
        QCOMPARE(text(page.find("pageSubtitle")), "The Quiet Harbour");
        QVERIFY(!FOUND(page.find("noProductions"))->isVisible());
        QVERIFY(page.find("production-north-light"));
        // One card's button is filled: the current production's.
        QCOMPARE(page.filledButtons(), QStringList{"openProduction-" + store.productionId()});
        page.shot("Productions");

        // A view-only production opens like any other.
        QVERIFY(page.click(page.find("openProduction-north-light")));
        // One click changes both the current production and the screen. No days were added for
        // this production, so its sessions page shows the empty state.
        QCOMPARE(store.productionId(), "north-light");
        QCOMPARE(store.screen(), Screen::sessions);
        QCOMPARE(text(page.find("pageTitle")), "Sessions");
        QVERIFY(FOUND(page.find("noSessions"))->isVisible());
    }

    // The workspace is built bare instead of from the rehearsal, so there is no production to
    // choose and no day to count. The page must still load, with 0 as its figure and not a blank.
    void noProductions() {
        Opened at;
        QVERIFY(at.open(Workspace(WorkspaceFixture::owner, false, Clock::now())));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(text(page.find("pageSubtitle")), calendarLabel(store.date()) + " · Choose a production");
        QCOMPARE(text(FOUND(page.find("scheduled"))->findChild<QQuickItem *>("metricValue")), "0");
        QVERIFY(!FOUND(page.find("openRoom"))->isEnabled());
        QVERIFY(!FOUND(page.find("prepareSession"))->isEnabled());
        // The name of the person in the room and the ready text take each other's place; with
        // nobody in the room only the second is visible.
        QVERIFY(!FOUND(page.find("inRoomName"))->isVisible());
        QVERIFY(FOUND(page.find("readyForNext"))->isVisible());

        store.setScreen(Screen::productions);
        QVERIFY(page.settle());
        QVERIFY(FOUND(page.find("noProductions"))->isVisible());
        QCOMPARE(text(page.find("pageSubtitle")), "ORV Voridez");
    }

    void sessions() {
        // Moves a date key by whole days, across month ends too: -3 from the 2nd of a month gives
        // a day in the month before.
        const auto key = [](const QString &today, int days) {
            return QDate::fromString(today, "yyyy-MM-dd").addDays(days).toString("yyyy-MM-dd");
        };
        Opened at;
        QVERIFY(at.open(
            rehearsal([&](Workspace &workspace) {
                // The date is copied out before the appends, which may move the list's elements.
                // The added days are placed relative to it, so the test works on whatever day it
                // runs.
                const QString today = workspace.days.first().date;
                workspace.days.append(SessionDay(rehearsalProduction, key(today, 7), {}, std::nullopt, 12));
                workspace.days.append(SessionDay(rehearsalProduction, key(today, -3), {}, std::nullopt, 5));
                // A day of another production, which must not appear among this production's
                // sessions.
                workspace.days.append(SessionDay("elsewhere", key(today, 1), {}, std::nullopt, 2));
            }),
            Screen::sessions));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        const QString today = store.date();
        const QString later = key(today, 7);
        QCOMPARE(text(page.find("pageTitle")), "Sessions");
        QCOMPARE(text(page.find("chosenDate")), calendarLabel(today));
        QCOMPARE(text(page.find("chosenDetail")), "8 talent · roster and sides available offline");
        QCOMPARE(text(page.find("prepareChosen")), "Open saved session");
        QVERIFY(FOUND(page.find("prepareChosen"))->isEnabled());
        // A rehearsal neither refreshes nor prepares.
        QVERIFY(!FOUND(page.find("refreshSchedule"))->isEnabled());
        // A session's button is named by production and date joined with a colon. The later day
        // has no saved session and can't be prepared here, so only today's can be opened.
        QVERIFY(!FOUND(page.find("openDay-" + rehearsalProduction + ":" + later))->isEnabled());
        QVERIFY(FOUND(page.find("openDay-" + rehearsalProduction + ":" + today))->isEnabled());
        QVERIFY(!page.find("day-elsewhere:" + key(today, 1)));
        page.shot("Sessions");

        // A date from the calendar: the page follows it and the selection starts afresh.
        store.setSelectedPersonId(QStringLiteral("rehearsal-2"));
        store.setComparison({QStringLiteral("take-1")});
        QVERIFY(page.click(page.find("sessionDate")));
        // A calendar cell is named by the bare date, unlike a session, whose name also carries the
        // production.
        QVERIFY(page.click(page.find("day-" + later)));
        QCOMPARE(store.date(), later);
        QCOMPARE(store.selectedPersonId(), std::nullopt);
        QVERIFY(store.comparison().isEmpty());
        QCOMPARE(text(page.find("chosenDetail")), "Save this session while connected to use it offsite.");
        QCOMPARE(text(page.find("prepareChosen")), "Prepare for offline");
        QVERIFY(!FOUND(page.find("prepareChosen"))->isEnabled());

        // "Open session" chooses that day and opens its room.
        store.setSelectedTakeId(QStringLiteral("take-1"));
        QVERIFY(page.click(page.find("openDay-" + rehearsalProduction + ":" + today)));
        QCOMPARE(store.date(), today);
        QCOMPARE(store.selectedTakeId(), std::nullopt);
        QCOMPARE(store.screen(), Screen::roster);
    }
};

// Provides main() and runs the private slots as tests. The moc file has to be included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstAppWorkspacePages)
#include "tst_app_workspace_pages.moc"
