/*
 * Drives a DudidirStore through password, second-factor, browser, passkey and Apple sign-in and
 * through sign-out, against a fake service that records requests and returns prepared replies. A
 * test builds a StoreHarness, prepares replies and saved state, starts the store, runs a sign-in
 * and then compares the store's properties with the requests sent, the stored secrets and the
 * saved workspace. Replies and saved files have to be in place before the step that reads them.
 * The API client's epoch is the shared sign of a reset: tests note it before an action and compare
 * it afterwards.
 */
#include "Clock.h"
#include "FakeSecurityKey.h"
#include "FileSizeLimit.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWindow>

using Reply = FakeDudidirService::Reply;
using WorkspaceFixture::FixedClock;

namespace {

const QString owner = WorkspaceFixture::owner;
// These texts are compared whole with what the store shows, so the typographic apostrophe counts
// as well as the words.
const QString cancelled = QStringLiteral("Sign-in cancelled. Choose a method when you’re ready.");
const QString changed = QStringLiteral("The signed-in account changed. Please try again.");
const QString signedIn = QStringLiteral("Signed in to ORV. Prepare a session before going offsite.");

// Login, the second-factor check and the browser and passkey endpoints can all answer with this
// pair. The value refresh-2 is the one expected under the "refresh" secret after a sign-in.
const QJsonObject tokens{{"token", "token-2"}, {"refreshToken", "refresh-2"}};

// Sorted by name on admission: "Archive" (read-only) comes first.
const QList<Production> admitted{Production("p-1", "Harbour", "Org", true),
                                 Production("p-ro", "Archive", "Org", false)};

// Renders requests as "METHOD /path" in the order the service lists them, so that one comparison
// checks method, path and sequence together.
QStringList paths(const FakeDudidirService &service) {
    QStringList found;
    for (const FakeDudidirService::Request &request : service.requests())
        found.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    return found;
}

// A browser sign-in window that shows nothing: the test answers in its place.
struct BrowserWindow {
    // Both start and completion are filled in when the store opens a session, so they hold nothing
    // useful before signInWithBrowser has been called.
    QUrl start;
    BrowserSession::Completion completion;
    // Inside this struct the name means this flag and hides the notice text of the same name
    // declared above.
    bool cancelled = false;

    // Builds the dependency handed to the store. Its factory keeps a raw pointer to this
    // BrowserWindow, so the object must stay where it is for as long as a sign-in can start or a
    // session can be cancelled.
    std::unique_ptr<BrowserSignIn> signIn() {
        return std::make_unique<BrowserSignIn>([this](const QUrl &address, BrowserSession::Completion done) {
            start = address;
            completion = std::move(done);
            cancelled = false;
            // A local class is enough because the store sees it just as a BrowserSession. It
            // records a cancel on the window and does not call the completion itself.
            class Session : public BrowserSession {
            public:
                explicit Session(BrowserWindow *window)
                    : m_window(window) {}
                // Reports success without showing anything, which leaves the sign-in pending until
                // the test calls returnToApp or cancels.
                bool start() override { return true; }
                void cancel() override { m_window->cancelled = true; }

            private:
                BrowserWindow *m_window;
            };
            return std::make_unique<Session>(this);
        });
    }

    // The web app returns to the callback with the state it was given and a code.
    void returnToApp() {
        // The state is read back from the address the store asked to open, so the callback belongs
        // to the sign-in that is running. Both values go into one arg call, which fills %1 and %2
        // in a single pass; a percent sign inside the state cannot be taken for a placeholder.
        const QString state = QUrlQuery(start).queryItemValue(QStringLiteral("state"));
        completion(
            QUrl(QStringLiteral("orv-casting://auth-callback?state=%1&code=%2").arg(state, QString(43, 'k'))),
            nullptr);
    }
};

// The visible main window a passkey prompt belongs to.
struct WorkspaceWindow {
    // The window gets its object name and size before it is shown, so it is complete by the time
    // anything can find it. Tests create it ahead of the harness, which also means it is destroyed
    // after the harness.
    WorkspaceWindow() {
        window.setObjectName(QStringLiteral("workspace"));
        window.resize(200, 200);
        window.show();
    }
    QWindow window;
};

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the test it is named after. The helper stands outside the slots so that it is not run as a
// test.
class TstAppStoreSignIn : public QObject {
    Q_OBJECT

