/*
 * Drives the two check-in views, ScanCheckInSheet and CheckInReminderSheet, through their C++
 * methods against a store that StoreHarness starts with a fake service. A typical case fixes the
 * clock, builds a workspace from the fixture, starts the store, acts on a sheet, then compares
 * three things: the sheet's message, the store's workspace and the requests the service recorded.
 * Scan cases start through offlineStore, so a check-in shows up as a queued operation rather than
 * a request. In each case the harness is declared before the sheet, so the sheet is destroyed
 * while its store still exists.
 */
#include "CheckInCode.h"
#include "Clock.h"
#include "DudidirError.h"
#include "FileSizeLimit.h"
#include "Instant.h"
#include "PictureCamera.h"
#include "ShownCode.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"
#include "views/CheckInReminderSheet.h"
#include "views/ScanCheckInSheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using WorkspaceFixture::FixedClock;

namespace {

const QString production = WorkspaceFixture::production;
// Has to stay 2026-03-04: reminderBody compares against that text literally, and the "another day"
// cases move the store to 2026-03-05 to leave it.
const QString date = WorkspaceFixture::date;
// Serves both to register the fake reply and to look up recorded requests, so a typing error here
// would make the checks for "no request" pass for nothing.
const QString remindersPath = QStringLiteral("/api/session-sheets/checkin-reminders");
// Generous: a loaded machine may take seconds to start a camera pipeline.
constexpr int patience = 20000;

// Builds the code with the same function the refusal rows use for a foreign production, so a valid
// and a refused code differ only in their ids.
QString deskCode(const QString &audition) {
    return CheckInCode::desk(production, audition);
}

QString checkedIn(const QString &firstName) {
    return QStringLiteral("\u2713 ") + firstName +
           QStringLiteral(" is checked in \u00B7 saved on this computer. Ready for the next code.");
}

// Covers an empty field, someone removed from the roster and another production's code alike: the
// sheet does not tell the operator which of them it was.
const QString noMatch = QStringLiteral(
    "This code does not match the saved session. Ask the casting team to check the date and roster.");
// Separate from noMatch because the code did name someone on the roster, only someone whose
// arrival is already past "scheduled".
const QString movedOn = QStringLiteral("This audition has already checked in or moved on.");
// Some tests below declare a local of the same name, often a Workspace, which hides this constant
// inside them.
const QString changed = QStringLiteral("The signed-in account changed. Please try again.");

// A store for the scan sheet whose camera shows `picture` (none: no camera at all), and whose service cannot
// be reached, so that every check-in waits on this device.
DudidirStore &offlineStore(StoreHarness &harness, const Workspace &workspace, const QImage &picture) {
    auto camera = std::make_shared<PictureCamera>(picture);
    // One argument decides both cases: QImage() is null, so the camera reports itself missing,
    // while a picture from shownCode() is not.
    camera->missing = picture.isNull();
    DudidirStore::Dependencies dependencies;
    dependencies.scannerCamera = camera;
    DudidirStore &store = harness.startSignedIn(workspace, std::move(dependencies));
    // Registered once startSignedIn() has returned, so the dropped connection governs the account
    // requests made from then on.
    harness.service.on("GET", "/api/auth/me", FakeDudidirService::dropped());
    return store;
}

// The queued operations of a kind.
RecordList<Operation> queued(const Workspace &workspace, const QString &kind) {
    // Builds a separate list, so a test has to call this again after the store moves on; an
    // earlier result does not follow the workspace.
    RecordList<Operation> found;
    for (const Operation &operation : workspace.operations) {
        if (operation.kind == kind)
            found.append(operation);
    }
    return found;
}

// The fixture's workspace whose day has `scheduled` more people who have not arrived ("S001", …) after its
// own.
Workspace withScheduled(int scheduled) {
    Workspace workspace = WorkspaceFixture::workspace();
    // The number is padded to three digits: 7 gives "S007" and 129 gives "S129". Appending keeps
    // the fixture's own people in front, which the tests of roster order and of the first hundred
    // rely on.
    for (int i = 1; i <= scheduled; ++i)
        workspace.days.first().people.append(
            WorkspaceFixture::person(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'))));
    return workspace;
}

} // namespace

// The check-in sheets: the reminder request with its selection, body and every outcome.
class TstAppCheckInSheets : public QObject {
    Q_OBJECT

private slots:
    // --- scanning ---
    void scannedCodeChecksInOffline();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once for each
    // row, so renaming one means renaming both. QFETCH finds a column by the variable's name and
    // type.
    void typedCodeChecksIn_data();
    void typedCodeChecksIn();
    void refusals_data();
    void refusals();
    void checkInNotSavedWhenTheVaultFails();
    void oneCodeAtATime();
    void watchClosesTheSheet_data();
    void watchClosesTheSheet();
    void watchRunsEveryTwoSeconds();
    void noWorkspaceNoSheet();

    // --- reminders ---
    void reminderChosen();
    void reminderBody();
    void reminderResult_data();
    void reminderResult();
    void reminderFailure_data();
    void reminderFailure();
    void reminderSelectionAndRequest();
    void reminderOutcomes_data();
    void reminderOutcomes();
    void reminderNotSent_data();
    void reminderNotSent();
    void reminderDropsTalentWhoArrived();
};

// --- scanning ---

void TstAppCheckInSheets::scannedCodeChecksInOffline() {
    const FixedClock clock;
    StoreHarness harness;
    DudidirStore &store = offlineStore(harness, WorkspaceFixture::workspace(),
                                       shownCode(deskCode(QStringLiteral("a-scheduled"))));
    ScanCheckInSheet sheet(&store, nullptr);
    QVERIFY(sheet.hasContext());
    // Gives the field something to lose; without it, the later check that the camera's check-in
    // empties the field would pass on a field that was empty all along.
    sheet.setCode(QStringLiteral("typed half"));
    sheet.open();

    // Camera frames arrive through the event loop, so the message is polled for. Once it appears
    // the check-in is complete, and the checks below need no further waiting.
    QTRY_COMPARE_WITH_TIMEOUT(sheet.message(), checkedIn(QStringLiteral("First a-scheduled")), patience);
    QVERIFY(sheet.scanner()->ready());
    // A check-in by camera also clears what had been typed.
    QCOMPARE(sheet.code(), QString());
    const Person &person = WorkspaceFixture::personOf(*store.workspace(), QStringLiteral("a-scheduled"));
    // The arrival changes on this device at once, before the service has been asked anything.
    QCOMPARE(person.arrival(), Arrival::waiting);
    RecordList<Operation> checkIns = queued(*store.workspace(), QStringLiteral("checkIn"));
    QCOMPARE(checkIns.size(), 1);
    QCOMPARE(checkIns.first().auditionId, QStringLiteral("a-scheduled"));
    QVERIFY(StoreHarness::savedAsPublished(store));

    // The room's pass finds no service: the check-in waits on this device.
    harness.settle();
    // Both checks are needed. The account request shows that the store did try the service; only
    // then does the empty list of check-in posts mean that it stopped there, and not that nothing
    // ran.
    QVERIFY(!harness.service.requests("GET", "/api/auth/me").isEmpty());
    QVERIFY(harness.service.requests("POST", "/api/session-sheets/staff-checkin/a-scheduled").isEmpty());
    checkIns = queued(*store.workspace(), QStringLiteral("checkIn"));
    QCOMPARE(checkIns.size(), 1);
    // A lost connection is no failure of the check-in: the operation stays pending for a later
    // pass and the store raises no error.
    QCOMPARE(checkIns.first().state, Delivery::pending);
    QCOMPARE(checkIns.first().message, QStringLiteral("Saved on this device"));
    QVERIFY(!store.error());

    // The camera does not read the same code twice; a USB scanner typing it again is told why nothing
    // happens, and the code stays in the field.
    const QString again = deskCode(QStringLiteral("a-scheduled")) + QStringLiteral("\r\n");
    sheet.setCode(again);
    sheet.submit();
    QCOMPARE(sheet.message(), movedOn);
    QCOMPARE(sheet.code(), again);
    // Someone removed from the roster has no code that checks them in.
    sheet.setCode(deskCode(QStringLiteral("a-absent")));
    sheet.submit();
    QCOMPARE(sheet.message(), noMatch);
    // Neither of the two refusals above added an operation; the one from the camera is still the
    // only one.
    QCOMPARE(queued(*store.workspace(), QStringLiteral("checkIn")).size(), 1);

    // The spy has to exist before close(), or it could miss the signal.
    QSignalSpy stopped(sheet.scanner(), &CheckInScanner::stopped);
    sheet.close();
    QVERIFY(!sheet.scanner()->ready());
    // wait() counts only signals that arrive while it runs. The scanner therefore stops in two
    // steps: ready() is false as soon as close() returns, and stopped follows from the event loop.
    QVERIFY(stopped.wait(patience));
}

// The rows vary what may surround or replace a desk code and still lead to the same person. Line
// ends after the code are accepted, whereas refusals_data() shows that a space before it is not.
void TstAppCheckInSheets::typedCodeChecksIn_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("person");
    const QString desk = deskCode(QStringLiteral("a-scheduled"));
    QTest::newRow("desk code with CR LF") << desk + "\r\n"
                                          << "a-scheduled";
    QTest::newRow("desk code with LF") << desk + "\n"
                                       << "a-scheduled";
    QTest::newRow("desk code as pasted") << desk << "a-scheduled";
    // The last part of this link is the token that typedCodeChecksIn() gives to "a-scheduled". The
    // two literals must stay equal, or the row finds nobody.
    QTest::newRow("personal link with CR")
        << DudidirEnvironment::webOrigin + "/portal/audition-checkin/0123456789abcdef01234567\r"
        << "a-scheduled";
}

void TstAppCheckInSheets::typedCodeChecksIn() {
    QFETCH(QString, typed);
    QFETCH(QString, person);
    const FixedClock clock;
    Workspace workspace = WorkspaceFixture::workspace();
    // Set before the store starts, so the token belongs to the workspace the store signs in with.
    // The rows with desk codes do not depend on it.
    WorkspaceFixture::personOf(workspace, QStringLiteral("a-scheduled")).checkinToken =
        QStringLiteral("0123456789abcdef01234567");
    StoreHarness harness;
    // No camera: the field is the way in.
    DudidirStore &store = offlineStore(harness, workspace, QImage());
    ScanCheckInSheet sheet(&store, nullptr);
    sheet.open();
    // Waits until the scanner has given up on a camera, so what follows shows that typing still
    // works in that state.
    QTRY_COMPARE_WITH_TIMEOUT(sheet.scanner()->problem(), CheckInScanner::noCamera, patience);

    sheet.setCode(typed);
    sheet.submit();
    // Compared without waiting: submit() does the whole check-in, saving included, before it
    // returns.
    QCOMPARE(sheet.message(), checkedIn(QStringLiteral("First a-scheduled")));
    QCOMPARE(sheet.code(), QString());
    QCOMPARE(WorkspaceFixture::personOf(*store.workspace(), person).arrival(), Arrival::waiting);
    QCOMPARE(queued(*store.workspace(), QStringLiteral("checkIn")).size(), 1);
    // Reads the operations back from what was saved, since a check-in held only in memory would be
    // lost when the application ends.
    QCOMPARE(StoreHarness::saved()->operations, store.workspace()->operations);
    QCOMPARE(store.notice(), QStringLiteral("First a-scheduled Last \u00B7 saved on this device"));
}

void TstAppCheckInSheets::refusals_data() {
    // Names a change that refusals() makes before submitting; an empty text means that the typed
    // code alone causes the refusal.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString scheduled = deskCode(QStringLiteral("a-scheduled"));
    QTest::newRow("empty field") << ""
                                 << "" << noMatch;
    QTest::newRow("someone who arrived") << "" << deskCode(QStringLiteral("a-waiting")) << movedOn;
    QTest::newRow("someone in the room") << "" << deskCode(QStringLiteral("a-room")) << movedOn;
    QTest::newRow("removed from the roster") << "" << deskCode(QStringLiteral("a-absent")) << noMatch;
    // Well formed, but made from a different production's id, so the production inside the code
    // has to be compared as well as the audition.
    QTest::newRow("another production's code")
        << "" << CheckInCode::desk(QStringLiteral("p-ro"), "r-1") << noMatch;
    QTest::newRow("spaces around the code") << ""
                                            << " " + scheduled << noMatch;
    // Matching respects case: the capitals turn "a-scheduled" into "A-SCHEDULED", which is not an
    // id on the roster.
    QTest::newRow("capitals") << "" << scheduled.toUpper() << noMatch;
    // 513 is the first length over the limit. Such a text gets an answer of its own instead of
    // noMatch.
    QTest::newRow("longer than 512 characters")
        << "" << QString(513, u'x') << "This is not a Voridez check-in code.";
    QTest::newRow("recording") << "recording" << scheduled << "Finish recording before scanning.";
    QTest::newRow("another day") << "another day" << scheduled << changed;
    QTest::newRow("signed out") << "signed out" << scheduled << changed;
    QTest::newRow("day no longer saved") << "not prepared" << scheduled << changed;
    // The expected text comes from the error itself, so this row checks which error is shown and
    // not how it is worded.
    QTest::newRow("offline access lapsed")
        << "lapsed" << scheduled << DudidirError::expired().errorDescription();
    QTest::newRow("roster id without a desk code")
        << "bad id" << scheduled << DudidirError::scope().errorDescription();
}

void TstAppCheckInSheets::refusals() {
    QFETCH(QString, situation);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const FixedClock clock;
    Workspace workspace = WorkspaceFixture::workspace();
    // An id that cannot be part of a desk code, ahead of everyone the code could name.
    if (situation == QLatin1String("bad id"))
        workspace.days.first().people.prepend(WorkspaceFixture::person(QStringLiteral("a/b")));
    StoreHarness harness;
    DudidirStore &store = offlineStore(harness, workspace, QImage());
    // The sheet is never opened here, so neither the camera nor the periodic watch takes part:
    // submit() has to find each of these problems by itself.
    ScanCheckInSheet sheet(&store, nullptr);
    // These changes come after the sheet was built and so alter the store beneath it. With
    // "another day" the typed code would still fit the day the sheet was made for, yet the answer
    // must be that the context changed.
    if (situation == QLatin1String("recording"))
        store.setIsRecording(true);
    else if (situation == QLatin1String("another day"))
        store.setDate(QStringLiteral("2026-03-05"));
    else if (situation == QLatin1String("signed out"))
        store.setWorkspace(std::nullopt);
    else if (situation == QLatin1String("not prepared")) {
        // The store's workspace is replaced, not edited in place: copy it, change the copy, hand
        // it back through setWorkspace().
        Workspace unsaved = *store.workspace();
        unsaved.days.first().preparedAt.reset();
        store.setWorkspace(unsaved);
    } else if (situation == QLatin1String("lapsed"))
        Clock::set([] { return WorkspaceFixture::now + 259201; });
    // Taken after the situation is set up, so the comparison below covers submit() alone. When
    // signed out, both sides are empty optionals and compare equal.
    const std::optional<Workspace> before = store.workspace();

    sheet.setCode(typed);
    sheet.submit();
    QCOMPARE(sheet.message(), message);
    // The typed code stays for correction; nothing changed and nothing reached the alert.
    QCOMPARE(sheet.code(), typed);
    QCOMPARE(store.workspace(), before);
    QVERIFY(!store.error());
}

void TstAppCheckInSheets::checkInNotSavedWhenTheVaultFails() {
    const FixedClock clock;
    StoreHarness harness;
    DudidirStore &store = offlineStore(harness, WorkspaceFixture::workspace(), QImage());
    ScanCheckInSheet sheet(&store, nullptr);
    const std::optional<Workspace> before = store.workspace();
    sheet.setCode(deskCode(QStringLiteral("a-scheduled")));
    {
        // The limit lasts only for this block. It must be gone before the second submit() below,
        // which needs its save to succeed.
        const FileSizeLimit full(64);
        sheet.submit();
    }
    QCOMPARE(sheet.message(),
             QStringLiteral("Check-in was not saved. Please ask the casting team for help."));
    // The store shows its own reason; the person is still to be checked in.
    QVERIFY(store.error());
    // A check-in is published only if it could be saved: after the failure the workspace equals
    // the earlier copy, with no arrival and no queued operation.
    QCOMPARE(store.workspace(), before);
    QCOMPARE(sheet.code(), QString());

    // A failed save empties the field, unlike a refusal, which keeps the text, so the code is
    // entered again. Success now shows that the failed attempt left no trace that would make the
    // person count as arrived.
    sheet.setCode(deskCode(QStringLiteral("a-scheduled")));
    sheet.submit();
    QCOMPARE(sheet.message(), checkedIn(QStringLiteral("First a-scheduled")));
}

void TstAppCheckInSheets::oneCodeAtATime() {
    // A code arriving while another is being confirmed is ignored: one code is confirmed at a time, and the
    // second person is checked in only when their code comes again.
    const FixedClock clock;
    Workspace workspace = WorkspaceFixture::workspace();
    workspace.days.first().people.append(WorkspaceFixture::person(QStringLiteral("a-second")));
    StoreHarness harness;
    DudidirStore &store = offlineStore(harness, workspace, QImage());
    ScanCheckInSheet sheet(&store, nullptr);
    // Checking in the second person would itself change the workspace and call this slot again;
    // the flag limits it to one nested call.
    bool nested = false;
    connect(&store, &DudidirStore::workspaceChanged, &sheet, [&] {
        if (nested)
            return;
        nested = true;
        // Runs inside the outer receive(), because the store announces the changed workspace while
        // the first check-in is still under way.
        sheet.receive(deskCode(QStringLiteral("a-second")));
    });
    sheet.receive(deskCode(QStringLiteral("a-scheduled")));
    // The message still belongs to the first person, so the nested call did not overwrite it
    // either.
    QCOMPARE(sheet.message(), checkedIn(QStringLiteral("First a-scheduled")));
    QCOMPARE(WorkspaceFixture::personOf(*store.workspace(), QStringLiteral("a-second")).arrival(),
             Arrival::scheduled);
    // The outer call has returned by now, so the same code is accepted. It had been dropped, not
    // kept for later.
    sheet.receive(deskCode(QStringLiteral("a-second")));
    QCOMPARE(sheet.message(), checkedIn(QStringLiteral("First a-second")));
}

void TstAppCheckInSheets::watchClosesTheSheet_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("signed out") << "signed out";
    QTest::newRow("another production") << "production";
    QTest::newRow("another day") << "date";
    QTest::newRow("public display ended") << "unlocked";
    QTest::newRow("day no longer saved") << "not prepared";
}

