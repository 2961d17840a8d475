#include "CheckInCode.h"
#include "EnglishLocale.h"
#include "PictureCamera.h"
#include "QmlPage.h"
#include "ShownCode.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "TestSupport.h"

#include <QQuickItem>
#include <QTest>

namespace {

const QString production = QStringLiteral("rehearsal-production");
const QString remindersPath = QStringLiteral("/api/session-sheets/checkin-reminders");
constexpr int patience = 20000;

bool shown(QQuickItem *item) {
    return item && item->isVisible();
}

// The rehearsal day, as a signed-in owner's prepared workspace when `rehearsal` is false.
Workspace roomDay(bool rehearsal = true, const std::function<void(Workspace &)> &extra = {}) {
    Workspace workspace = Workspace::rehearsalDay();
    workspace.rehearsal = rehearsal;
    if (!rehearsal)
        workspace.ownerId = WorkspaceFixture::owner;
    if (extra)
        extra(workspace);
    return workspace;
}

const Person &personOf(const DudidirStore &store, const QString &id) {
    return WorkspaceFixture::personOf(*store.workspace(), id);
}

// A store restored on `workspace` and open on its first production and day, its scanner's camera showing
// `picture` (none: no camera), and a page of the application loaded offscreen in front of it.
struct Opened {
    StoreHarness harness;
    DudidirStore *store = nullptr;
    QmlPage page;

    bool open(const Workspace &workspace, Screen::Page screen, const QImage &picture = {},
              const QString &type = QStringLiteral("ScreenView")) {
        auto camera = std::make_shared<PictureCamera>(picture);
        camera->missing = picture.isNull();
        DudidirStore::Dependencies dependencies;
        dependencies.scannerCamera = camera;
        store = &harness.startSignedIn(workspace, std::move(dependencies));
        if (!store->hasWorkspace())
            return false;
        if (!workspace.publicDisplay) {
            store->setProductionId(workspace.productions.first().id);
            store->setDate(workspace.days.first().date);
        }
        store->setScreen(screen);
        return page.load(type) != nullptr;
    }

    // Types `typed` into the field, as a keyboard (or a USB scanner) does.
    bool type(const QString &field, const QString &typed) {
        QQuickItem *item = page.find(field);
        if (!item)
            return false;
        item->forceActiveFocus();
        for (const QChar c : typed)
            QTest::keyClick(page.window(), c.toLatin1());
        return page.settle();
    }

    // Chooses an entry of a picker by its text, as a person picking it does.
    bool choose(const QString &picker, const QString &entry) {
        QQuickItem *box = page.find(picker);
        if (!box)
            return false;
        const int index = box->property("model").toStringList().indexOf(entry);
        box->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
        return page.settle();
    }
};

} // namespace

// The session room, the talent page with its evaluation form, the self check-in and the lobby board, with
// the scan and reminder sheets, as a user drives them on the rehearsal day; each is also saved as a picture.
class TstAppRoomPages : public QObject {
    Q_OBJECT