    static void serveLogin(StoreHarness &harness, const Reply &reply) {
        harness.service.on("POST", "/api/auth/login", reply);
    }

private slots:
    void aFirstPasswordSignInCreatesTheOwnersWorkspace() {
        // The clock has to live for the whole test, because the times written during sign-in are
        // compared for equality with WorkspaceFixture::now.
        const FixedClock clock;
        StoreHarness harness;
        harness.serveAccount(owner, admitted);
        serveLogin(harness, FakeDudidirService::json(200, tokens));
        // With false as the second argument the store starts without opening a saved workspace,
        // which leaves it free to sign in. The tests that need an open workspace at once call
        // start without arguments.
        DudidirStore &store = harness.start({}, false);
        QStringList statuses;
        // Connected after start, so the list holds just the changes made by the sign-in. A cleared
        // status is recorded as "-" to make it visible in the list.
        connect(&store, &DudidirStore::signInStatusChanged, &store,
                [&] { statuses.append(store.signInStatus().value_or(QStringLiteral("-"))); });

        runTask(store.signIn(QStringLiteral(" \ta@b.c\t "), QStringLiteral(" pass word "),
                             QStringLiteral("999")));

        const QList<FakeDudidirService::Request> logins = harness.service.requests("POST", "/api/auth/login");
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.first().json(),
                 (QJsonObject{{"email", "a@b.c"}, {"password", " pass word "}, {"client", "mobile"}}));
        // Comparing the whole list also rules out repeated or extra status changes, and the final
        // "-" shows that the status is cleared at the end.
        QCOMPARE(statuses, (QStringList{"Verifying sign-in…", "Loading your casting workspace…", "-"}));

        QVERIFY(store.workspace());
        const Workspace &workspace = *store.workspace();
        QCOMPARE(workspace.ownerId, owner);
        QCOMPARE(workspace.verifiedAt, WorkspaceFixture::now);
        QCOMPARE(workspace.lastOpenedAt, workspace.verifiedAt);
        QCOMPARE(workspace.accessRevoked, false);
        QCOMPARE(workspace.productions.size(), 2);
        QCOMPARE(workspace.profile.firstName, QStringLiteral("Ada"));
        // The workspace in memory and the one on disk must be equal, otherwise a restart would
        // open something other than what the user saw.
        QCOMPARE(*harness.saved(), workspace);
        QCOMPARE(Secrets::read("active-owner"), owner.toUtf8());
        QCOMPARE(Secrets::read("refresh"), QByteArray("refresh-2"));
        QVERIFY(store.vault());