void TstAppCheckInSheets::watchClosesTheSheet() {
    QFETCH(QString, change);
    const FixedClock clock;
    Workspace workspace = WorkspaceFixture::workspace();
    // Set for every row, although only "unlocked" removes it; the other rows thus show the sheet
    // closing while the public display is still in force.
    workspace.publicDisplay = PublicDisplay(QStringLiteral("kiosk"), production, date);
    StoreHarness harness;
    // The picture holds readable text that is no check-in code. The camera gets ready and keeps
    // running, but no check-in alters the workspace under test.
    DudidirStore &store = offlineStore(harness, workspace, shownCode(QStringLiteral("no code of ours")));
    ScanCheckInSheet sheet(&store, nullptr);
    sheet.open();
    // The scanner must be ready first, or finding it not ready at the end would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(sheet.scanner()->ready(), patience);
    QSignalSpy dismissed(&sheet, &ScanCheckInSheet::dismissed);

    // A tick while the context holds changes nothing.
    sheet.watch();
    QVERIFY(dismissed.isEmpty());
    QVERIFY(sheet.scanner()->ready());

    // A copy to edit for the last two branches. The first three change the store directly and
    // leave it unused.
    Workspace changed = *store.workspace();
    if (change == QLatin1String("signed out"))
        store.setWorkspace(std::nullopt);
    else if (change == QLatin1String("production"))
        store.setProductionId(WorkspaceFixture::readOnly);
    else if (change == QLatin1String("date"))
        store.setDate(QStringLiteral("2026-03-05"));
    else if (change == QLatin1String("unlocked")) {
        changed.publicDisplay.reset();
        store.setWorkspace(changed);
    } else if (change == QLatin1String("not prepared")) {
        changed.days.first().preparedAt.reset();
        store.setWorkspace(changed);
    }
    QSignalSpy stopped(sheet.scanner(), &CheckInScanner::stopped);
    // Called directly instead of waiting for the timer. This function runs no event loop between
    // the change and this call, so the sheet's own tick cannot come first and the count below is
    // exactly one.
    sheet.watch();
    QCOMPARE(dismissed.size(), 1);
    QVERIFY(!sheet.scanner()->ready());
    QVERIFY(stopped.wait(patience));
}