    EnglishLocale m_english;

private slots:
    void roster() {
        Opened at;
        QVERIFY(at.open(roomDay(), Screen::roster));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(page.text("pageTitle"), "Session room");
        QCOMPARE(page.text("roomStatus"), "Local rehearsal · changes stay here");
        for (int i = 0; i < 8; ++i)
            QVERIFY(shown(page.find(QStringLiteral("row-rehearsal-%1").arg(i))));
        QVERIFY(FOUND(page.find("scanCode"))->isEnabled());
        QVERIFY(FOUND(page.find("remindTalent"))->isEnabled());
        QVERIFY(!shown(page.find("noTalent")));
        QVERIFY(!shown(page.find("readOnlyNotice")));
        // In the room, scanning a code leads; the header's "Open room" is not filled here.
        QCOMPARE(page.filledButtons(), QStringList{"scanCode"});
        page.shot("Roster");

        // Each title of the list stands over its column and within it, wide or narrow: the call times and the
        // arrivals start where their titles do, and the room actions stand under the middle of theirs.
        for (const int width : {1440, 900}) {
            page.window()->resize(width, page.window()->height());
            QVERIFY(page.settle());
            const auto at = [&page](const QString &name) {
                const QQuickItem *item = page.find(name);
                return item ? item->mapRectToScene(item->boundingRect()) : QRectF();
            };
            QCOMPARE(at("callTimeTitle").left(), at("callTime-rehearsal-0").left());
            QCOMPARE(at("arrivalTitle").left(), at("arrival-rehearsal-0").left());
            // A centred item stands on a whole pixel: within one of the middle.
            QVERIFY(qAbs(at("roomActionTitle").center().x() - at("roomAction-rehearsal-0").center().x()) <=
                    1);
            QCOMPARE(at("talentTitle").left(), at("row-rehearsal-0").left());
            // The row's controls are of one height, and inside the row.
            QCOMPARE(at("roomAction-rehearsal-0").height(), at("showCode-rehearsal-0").height());
            QVERIFY(at("row-rehearsal-0").contains(at("showCode-rehearsal-0")));
            for (const char *title : {"talentTitle", "callTimeTitle", "arrivalTitle", "roomActionTitle"}) {
                const QQuickItem *item = page.find(title);
                QVERIFY2(item->implicitWidth() <= item->width(), title); // within its column
            }
        }
        page.window()->resize(1440, page.window()->height());
        QVERIFY(page.settle());

        // The status filter keeps the people in that room state.
        QVERIFY(at.choose("statusFilter", "Checked in"));
        QVERIFY(shown(page.find("row-rehearsal-1")));
        QVERIFY(shown(page.find("row-rehearsal-2")));
        QVERIFY(!page.find("row-rehearsal-0"));
        QVERIFY(!page.find("row-rehearsal-3"));

        // The search lives in the store; nobody left shows the hint.
        QVERIFY(at.type("search", "zz"));
        QCOMPARE(store.query(), QStringLiteral("zz"));
        QVERIFY(shown(page.find("noTalent")));
        QCOMPARE(QmlPage::text(FOUND(page.find("noTalent"))->findChild<QQuickItem *>("emptyDetail")),
                 "Try another search or status filter.");

        // A row's room action checks its person in, and the room follows.
        store.setQuery(QString());
        QVERIFY(at.choose("statusFilter", "All talent"));
        QVERIFY(page.click(page.find("roomAction-rehearsal-3")));
        QCOMPARE(personOf(store, "rehearsal-3").arrival(), Arrival::waiting);

        // A take being recorded keeps the camera: no scanning, but reminders go on.
        store.setIsRecording(true);
        QVERIFY(page.settle());
        QVERIFY(!FOUND(page.find("scanCode"))->isEnabled());
        QVERIFY(FOUND(page.find("remindTalent"))->isEnabled());
    }

    void rosterOfAViewOnlyProductionAndAnUnsavedDay() {
        Opened at;
        QVERIFY(at.open(roomDay(true,
                                [](Workspace &workspace) {
                                    workspace.productions.first().canEdit = false;
                                    workspace.days.first().preparedAt.reset();
                                    workspace.days.first().people.clear();
                                }),
                        Screen::sheet));
        QmlPage &page = at.page;
        QCOMPARE(page.text("pageTitle"), "Check-in sheet");
        QVERIFY(!FOUND(page.find("scanCode"))->isEnabled());
        QVERIFY(!FOUND(page.find("remindTalent"))->isEnabled());
        QVERIFY(shown(page.find("readOnlyNotice")));
        QCOMPARE(QmlPage::text(FOUND(page.find("noTalent"))->findChild<QQuickItem *>("emptyDetail")),
                 "Save this session while connected to load its roster.");
    }