        // Selection follows the sorted order and not the order of the reply: p-1 was sent first,
        // but "Archive" sorts before "Harbour", so p-ro is opened even though it is read-only.
        QCOMPARE(store.productionId(), QStringLiteral("p-ro"));
        QCOMPARE(store.date(), Workspace::dateKey(WorkspaceFixture::now));
        QCOMPARE(store.screen(), Screen::today);
        QCOMPARE(store.notice(), signedIn);
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.busy());
        // The dates of the first production were asked for at once.
        const QList<FakeDudidirService::Request> dates =
            harness.service.requests("GET", "/api/session-sheets/dates");
        QVERIFY(!dates.isEmpty());
        // The production travels in a header and not in the path, so the header is what shows
        // whose dates were requested.
        QCOMPARE(dates.last().header("x-production-id"), QByteArray("p-ro"));
    }

    void theSecondFactorGoesOnlyToItsOwnPath() {
        const FixedClock clock;
        StoreHarness harness;
        harness.serveAccount(owner, admitted);
        // A 200 reply can still mean that sign-in is unfinished. The extra field is there to show
        // that the store keeps the two identifying values and drops the rest.
        serveLogin(harness, FakeDudidirService::json(200, QJsonObject{{"requiresTwoFactor", true},
                                                                      {"userId", "u-7"},
                                                                      {"twoFactorChallenge", "ch-1"},
                                                                      {"extra", "ignored"}}));
        // The first verification is refused; registering the same path again further down replaces
        // this reply for the second attempt.
        harness.service.on(
            "POST", "/api/auth/2fa/verify",
            FakeDudidirService::json(401, QJsonObject{{"message", "That code is not right."}}));
        DudidirStore &store = harness.start({}, false);

        runTask(store.signIn("a@b.c", "secret", ""));
        QCOMPARE(store.challenge(), (QJsonObject{{"userId", "u-7"}, {"twoFactorChallenge", "ch-1"}}));
        QVERIFY(!store.workspace() && !store.busy());
        // Noted after the challenge has arrived, so that the later comparison covers the failed
        // code alone.
        const int epoch = store.api().epoch();

        // A wrong code: the service's message, and the challenge stays for another try.
        runTask(store.signIn("other@b.c", "other", " 123 456"));
        // The 401 here means a wrong code, not a lost session. It must leave both the challenge
        // and the client's epoch untouched, or the user would have to enter the password again.
        QCOMPARE(store.error(), QStringLiteral("That code is not right."));
        QCOMPARE(store.challenge(), (QJsonObject{{"userId", "u-7"}, {"twoFactorChallenge", "ch-1"}}));
        QCOMPARE(store.api().epoch(), epoch);

        harness.service.on("POST", "/api/auth/2fa/verify", FakeDudidirService::json(200, tokens));
        // While a challenge is held, the same signIn call goes to the verify path and ignores the
        // email and password it is given. The login count therefore stays at 1.
        runTask(store.signIn("other@b.c", "other", "123456"));
        QCOMPARE(harness.service.requests("POST", "/api/auth/login").size(), 1);
        const QList<FakeDudidirService::Request> verifies =
            harness.service.requests("POST", "/api/auth/2fa/verify");
        QCOMPARE(verifies.size(), 2);
        // The body is made of the stored challenge, the code and the client name. The code is
        // passed on as typed, including its spaces: " 123 456" arrives unchanged.
        QCOMPARE(verifies.first().json(), (QJsonObject{{"userId", "u-7"},
                                                       {"twoFactorChallenge", "ch-1"},
                                                       {"code", " 123 456"},
                                                       {"client", "mobile"}}));
        QCOMPARE(verifies.last().json().value("code").toString(), QStringLiteral("123456"));
        QVERIFY(store.workspace());
        QCOMPARE(store.challenge(), std::nullopt);
    }

    void restartingAbandonsTheChallengeOnlyWhenIdle() {
        StoreHarness harness;
        // This reply has no twoFactorChallenge, and the stored challenge then holds just userId
        // instead of an empty entry for the missing value.
        serveLogin(harness, FakeDudidirService::json(
                                200, QJsonObject{{"requiresTwoFactor", true}, {"userId", "u-7"}}));
        DudidirStore &store = harness.start({}, false);
        runTask(store.signIn("a@b.c", "secret", ""));
        QCOMPARE(store.challenge(), (QJsonObject{{"userId", "u-7"}}));

        // A restart while busy must do nothing, because the running request still depends on the
        // challenge.
        store.setBusy(true);
        store.restartSignIn();
        QVERIFY(store.challenge());
        store.setBusy(false);
        store.setError(QStringLiteral("shown"));
        const int epoch = store.api().epoch();
        store.restartSignIn();
        QCOMPARE(store.challenge(), std::nullopt);
        QCOMPARE(store.error(), std::nullopt);
        // An accepted restart raises the epoch by exactly one, so the client is reset once. The
        // refused restart came before the epoch was noted and is not part of this count.
        QCOMPARE(store.api().epoch(), epoch + 1);
        // The next submit starts over at the first step.
        runTask(store.signIn("a@b.c", "secret", ""));
        QCOMPARE(harness.service.requests("POST", "/api/auth/login").size(), 2);
    }

    // Both statuses must be treated alike: as a refusal to be shown, without clearing what is
    // stored.
    void aRefusedSignInOnlyShowsItsMessage_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("403") << 403;
    }

    void aRefusedSignInOnlyShowsItsMessage() {
        QFETCH(int, status);
        StoreHarness harness;
        serveLogin(harness,
                   FakeDudidirService::json(status, QJsonObject{{"message", "Wrong email or password."}}));
        // The value comes first and the name second: this stores "old-refresh" under "refresh".
        // The secrets of an earlier sign-in give the refused one something to lose.
        Secrets::write("old-refresh", "refresh");
        Secrets::write("someone", "active-owner");
        // The copy is taken before start, so the later comparison covers the start of the store as
        // well as the refused sign-in.
        const auto before = harness.secrets->items();
        DudidirStore &store = harness.start({}, false);
        runTask(store.signIn("a@b.c", "nope", ""));
        QCOMPARE(store.error(), QStringLiteral("Wrong email or password."));
        QCOMPARE(harness.secrets->items(), before);
        QVERIFY(!store.busy() && !store.signInStatus());
    }

    // Both guards have to act before anything else happens: no request, no message and no waiting
    // state may result. Busy is tried with all four ways of signing in, recording with the
    // password and Apple ones.
    void aSecondSignInWhileOneRunsOrWhileRecordingDoesNothing() {
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        store.setBusy(true);
        runTask(store.signIn("a@b.c", "p", ""));
        runTask(store.signInWithBrowser("google"));
        runTask(store.signInWithPasskey());
        runTask(store.signInWithApple());
        store.setBusy(false);
        store.setIsRecording(true);
        runTask(store.signIn("a@b.c", "p", ""));
        runTask(store.signInWithApple());
        QVERIFY(harness.service.requests().isEmpty());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.notice(), QString());
        QVERIFY(!store.passkeyWaiting() && !store.browserMethod());
    }

    void signingInAgainKeepsTheSavedWork() {
        const FixedClock clock;
        StoreHarness harness;
        // The saved workspace is expired and revoked and holds a photo, a take, a waiting
        // operation and a public display. Each of these must either survive the sign-in or be
        // renewed by it.
        Workspace earlier = WorkspaceFixture::workspace();
        earlier.verifiedAt = WorkspaceFixture::now - 900000; // long expired
        earlier.accessRevoked = true;
        earlier.profile.photoData = QByteArray("saved photo");
        earlier.takes = {Take("t-1", "p-1", "a-room", "Ada", "Lead", 1, 3, "t.mov", "t-1")};
        earlier.operations = {WorkspaceFixture::operation("a-waiting", "checkIn", 5)};
        earlier.publicDisplay = PublicDisplay("kiosk", "p-1", "2026-03-04");
        // Saved before the store starts and under the same owner that the service will report, so
        // the sign-in finds it and merges into it.
        harness.vault().save(earlier);
        harness.serveAccount(owner, {Production("p-new", "New show", "Org", true)});
        serveLogin(harness, FakeDudidirService::json(200, tokens));
        DudidirStore &store = harness.start({}, false);

        runTask(store.signIn("a@b.c", "p", ""));
        QVERIFY(store.workspace());
        const Workspace &workspace = *store.workspace();
        // Days, takes, operations and the public display exist locally and come from the saved
        // file. Losing them here would lose work that has not been sent yet.
        QCOMPARE(workspace.days, earlier.days);
        QCOMPARE(workspace.takes, earlier.takes);
        QCOMPARE(workspace.operations, earlier.operations);
        QCOMPARE(workspace.publicDisplay, earlier.publicDisplay);
        // The production list is replaced, not merged: p-new is the whole result, and nothing from
        // the saved list remains.
        QCOMPARE(workspace.productions, (QList<Production>{Production("p-new", "New show", "Org", true)}));
        QCOMPARE(workspace.accessRevoked, false);
        QCOMPARE(workspace.verifiedAt, WorkspaceFixture::now);
        // The service sent no portrait: the saved one stays.
        QCOMPARE(workspace.profile.photoData, QByteArray("saved photo"));
        // The profile is merged field by field: the name comes from the service, while the photo
        // missing from its reply is kept.
        QCOMPARE(workspace.profile.firstName, QStringLiteral("Ada"));
        QCOMPARE(*harness.saved(), workspace);
        // The public display decides where the workspace opens.
        QCOMPARE(store.productionId(), QStringLiteral("p-1"));
        // The date comes from the display too, not from the clock. The display's p-1 is used
        // although the service now admits just p-new.
        QCOMPARE(store.date(), QStringLiteral("2026-03-04"));
    }

    void anAccountWithoutProductionsOpensOnNone() {
        const FixedClock clock;
        StoreHarness harness;
        harness.serveAccount(owner, {});
        serveLogin(harness, FakeDudidirService::json(200, tokens));
        DudidirStore &store = harness.start({}, false);
        // A production chosen earlier must not survive into an account that has none, so a value
        // is set here to show that it is cleared.
        store.setProductionId("p-before");
        runTask(store.signIn("a@b.c", "p", ""));
        QVERIFY(store.workspace());
        QCOMPARE(store.productionId(), QString());
        // Without a production there is nothing to ask dates for, so the request is skipped and
        // not sent with an empty header.
        QVERIFY(harness.service.requests("GET", "/api/session-sheets/dates").isEmpty());
    }

    // Each row breaks a different step after the login itself has succeeded. An empty alert means
    // that the full text is not compared; the save row checks just how its message ends.
    void aWorkspaceThatCannotOpenForgetsTheSignIn_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("alert");
        QTest::newRow("admission refused") << "admission"
                                           << "No access.";
        QTest::newRow("the saved workspace is damaged") << "damaged"
                                                        << "The sealed data is not authentic.";
        QTest::newRow("the new workspace cannot be saved") << "save"
                                                           << "";
    }

    void aWorkspaceThatCannotOpenForgetsTheSignIn() {
        QFETCH(QString, fault);
        QFETCH(QString, alert);
        const FixedClock clock;
        StoreHarness harness;
        // The account is served first, because the admission fault then replaces its /api/auth/me
        // reply with a 403.
        harness.serveAccount(owner, admitted);
        serveLogin(harness, FakeDudidirService::json(200, tokens));
        if (fault == "admission")
            harness.service.on("GET", "/api/auth/me",
                               FakeDudidirService::json(403, QJsonObject{{"message", "No access."}}));
        if (fault == "damaged") {
            // Saving a real workspace first puts the file in place; opening it for writing then
            // empties it and leaves 300 bytes that cannot be unsealed. The file object closes at
            // the end of this block, so the bytes are on disk before the store starts.
            harness.vault().save(WorkspaceFixture::workspace());
            QFile file(harness.vault().root() + "/workspace.aes");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(300, 'x'));
        }
        DudidirStore &store = harness.start({}, false);
        const int epoch = store.api().epoch();
        {
            // The limit lasts just for this block. It has to be lifted before the checks below, so
            // that it affects the sign-in and nothing else.
            std::optional<FileSizeLimit> limit;
            if (fault == "save")
                limit.emplace(64);
            runTask(store.signIn("a@b.c", "p", ""));
        }
        if (fault == "save")
            QVERIFY2(store.error()->endsWith(QStringLiteral("File too large")), qPrintable(*store.error()));

        // Whatever step failed, the result must be the same: no workspace, no vault and no stored
        // sign-in, so that a later start does not try to open a half-finished one.
        QVERIFY(!store.workspace());
        QVERIFY(!store.vault());
        QVERIFY(store.error());
        if (!alert.isEmpty())
            QCOMPARE(*store.error(), alert);
        QVERIFY(!harness.hasItem("refresh"));
        QVERIFY(!harness.hasItem("active-owner"));
        // The epoch must rise by at least two. If it was 3 before, 4 is not enough and 5 is, which
        // shows that the client was reset once more after the first change of epoch.
        QVERIFY(store.api().epoch() > epoch + 1);
        QVERIFY(!store.api().token());
        QVERIFY(!store.busy() && !store.signInStatus() && !store.challenge());
    }

    void signOutWaitsForRecordingAndSync_data() {
        QTest::addColumn<QString>("flag");
        QTest::newRow("syncing") << "syncing";
        QTest::newRow("recording") << "recording";
        QTest::newRow("busy") << "busy";
    }

    // Signing out closes the vault, so it is refused while one of these activities may still need
    // it. The refusal must leave the workspace, the vault and both secrets as they were.
    void signOutWaitsForRecordingAndSync() {
        QFETCH(QString, flag);
        const FixedClock clock;
        StoreHarness harness;
        harness.saveSignedIn(WorkspaceFixture::workspace());
        DudidirStore &store = harness.start();
        QVERIFY(store.workspace());
        // Turns the state named by the row on and off. The last branch serves "busy", so a new row
        // needs its own branch here.
        const auto set = [&](bool on) {
            if (flag == "syncing")
                store.setSyncing(on);
            else if (flag == "recording")
                store.setIsRecording(on);
            else
                store.setBusy(on);
        };
        set(true);
        store.signOut();
        QCOMPARE(store.error(), QStringLiteral("Finish the current recording or sync before signing out."));
        QVERIFY(store.workspace() && store.vault());
        QVERIFY(harness.hasItem("active-owner") && harness.hasItem("refresh"));

        set(false);
        // The refusal's message is cleared by hand, so the final check speaks for the second
        // signOut alone.
        store.setError(std::nullopt);
        store.signOut();
        QVERIFY(!store.workspace());
        QCOMPARE(store.error(), std::nullopt);
    }

    void signOutForgetsTheSignInAndKeepsTheWork() {
        const FixedClock clock;
        StoreHarness harness;
        const Workspace workspace = WorkspaceFixture::workspace();
        harness.saveSignedIn(workspace);
        DudidirStore &store = harness.start();
        QVERIFY(store.workspace());
        // Everything is given a value other than its empty one first, because a field that was
        // empty all along could not show whether signOut cleared it or kept it.
        store.setScreen(Screen::roster);
        store.setDate("2026-03-04");
        store.setSelectedPersonId(QStringLiteral("a-room"));
        store.setSelectedTakeId(QStringLiteral("t-1"));
        store.setComparison({QStringLiteral("t-1")});
        store.setQuery(QStringLiteral("Ada"));
        store.setChallenge(QJsonObject{{"userId", "u"}});
        // Read after the changes above and just before signing out, so a difference found later
        // can come from signOut alone.
        const Workspace saved = *harness.saved();
        const int epoch = store.api().epoch();

        store.signOut();
        QVERIFY(!store.workspace());
        QVERIFY(!store.vault());
        // One reset of the client is expected here, in contrast to a failed opening, which needs
        // more than one.
        QCOMPARE(store.api().epoch(), epoch + 1);
        QVERIFY(!harness.hasItem("active-owner") && !harness.hasItem("refresh"));
        QCOMPARE(store.challenge(), std::nullopt);
        QCOMPARE(store.selectedPersonId(), std::nullopt);
        QCOMPARE(store.selectedTakeId(), std::nullopt);
        QVERIFY(store.comparison().isEmpty());
        QCOMPARE(store.query(), QString());
        QCOMPARE(store.notice(), QString());
        // Kept for the next sign-in: the saved file as it was, the page, production and date.
        QCOMPARE(*harness.saved(), saved);
        QCOMPARE(store.screen(), Screen::roster);
        QCOMPARE(store.productionId(), WorkspaceFixture::production);
        QCOMPARE(store.date(), QStringLiteral("2026-03-04"));
        // No recording was running, so signing out has no reason to touch the camera.
        QVERIFY(harness.camera->calls.isEmpty());
    }

    void browserSignIn() {
        const FixedClock clock;
        StoreHarness harness;
        harness.serveAccount(owner, admitted);
        harness.service.on("POST", "/api/auth/mobile/exchange", FakeDudidirService::json(200, tokens));
        BrowserWindow window;
        DudidirStore::Dependencies dependencies;
        dependencies.browserSignIn = window.signIn();
        DudidirStore &store = harness.start(std::move(dependencies), false);
        // A challenge left from a password attempt must be dropped when another way of signing in
        // starts, or the next code would go to the wrong attempt.
        store.setChallenge(QJsonObject{{"userId", "u"}});

        bool done = false;
        // The returned value is kept until the test ends, and done turns true when the sign-in has
        // finished. The checks that follow run without an event loop in between, so the call must
        // have set its state and opened the session before it returned.
        auto running = flagWhenDone(store.signInWithBrowser(QStringLiteral("sso")), done);
        QVERIFY(store.busy());
        QCOMPARE(store.browserMethod(), QStringLiteral("sso"));
        QCOMPARE(store.challenge(), std::nullopt);
        QCOMPARE(window.start.path(), QStringLiteral("/login"));
        window.returnToApp();
        QTRY_VERIFY(done);
        const QJsonObject exchange =
            harness.service.requests("POST", "/api/auth/mobile/exchange").first().json();
        // The callback brings just a state and a code. The verifier and the redirect address come
        // from the store's own side and must be sent with the code for the exchange.
        QVERIFY(exchange.contains("codeVerifier") && exchange.contains("redirectUri"));
        QCOMPARE(exchange.value("code").toString(), QString(43, 'k'));
        QVERIFY(store.workspace());
        QVERIFY(!store.busy() && !store.browserMethod() && !store.signInStatus());
    }

    // A deliberate cancellation appears as a notice, a sign-in overtaken by a reset as an error.
    // The other text must stay empty in each row.
    void browserSignInCancelledOrOvertaken_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("alert");
        QTest::newRow("cancelled") << "cancel" << cancelled << "";
        QTest::newRow("the client was reset meanwhile") << "reset"
                                                        << "" << changed;
    }

    void browserSignInCancelledOrOvertaken() {
        QFETCH(QString, how);
        QFETCH(QString, notice);
        QFETCH(QString, alert);
        StoreHarness harness;
        // The exchange would succeed if it were tried, so the empty request list below shows that
        // the store stopped by itself and not because of a failed reply.
        harness.service.on("POST", "/api/auth/mobile/exchange", FakeDudidirService::json(200, tokens));
        BrowserWindow window;
        DudidirStore::Dependencies dependencies;
        dependencies.browserSignIn = window.signIn();
        DudidirStore &store = harness.start(std::move(dependencies), false);

        bool done = false;
        auto running = flagWhenDone(store.signInWithBrowser(QStringLiteral("google")), done);
        if (how == "cancel") {
            // The fake session just records the cancel and sends no completion, so the store has
            // to finish the waiting sign-in itself.
            store.cancelBrowserSignIn();
            QVERIFY(window.cancelled);
        } else {
            // Access is revoked while the window is open, and then a valid callback arrives with
            // the right state. The sign-in must notice that the client has changed and give up
            // before it exchanges the code.
            store.revokeAccess();
            window.returnToApp();
        }
        QTRY_VERIFY(done);
        QCOMPARE(store.notice(), notice);
        // A missing error and an empty one count as the same here, which lets both rows share one
        // comparison.
        QCOMPARE(store.error().value_or(QString()), alert);
        QVERIFY(harness.service.requests().isEmpty());
        QVERIFY(!store.busy() && !store.browserMethod() && !store.signInStatus());
    }

    void passkeySignIn() {
        const FixedClock clock;
        WorkspaceWindow main;
        StoreHarness harness;
        harness.serveAccount(owner, admitted);
        // The challenge and the relying party sit inside "options". The party comes from
        // PasskeyProof::rp(), the same helper in both passkey tests, so the two cannot drift
        // apart.
        harness.service.on("POST", "/api/webauthn/authenticate/begin",
                           FakeDudidirService::json(
                               200, QJsonObject{{"options", QJsonObject{{"challenge", QString(22, 'A')},
                                                                        {"rpId", PasskeyProof::rp()}}}}));
        harness.service.on("POST", "/api/webauthn/authenticate/complete",
                           FakeDudidirService::json(200, tokens));
        // The key holds one prepared assertion, enough for one prompt. It is shared with the
        // factory below, so the test and the store work with the same object.
        auto key = std::make_shared<FakeKey>(QList{signedAssertion()});
        DudidirStore::Dependencies dependencies;
        dependencies.nativePasskey =
            std::make_unique<NativePasskey>([key] { return key; }, std::chrono::seconds(60));
        DudidirStore &store = harness.start(std::move(dependencies), false);

        // Collecting the changes shows that the waiting state was on during the prompt and then
        // went off; the final value alone could not show this.
        QList<bool> waiting;
        connect(&store, &DudidirStore::passkeyWaitingChanged, &store,
                [&] { waiting.append(store.passkeyWaiting()); });
        runTask(store.signInWithPasskey());
        QCOMPARE(waiting, (QList<bool>{true, false}));
        // Just the first two requests are compared, because loading the account and its workspace
        // sends more after them.
        QCOMPARE(paths(harness.service).mid(0, 2), (QStringList{"POST /api/webauthn/authenticate/begin",
                                                                "POST /api/webauthn/authenticate/complete"}));
        QCOMPARE(harness.service.requests("POST", "/api/webauthn/authenticate/begin").first().json(),
                 QJsonObject());
        const QJsonObject complete =
            harness.service.requests("POST", "/api/webauthn/authenticate/complete").first().json();
        // The challenge from the first reply must come back unchanged, since it ties the
        // completion to that beginning.
        QCOMPARE(complete.value("challenge").toString(), QString(22, 'A'));
        QVERIFY(store.workspace());
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.busy() && !store.passkeyWaiting());
    }

    void closingThePasskeyPromptIsACancellation() {
        WorkspaceWindow main;
        StoreHarness harness;
        harness.service.on("POST", "/api/webauthn/authenticate/begin",
                           FakeDudidirService::json(
                               200, QJsonObject{{"options", QJsonObject{{"challenge", QString(22, 'A')},
                                                                        {"rpId", PasskeyProof::rp()}}}}));
        // This key has no prepared assertion, so the prompt stays open until the test cancels it.
        auto key = std::make_shared<FakeKey>();
        DudidirStore::Dependencies dependencies;
        dependencies.nativePasskey =
            std::make_unique<NativePasskey>([key] { return key; }, std::chrono::seconds(60));
        DudidirStore &store = harness.start(std::move(dependencies), false);
        store.setChallenge(QJsonObject{{"userId", "u"}});

        // Nothing waits yet: nothing happens.
        store.cancelPasskeyPrompt();
        // A cancel without an open prompt must leave no mark, otherwise the next passkey sign-in
        // would start out as cancelled.
        QVERIFY(!store.passkeyCancelled());

        bool done = false;
        auto running = flagWhenDone(store.signInWithPasskey(), done);
        QVERIFY(store.passkeyWaiting());
        QCOMPARE(store.challenge(), std::nullopt);
        // Waits until the key has really been asked. Cancelling earlier would hit the request for
        // the challenge instead of the open prompt.
        QTRY_COMPARE(key->calls().size(), 1);
        const int epoch = store.api().epoch();
        store.cancelPasskeyPrompt();
        QVERIFY(store.passkeyCancelled());
        // Cancelling raises the epoch at once, before the sign-in has finished, so a late answer
        // belongs to an outdated client.
        QCOMPARE(store.api().epoch(), epoch + 1);
        QTRY_VERIFY(done);
        QCOMPARE(store.notice(), cancelled);
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.busy() && !store.passkeyWaiting() && !store.signInStatus());
        // A cancelled prompt must not reach the second step, and so no proof is sent to the
        // service.
        QVERIFY(harness.service.requests("POST", "/api/webauthn/authenticate/complete").isEmpty());
    }

    // Without the configured flag the store answers by itself: the message is shown and not even
    // the challenge is requested.
    void appleSignInWhereItIsNotAvailable() {
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        runTask(store.signInWithApple());
        QCOMPARE(store.error(),
                 QStringLiteral("Sign in with Apple is not available in this version of Voridez."));
        QVERIFY(harness.service.requests().isEmpty());
        QVERIFY(!store.busy());
    }

    void appleSignInRunsItsFlowWhenConfigured() {
        // Where a build can sign in with Apple, the flow asks the service for its challenge and then the
        // system; this system's answer is that it cannot.
        QGuiApplication::setDesktopFileName(QStringLiteral("com.orvanel.voridez"));
        StoreHarness harness;
        harness.service.on("POST", "/api/auth/apple/native/challenge",
                           FakeDudidirService::json(200, QJsonObject{{"success", true},
                                                                     {"challengeId", QString(43, 'c')},
                                                                     {"nonce", QString(43, 'n')},
                                                                     {"expiresIn", 120}}));
        DudidirStore::Dependencies dependencies;
        // This flag alone moves the store from the immediate refusal to the full flow, whose first
        // step is the challenge request.
        dependencies.appleSignInConfigured = true;
        DudidirStore &store = harness.start(std::move(dependencies), false);
        runTask(store.signInWithApple());
        QCOMPARE(paths(harness.service), QStringList{"POST /api/auth/apple/native/challenge"});
        // The audience is taken from the application's desktop file name, which is why the name is
        // set before the flow starts.
        QCOMPARE(harness.service.requests().first().json().value("audience").toString(),
                 QStringLiteral("com.orvanel.voridez"));
        QVERIFY(store.error()->startsWith(QStringLiteral("Sign in with Apple is not available")));
        QVERIFY(!store.busy());
        // The desktop file name belongs to the whole application and would otherwise carry over
        // into the tests that follow.
        QGuiApplication::setDesktopFileName(QString());
    }

    void aSignInFailureWithAWorkspaceOpenGoesToTheSink() {
        // A sign-in can only start without a workspace; one that opens meanwhile (restored by another
        // window of work) is locked by a 401 like any other.
        const FixedClock clock;
        StoreHarness harness;
        harness.saveSignedIn(WorkspaceFixture::workspace());
        Reply refused = FakeDudidirService::json(401, QJsonObject{{"message", "Signed out elsewhere."}});
        // Holding the reply keeps the sign-in waiting, which gives the test a moment to open the
        // workspace in between.
        refused.held = true;
        serveLogin(harness, refused);
        DudidirStore &store = harness.start({}, false);
        bool done = false;
        auto running = flagWhenDone(store.signIn("a@b.c", "p", ""), done);
        // The request must have reached the service before the restore; a workspace opened earlier
        // would stop the sign-in from starting at all.
        QTRY_COMPARE(harness.service.held(), 1);
        store.restore();
        QVERIFY(store.workspace());
        harness.service.releaseHeld();
        QTRY_VERIFY(done);
        QCOMPARE(store.error(), QStringLiteral("Signed out elsewhere."));
        QVERIFY(!store.workspace());
        // The revocation is written to the saved file as well, so the workspace is still marked as
        // locked after a restart. The file itself remains.
        QCOMPARE(harness.saved()->accessRevoked, true);
    }
};

// Creates the application object that the windows and event loop need and then runs the test
// slots. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TstAppStoreSignIn)
#include "tst_app_store_signin.moc"