void TstAppCheckInSheets::watchRunsEveryTwoSeconds() {
    // Opened for a day that was never saved for offline work, the sheet closes itself at the first tick.
    const FixedClock clock;
    Workspace workspace = WorkspaceFixture::workspace();
    workspace.days.first().preparedAt.reset();
    StoreHarness harness;
    DudidirStore &store = offlineStore(harness, workspace, QImage());
    ScanCheckInSheet sheet(&store, nullptr);
    QSignalSpy dismissed(&sheet, &ScanCheckInSheet::dismissed);
    // Started just before open(), so the measured time covers the whole interval up to the first
    // tick.
    QElapsedTimer waited;
    waited.start();
    sheet.open();
    QVERIFY(dismissed.wait(patience));
    // Qt's coarse timers may fire up to 5 percent early, which for two seconds is 100 ms; hence
    // the allowance. A sheet that closed as soon as it opened would fail here.
    QVERIFY(waited.elapsed() >= ScanCheckInSheet::watchInterval - 100);
}

// Without a workspace both sheets can still be constructed, but they report no context.
void TstAppCheckInSheets::noWorkspaceNoSheet() {
    StoreHarness harness;
    DudidirStore &store = harness.start({}, false);
    ScanCheckInSheet scan(&store, nullptr);
    QVERIFY(!scan.hasContext());
    scan.open();
    scan.setCode(deskCode(QStringLiteral("a-scheduled")));
    scan.submit();
    // Stays empty instead of showing noMatch: without a context submit() does not get as far as
    // judging the code.
    QCOMPARE(scan.message(), QString());
    CheckInReminderSheet reminders(&store, nullptr);
    QVERIFY(!reminders.hasContext());
}