    void scanCheckIn() {
        // The camera shows Tom's desk code; Grace's code comes typed by a USB scanner, ending in Enter.
        Opened at;
        const Workspace workspace = roomDay(false);
        QVERIFY(at.open(workspace, Screen::roster, shownCode(CheckInCode::desk(production, "rehearsal-3"))));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        at.harness.service.on("GET", "/api/auth/me", FakeDudidirService::dropped());
        QVERIFY(page.click(page.find("scanCode")));
        QVERIFY(shown(page.find("codeField")));
        QTRY_COMPARE_WITH_TIMEOUT(page.text("scanMessage"),
                                  "✓ Tom is checked in · saved on this computer. Ready for the next code.",
                                  patience);
        QCOMPARE(personOf(store, "rehearsal-3").arrival(), Arrival::waiting);
        QVERIFY(!FOUND(page.find("checkInWithCode"))->isEnabled());
        page.shot("ScanCheckIn");

        QVERIFY(at.type("codeField", CheckInCode::desk(production, "rehearsal-4")));
        QVERIFY(FOUND(page.find("checkInWithCode"))->isEnabled());
        QTest::keyClick(page.window(), Qt::Key_Return);
        QVERIFY(page.settle());
        QCOMPARE(page.text("scanMessage"),
                 "✓ Grace is checked in · saved on this computer. Ready for the next code.");
        QCOMPARE(page.text("codeField"), QString());
        int checkIns = 0;
        for (const Operation &operation : store.workspace()->operations)
            checkIns += operation.kind == QLatin1String("checkIn") ? 1 : 0;
        QCOMPARE(checkIns, 2);

        // Typed again: told why nothing happens, and the code stays to be corrected.
        const QString again = CheckInCode::desk(production, "rehearsal-4");
        QVERIFY(at.type("codeField", again));
        QVERIFY(page.click(page.find("checkInWithCode")));
        QCOMPARE(page.text("scanMessage"), "This audition has already checked in or moved on.");
        QCOMPARE(page.text("codeField"), again);

        QVERIFY(page.click(page.find("scanDone")));
        QVERIFY(!page.find("codeField"));
    }

    void reminders() {
        Opened at;
        QVERIFY(at.open(roomDay(false), Screen::roster));
        QmlPage &page = at.page;
        at.harness.service.on(
            "POST", remindersPath,
            FakeDudidirService::json(200, QJsonObject{{"message", "3 reminders are on their way."}}));
        QVERIFY(page.click(page.find("remindTalent")));
        QVERIFY(shown(page.find("remind-rehearsal-3")));
        QVERIFY(!page.find("remind-rehearsal-1"));
        QCOMPARE(page.text("sendReminders"), "Send 4 reminders");
        QCOMPARE(page.text("closeReminders"), "Cancel");
        QVERIFY(!shown(page.find("rehearsalNote")));
        page.shot("Reminder");
        QVERIFY(page.click(page.find("remind-rehearsal-6")));
        QCOMPARE(page.text("sendReminders"), "Send 3 reminders");

        QVERIFY(page.click(page.find("sendReminders")));
        QTRY_COMPARE_WITH_TIMEOUT(page.text("reminderMessage"), "3 reminders are on their way.", patience);
        QCOMPARE(page.text("closeReminders"), "Done");
        QVERIFY(!FOUND(page.find("sendReminders"))->isEnabled());
        QVERIFY(!FOUND(page.find("candidates"))->isEnabled());
        const QList<FakeDudidirService::Request> sent = at.harness.service.requests("POST", remindersPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().value("auditionIds").toVariant().toStringList(),
                 QStringList({"rehearsal-3", "rehearsal-4", "rehearsal-5"}));
        QVERIFY(page.click(page.find("closeReminders")));
        QVERIFY(!page.find("sendReminders"));
    }

    void remindersInARehearsal() {
        Opened at;
        QVERIFY(at.open(roomDay(), Screen::roster));
        QmlPage &page = at.page;
        QVERIFY(page.click(page.find("remindTalent")));
        QVERIFY(shown(page.find("rehearsalNote")));
        QVERIFY(!FOUND(page.find("sendReminders"))->isEnabled());
    }