// --- reminders ---

void TstAppCheckInSheets::reminderChosen() {
    const Workspace workspace = withScheduled(2);
    const RecordList<Person> people = workspace.days.first().people;
    // Roster order, candidates only: the arrived and the removed are never reminded, even when selected.
    QCOMPARE(CheckInReminderSheet::chosen(people, {"S002", "a-waiting", "a-absent", "S001", "a-scheduled"}),
             QStringList({"a-scheduled", "S001", "S002"}));
    // An empty selection means nobody; it is not read as "everyone".
    QCOMPARE(CheckInReminderSheet::chosen(people, {}), QStringList());
}

void TstAppCheckInSheets::reminderBody() {
    const QJsonObject body = CheckInReminderSheet::requestBody(date, {"A2", "A1"}, true, false,
                                                               "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    // QJsonObject writes its keys in sorted order, which makes a comparison of bytes possible. The
    // array is not sorted: "A2" stays before "A1", so the caller's order reaches the service.
    QCOMPARE(
        QJsonDocument(body).toJson(QJsonDocument::Compact),
        QByteArray(R"({"auditionIds":["A2","A1"],"channels":{"email":true,"sms":false},"date":"2026-03-04",)"
                   R"("requestId":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"})"));
}

// Only a message that is a text and not empty is shown as it came. Each other shape of reply falls
// back to one fixed sentence, which claims no more than that the request finished.
void TstAppCheckInSheets::reminderResult_data() {
    QTest::addColumn<QJsonValue>("reply");
    QTest::addColumn<QString>("message");
    const QString finished =
        QStringLiteral("The reminder request finished. Check delivery status with ORV before sending again.");
    QTest::newRow("message") << QJsonValue(QJsonObject{{"message", "3 reminders queued."}})
                             << "3 reminders queued.";
    QTest::newRow("no message") << QJsonValue(QJsonObject{{"sent", 3}}) << finished;
    QTest::newRow("message not text") << QJsonValue(QJsonObject{{"message", 3}}) << finished;
    QTest::newRow("empty message") << QJsonValue(QJsonObject{{"message", ""}}) << finished;
    QTest::newRow("not an object") << QJsonValue(QJsonArray{"message"}) << finished;
}

void TstAppCheckInSheets::reminderResult() {
    QFETCH(QJsonValue, reply);
    QFETCH(QString, message);
    QCOMPARE(CheckInReminderSheet::result(reply), message);
}

void TstAppCheckInSheets::reminderFailure_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("attempted");
    QTest::addColumn<QString>("message");
    const QString incomplete =
        QStringLiteral(" Delivery may be incomplete; check with ORV before sending again.");
    // The one failure after an attempt that carries no warning about incomplete delivery, because
    // its text already says that nothing was sent.
    QTest::newRow("404 after the request")
        << 404 << true
        << "Reminders are not available on this server yet. No reminders were sent by this request.";
    QTest::newRow("refused after the request") << 500 << true << "Server down." + incomplete;
    // This row and the next use the same error and differ only in `attempted`. The flag alone
    // decides whether the warning is added, since before the request nothing can have gone out.
    QTest::newRow("before the request") << 0 << false << "The signed-in account changed. Please try again.";
    QTest::newRow("changed after the request")
        << 0 << true << "The signed-in account changed. Please try again." + incomplete;
}

void TstAppCheckInSheets::reminderFailure() {
    QFETCH(int, status);
    QFETCH(bool, attempted);
    QFETCH(QString, message);
    // Status 0 is no reply of a server here: it selects the error for a changed account instead of
    // a refusal.
    const DudidirError error =
        status ? DudidirError::refused(status, QStringLiteral("Server down.")) : DudidirError::changed();
    QCOMPARE(CheckInReminderSheet::failure(std::make_exception_ptr(error), attempted), message);
}

void TstAppCheckInSheets::reminderSelectionAndRequest() {
    const FixedClock clock;
    StoreHarness harness;
    // 129 added people and the fixture's own scheduled one make 130 candidates, enough to go past
    // the limit of 100.
    DudidirStore &store = harness.startSignedIn(withScheduled(129));
    harness.service.on(
        "POST", remindersPath,
        FakeDudidirService::json(200, QJsonObject{{"message", "Reminders queued for 99 talent."}}));
    CheckInReminderSheet sheet(&store, nullptr);
    QVERIFY(sheet.hasContext());
    sheet.open();

    // 130 candidates (the fixture's scheduled person first): the first 100 are chosen.
    const auto candidates = sheet.property("candidates").value<QList<CheckInReminderSheet::Candidate>>();
    QCOMPARE(candidates.size(), 130);
    QCOMPARE(candidates.first().map().value("id").toString(), QStringLiteral("a-scheduled"));
    // Index 0 is "a-scheduled", so index n holds person n of the added ones: index 99 is "S099",
    // the hundredth and last one chosen, and index 100 is "S100", the first left out.
    QVERIFY(candidates.at(99).map().value("selected").toBool());
    QVERIFY(!candidates.at(100).map().value("selected").toBool());
    QCOMPARE(sheet.sendTitle(), QStringLiteral("Send 100 reminders"));
    QCOMPARE(sheet.closeTitle(), QStringLiteral("Cancel"));
    QVERIFY(sheet.sendEnabled());

    // One more is too many; nothing is asked of the service, and the selection can still change.
    sheet.setSelected(QStringLiteral("S100"), true);
    QCOMPARE(sheet.sendTitle(), QStringLiteral("Send 101 reminders"));
    // send() checks the limit itself, before it counts as an attempt. That is why the sheet stays
    // usable and the same object can send properly further down.
    runTask(sheet.send());
    QCOMPARE(sheet.message(), QStringLiteral("Select between 1 and 100 people who have not checked in."));
    QVERIFY(!sheet.attempted());
    QVERIFY(sheet.choicesEnabled());
    QVERIFY(harness.service.requests("POST", remindersPath).isEmpty());

    // From 101 selected, dropping "S100" and "a-scheduled" leaves 99: exactly "S001" to "S099",
    // the ids expected in the request.
    sheet.setSelected(QStringLiteral("S100"), false);
    sheet.setSelected(QStringLiteral("a-scheduled"), false);
    sheet.setSms(false);
    QCOMPARE(sheet.sendTitle(), QStringLiteral("Send 99 reminders"));
    runTask(sheet.send());

    const QList<FakeDudidirService::Request> sent = harness.service.requests("POST", remindersPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("x-production-id"), production.toUtf8());
    const QJsonObject body = sent.first().json();
    QCOMPARE(body.value("date").toString(), date);
    QStringList expected;
    for (int i = 1; i <= 99; ++i)
        expected.append(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
    QCOMPARE(body.value("auditionIds").toVariant().toStringList(), expected);
    QCOMPARE(body.value("channels").toObject(), (QJsonObject{{"email", true}, {"sms", false}}));
    // The pattern accepts capital hex digits only. QUuid::toString() writes small letters and, by
    // default, braces, so its plain result would not match.
    QVERIFY(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(body.value("requestId").toString())
            .hasMatch());

    QCOMPARE(sheet.message(), QStringLiteral("Reminders queued for 99 talent."));
    QVERIFY(!sheet.sending());
    QCOMPARE(sheet.closeTitle(), QStringLiteral("Done"));
    // An attempt is final for this sheet: sending and the choices are both switched off, and
    // calling send() directly, as below, adds no request.
    QVERIFY(!sheet.sendEnabled());
    QVERIFY(!sheet.choicesEnabled());
    // One request per presentation.
    runTask(sheet.send());
    QCOMPARE(harness.service.requests("POST", remindersPath).size(), 1);
}

// Where the rows of reminderResult_data() and reminderFailure_data() test the wording alone, these
// send a real request through the store and expect the same sentences at the end.
void TstAppCheckInSheets::reminderOutcomes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("reply");
    QTest::addColumn<QString>("message");
    const QString incomplete =
        QStringLiteral(" Delivery may be incomplete; check with ORV before sending again.");
    QTest::newRow("finished without a message")
        << 200 << QJsonValue(QJsonObject{{"message", 7}})
        << "The reminder request finished. Check delivery status with ORV before sending again.";
    QTest::newRow("no reminders on this server")
        << 404 << QJsonValue(QJsonObject{{"message", "Not found"}})
        << "Reminders are not available on this server yet. No reminders were sent by this request.";
    QTest::newRow("refused") << 500 << QJsonValue(QJsonObject{{"message", "Messaging is down."}})
                             << "Messaging is down." + incomplete;
    // A refusal of the account shows in the sheet and does not lock the workspace.
    QTest::newRow("forbidden") << 403 << QJsonValue(QJsonObject{{"message", "Not allowed."}})
                               << "Not allowed." + incomplete;
}