    void talent() {
        Opened at;
        QVERIFY(at.open(roomDay(), Screen::talent));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QVERIFY(shown(page.find("chooseTalent")));
        QVERIFY(page.click(page.find("openRoster")));
        QCOMPARE(store.screen(), Screen::roster);

        store.setSelectedPersonId(QStringLiteral("rehearsal-3"));
        store.setScreen(Screen::talent);
        QVERIFY(page.settle());
        QCOMPARE(page.text("talentName"), "Tom Fischer");
        QCOMPARE(page.text("talentArrival"), "Scheduled");
        QCOMPARE(page.text("location"), "Studio A");
        QCOMPARE(page.text("roomAction-checkIn"), "Check in");
        QCOMPARE(page.text("roomAction-noShow"), "Mark no-show");
        QVERIFY(FOUND(page.find("recordTake"))->isEnabled());

        // One filled button: recording leads until the evaluation may be saved, then saving it does; chosen
        // strengths are tinted, not filled.
        QCOMPARE(page.filledButtons(), QStringList{"recordTake"});

        // An evaluation: four stars, notes, two strengths, saved on this device.
        QVERIFY(!FOUND(page.find("saveEvaluation"))->isEnabled());
        QVERIFY(page.click(page.find("star-4")));
        QCOMPARE(page.text("ratingCaption"), "4 of 5");
        QVERIFY(at.type("notes", "Warm, precise and unhurried."));
        QCOMPARE(page.text("notesCounter"), "28 / 5,000");
        QVERIFY(page.click(page.find("strength-Strong presence")));
        QVERIFY(page.click(page.find("strength-Great delivery")));
        QVERIFY(page.click(page.find("saveEvaluation")));
        QCOMPARE(store.notice(), QStringLiteral("Evaluation saved on this device"));
        QCOMPARE(store.workspace()->evaluations.size(), 1);
        QCOMPARE(store.workspace()->evaluations.first().strengths,
                 QStringList({"Great delivery", "Strong presence"}));
        QCOMPARE(page.text("evaluationStatus"), "Saved locally · Consider");
        QCOMPARE(page.filledButtons(), QStringList{"saveEvaluation"});
        page.shot("Talent");

        // Too long notes: counted as people read them, and the form refuses to save.
        FOUND(page.find("notes"))->setProperty("text", QString(QStringLiteral("🎭")).repeated(5001));
        QVERIFY(page.settle());
        QCOMPARE(page.text("notesCounter"), "5001 / 5,000");
        QVERIFY(!FOUND(page.find("saveEvaluation"))->isEnabled());
        QCOMPARE(page.filledButtons(), QStringList{"recordTake"});

        // Room actions move the person on.
        QVERIFY(page.click(page.find("roomAction-checkIn")));
        QCOMPARE(page.text("talentArrival"), "Checked in");
        QCOMPARE(page.text("roomAction-start"), "Call into room");
        QCOMPARE(page.text("roomAction-signOut"), "Sign out of session");

        // Another person empties the form.
        store.setSelectedPersonId(QStringLiteral("rehearsal-7"));
        QVERIFY(page.settle());
        QCOMPARE(page.text("talentArrival"), "Done");
        QVERIFY(!page.find("roomAction-done"));
        QCOMPARE(page.text("ratingCaption"), "Choose a rating");
        QCOMPARE(page.text("notes"), QString());
    }

    void kiosk() {
        Opened at;
        QVERIFY(at.open(roomDay(), Screen::kiosk));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(page.text("pageTitle"), "Self check-in");
        QVERIFY(FOUND(page.find("scanMyCode"))->isEnabled());
        QVERIFY(shown(page.find("startKiosk")));
        // The guest's action is the filled one; starting the locked display is for staff, tinted.
        QCOMPARE(page.filledButtons(), QStringList{"scanMyCode"});

        // Two characters find nobody; three do.
        QVERIFY(at.type("nameSearch", "To"));
        QVERIFY(!page.find("result-rehearsal-3"));
        QVERIFY(at.type("nameSearch", "m"));
        QVERIFY(shown(page.find("result-rehearsal-3")));
        // People who arrived are never offered: Marcus is checked in.
        QVERIFY(at.type("nameSearch", "\b\b\bMarcus"));
        QVERIFY(!page.find("result-rehearsal-1"));
        QVERIFY(at.type("nameSearch", QString(6, u'\b') + "Tom"));
        page.shot("Kiosk");

        QVERIFY(page.click(page.find("result-rehearsal-3")));
        QObject *dialog = page.root()->findChild<QObject *>("confirmCheckIn");
        QVERIFY(dialog);
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(page.text("sheetTitle"), "Check in as Tom F.?");
        QVERIFY(page.click(page.find("confirmCancel")));
        QVERIFY(!dialog->property("visible").toBool());
        QCOMPARE(personOf(store, "rehearsal-3").arrival(), Arrival::scheduled);
        QCOMPARE(page.text("nameSearch"), "Tom");

        QVERIFY(page.click(page.find("result-rehearsal-3")));
        QVERIFY(page.click(page.find("confirmYes")));
        QCOMPARE(personOf(store, "rehearsal-3").arrival(), Arrival::waiting);
        QCOMPARE(page.text("confirmationText"), "You’re checked in, Tom.");
        QCOMPARE(page.text("nameSearch"), QString());
        QVERIFY(!page.find("result-rehearsal-3"));
    }