void TstAppCheckInSheets::reminderOutcomes() {
    QFETCH(int, status);
    QFETCH(QJsonValue, reply);
    QFETCH(QString, message);
    const FixedClock clock;
    StoreHarness harness;
    DudidirStore &store = harness.startSignedIn();
    harness.service.on("POST", remindersPath, FakeDudidirService::json(status, reply));
    CheckInReminderSheet sheet(&store, nullptr);
    sheet.open();
    QSignalSpy changes(&sheet, &CheckInReminderSheet::changed);
    // startSend() returns with the request still open. No event loop runs before the next checks,
    // so the state while sending can be observed reliably.
    sheet.startSend();
    QVERIFY(sheet.sending());
    QCOMPARE(sheet.sendTitle(), QStringLiteral("Sending\u2026"));
    // Closing is blocked until the reply is in, so the outcome cannot be missed by leaving early.
    QVERIFY(!sheet.closeEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.sending(), 30000);

    QCOMPARE(sheet.message(), message);
    QCOMPARE(sheet.closeTitle(), QStringLiteral("Done"));
    QVERIFY(sheet.closeEnabled());
    QVERIFY(!sheet.sendEnabled());
    // The sheet keeps the failure to itself: the store raises no alert and the workspace remains.
    // An absent accessRevoked counts as not revoked.
    QVERIFY(!store.error());
    QVERIFY(store.workspace());
    QVERIFY(!store.workspace()->accessRevoked.value_or(false));
}