    void lockedKioskAdmitsOnlyItsProduction() {
        // The kiosk is locked to the rehearsal production; another production's talent cannot check in on
        // it, even once the store has moved to that production.
        Opened at;
        const Workspace workspace = roomDay(true, [](Workspace &locked) {
            locked.publicDisplay =
                PublicDisplay(QStringLiteral("kiosk"), production, locked.days.first().date);
            locked.productions.append(
                Production(QStringLiteral("p-2"), QStringLiteral("Other"), "Org", true));
            Person zara(QStringLiteral("z-1"), QStringLiteral("Zara"), QStringLiteral("Quinn"),
                        QStringLiteral("Lead"));
            locked.days.append(SessionDay(QStringLiteral("p-2"), locked.days.first().date, {zara},
                                          locked.days.first().preparedAt, 1));
        });
        QVERIFY(at.open(workspace, Screen::today, {}, QStringLiteral("RootView")));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QVERIFY(shown(page.find("nameSearch")));
        QVERIFY(!shown(page.find("startKiosk")));
        QVERIFY(!page.find("pages"));

        store.setProductionId(QStringLiteral("p-2"));
        QVERIFY(at.type("nameSearch", "Zara"));
        QVERIFY(page.click(page.find("result-z-1")));
        QVERIFY(page.click(page.find("confirmYes")));
        QCOMPARE(WorkspaceFixture::personOf(*store.workspace(), "z-1").arrival(), Arrival::scheduled);
        QVERIFY(store.error());
        QCOMPARE(page.text("alertMessage"),
                 "Please ask a member of the casting team for help. Your change has not been confirmed.");
        QCOMPARE(page.text("confirmationText"), QString());
        QVERIFY(page.click(page.find("alertOk")));

        store.setProductionId(production);
        QVERIFY(at.type("nameSearch", QString(4, u'\b') + "Hana"));
        QVERIFY(page.click(page.find("result-rehearsal-6")));
        QVERIFY(page.click(page.find("confirmYes")));
        QCOMPARE(personOf(store, "rehearsal-6").arrival(), Arrival::waiting);
        QCOMPARE(page.text("confirmationText"), "You’re checked in, Hana.");
    }

    void lobby() {
        Opened at;
        QVERIFY(at.open(roomDay(), Screen::lobby));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(page.text("pageTitle"), "Lobby board");
        QCOMPARE(page.text("lobbyProduction"), "The Quiet Harbour");

        QVERIFY(page.click(page.find("startLobby")));
        QVERIFY(store.workspace()->publicDisplay);
        QCOMPARE(store.workspace()->publicDisplay->mode, QStringLiteral("lobby"));
        QVERIFY(!shown(page.find("startLobby")));
    }

    void publicDisplays() {
        // Locked into the board, the window shows it alone; staff unlock it with the owner's proof.
        Opened at;
        const Workspace workspace = roomDay(true, [](Workspace &locked) {
            locked.publicDisplay =
                PublicDisplay(QStringLiteral("lobby"), production, locked.days.first().date);
        });
        QVERIFY(at.open(workspace, Screen::today, {}, QStringLiteral("RootView")));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QVERIFY(shown(page.find("inTheRoom")));
        QVERIFY(!shown(page.find("startLobby")));
        QVERIFY(!page.find("nameSearch"));
        page.shot("Lobby");

        QVERIFY(page.click(page.find("staffUnlock")));
        QTRY_VERIFY_WITH_TIMEOUT(!store.workspace()->publicDisplay, patience);
        QCOMPARE(store.screen(), Screen::roster);
        QVERIFY(!page.find("inTheRoom"));
    }
};

QTEST_MAIN(TstAppRoomPages)
#include "tst_app_room_pages.moc"