void TstAppCheckInSheets::reminderNotSent_data() {
    QTest::addColumn<QString>("situation");
    // What the button should say before sending. It does not always agree with the outcome: with a
    // public display or a day no longer saved it is enabled, and send() still has to stop the
    // request.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("message");
    const QString changed = QStringLiteral("The signed-in account changed. Please try again.");
    QTest::newRow("both channels off") << "no channel" << false << "";
    QTest::newRow("nobody selected") << "nobody" << false
                                     << "Select between 1 and 100 people who have not checked in.";
    QTest::newRow("rehearsal") << "rehearsal" << false << "";
    QTest::newRow("public display") << "public display" << true << "";
    QTest::newRow("another day meanwhile") << "another day" << false << changed;
    QTest::newRow("day no longer saved") << "not prepared" << true << changed;
}

void TstAppCheckInSheets::reminderNotSent() {
    QFETCH(QString, situation);
    QFETCH(bool, enabled);
    QFETCH(QString, message);
    const FixedClock clock;
    Workspace workspace = WorkspaceFixture::workspace();
    if (situation == QLatin1String("rehearsal"))
        workspace.rehearsal = true;
    if (situation == QLatin1String("public display"))
        workspace.publicDisplay = PublicDisplay(QStringLiteral("kiosk"), production, date);
    StoreHarness harness;
    DudidirStore &store = harness.startSignedIn(workspace);
    // A success is ready to be returned, so a request that slipped through would be answered and
    // recorded instead of failing for some other reason.
    harness.service.on("POST", remindersPath, FakeDudidirService::json(200, QJsonObject{}));
    CheckInReminderSheet sheet(&store, nullptr);
    sheet.open();
    // The sheet reports the rehearsal itself, so a view can tell why sending is disabled although
    // this case sets no message.
    QCOMPARE(sheet.rehearsal(), situation == QLatin1String("rehearsal"));

    if (situation == QLatin1String("no channel")) {
        sheet.setEmail(false);
        sheet.setSms(false);
    } else if (situation == QLatin1String("nobody")) {
        sheet.setSelected(QStringLiteral("a-scheduled"), false);
    } else if (situation == QLatin1String("another day")) {
        store.setDate(QStringLiteral("2026-03-05"));
    } else if (situation == QLatin1String("not prepared")) {
        Workspace changed = *store.workspace();
        changed.days.first().preparedAt.reset();
        store.setWorkspace(changed);
    }
    QCOMPARE(sheet.sendEnabled(), enabled);
    // The button guards the channels; the rest the sending itself checks.
    if (situation != QLatin1String("no channel"))
        runTask(sheet.send());
    QCOMPARE(sheet.message(), message);
    // Nothing went out, and the sheet may still send once the situation is mended.
    QVERIFY(!sheet.attempted());
    QVERIFY(harness.service.requests("POST", remindersPath).isEmpty());
}

void TstAppCheckInSheets::reminderDropsTalentWhoArrived() {
    const FixedClock clock;
    StoreHarness harness;
    DudidirStore &store = harness.startSignedIn(withScheduled(2));
    harness.service.on("POST", remindersPath, FakeDudidirService::json(200, QJsonObject{}));
    CheckInReminderSheet sheet(&store, nullptr);
    sheet.open();
    QCOMPARE(sheet.sendTitle(), QStringLiteral("Send 3 reminders"));

    // S001 checks in while the sheet is open: still selected, but no longer a candidate.
    Workspace changed = *store.workspace();
    // A check-in time is enough to turn a scheduled person into one who has arrived; no operation
    // is needed for it.
    WorkspaceFixture::personOf(changed, QStringLiteral("S001")).checkinTime =
        formatInstant(WorkspaceFixture::now);
    QSignalSpy changes(&sheet, &CheckInReminderSheet::changed);
    store.setWorkspace(changed);
    QVERIFY(!changes.isEmpty());
    // The selection itself is not pruned. Title, candidates and request each leave out those who
    // arrived, so 3 selected become 2 to send.
    QVERIFY(sheet.selected().contains(QStringLiteral("S001")));
    QCOMPARE(sheet.sendTitle(), QStringLiteral("Send 2 reminders"));
    QCOMPARE(sheet.property("candidates").value<QList<CheckInReminderSheet::Candidate>>().size(), 2);
    // And S002: one is left.
    WorkspaceFixture::personOf(changed, QStringLiteral("S002")).checkinTime =
        formatInstant(WorkspaceFixture::now);
    // `changed` still carries the arrival of S001, so after this both have arrived and only
    // "a-scheduled" remains.
    store.setWorkspace(changed);
    // One person also switches the title to the singular.
    QCOMPARE(sheet.sendTitle(), QStringLiteral("Send 1 reminder"));

    runTask(sheet.send());
    const QList<FakeDudidirService::Request> sent = harness.service.requests("POST", remindersPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().json().value("auditionIds").toVariant().toStringList(),
             QStringList({"a-scheduled"}));
}

// Supplies main(), which creates the application object and runs the private slots. The .moc file
// has to be included after the class, because a class with Q_OBJECT in a .cpp file gets its
// generated code that way.
QTEST_MAIN(TstAppCheckInSheets)
#include "tst_app_checkin_sheets.moc"
