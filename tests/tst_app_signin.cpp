/*
 * Runs the passkey, browser and Apple sign-ins with fakes in place of the security key and the
 * browser window, and runs the real web session against a service on this machine. A sign-in is a
 * coroutine: failure() and succeeded() run one to its end, while settle() leaves it waiting, so
 * that a test can open another, cancel or answer late and then watch an outcome string. Errors
 * become text through describe(), which lets tests compare messages. The tests share one process,
 * its thread pool and its windows, so a window left visible, a blocked worker or a library loaded
 * early would change what later tests find.
 */
#include "Clock.h"
#include "Crypto.h"
#include "DudidirError.h"
#include "FakeDudidirService.h"
#include "FakeSecurityKey.h"
#include "PasskeyProof.h"
#include "TestSupport.h"
#include "platform/AppleSignIn.h"
#include "platform/BrowserSignIn.h"
#include "platform/Fido2SecurityKey.h"
#include "platform/NativePasskey.h"
#include "platform/SecurityKeyError.h"
#include "platform/SignInCancelled.h"
#include "platform/WebSignInLibrary.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QMutex>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>
#include <QWindow>

#include <dlfcn.h>
#include <memory>
#include <thread>

namespace {

// Goes into the proof's options, and is expected back unchanged both in the client data and in the
// body sent to the service.
const QString challenge = QStringLiteral("AAECAwQFBgcICQoLDA0ODw");

// Builds a new proof that starts now, with just the two options these tests need. Tests that
// compare client data keep one proof and ask it again, so that both sides come from the same
// object.
PasskeyProof passkeyProof() {
    return PasskeyProof(
        QJsonObject{{QStringLiteral("options"), QJsonObject{{QStringLiteral("challenge"), challenge},
                                                            {QStringLiteral("rpId"), PasskeyProof::rp()}}}},
        Clock::now());
}

// Rethrows the error to find its type, and the first matching handler gives the text. The pointer
// must not be null. The parentheses in "(cancelled)" keep that outcome apart from real messages.
// An exception that is none of these types leaves this function.
QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const DudidirError &error) {
        return error.errorDescription();
    } catch (const SignInCancelled &) {
        return QStringLiteral("(cancelled)");
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

// The task's result, or nothing when it failed, with the reason in `error`. An exception that leaves a test
// function ends the whole executable, so the tests check this instead and the other tests still run.
template <typename T> std::optional<T> succeeded(QCoro::Task<T> task, QString &error) {
    try {
        return runTask(std::move(task));
    } catch (...) {
        error = describe(std::current_exception());
    }
    return std::nullopt;
}

// Runs the task to its end and drops its value. A success gives "(no error)", so a test that
// expects a message fails with a readable comparison when the sign-in unexpectedly works.
template <typename T> QString failure(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (...) {
        return describe(std::current_exception());
    }
    return QStringLiteral("(no error)");
}

// Starts the task and, when it ends, writes its error (or "(no error)") to `outcome`.
template <typename T> QCoro::Task<void> settle(QCoro::Task<T> task, QString &outcome) {
    // The task lives in this coroutine's frame, but `outcome` is a reference kept across the wait,
    // so the caller's string must outlive the coroutine. Until the task ends the string stays as
    // it was, which is how tests see that an attempt is still waiting.
    try {
        co_await std::move(task);
        outcome = QStringLiteral("(no error)");
    } catch (...) {
        outcome = describe(std::current_exception());
    }
}

// A browser session the test drives: it records what it was given and answers only when told.
struct FakeSessionState {
    QUrl start;
    // The callback handed over by the sign-in. The test calls it itself, at once, late or from
    // another thread.
    BrowserSession::Completion completion;
    // What start() reports; false plays a window that cannot be opened.
    bool startResult = true;
    bool started = false;
    bool cancelled = false;
};

// Shares its state with the test through a shared pointer, so the test can still read the flags
// and call the completion after the sign-in has destroyed its session.
class FakeSession : public BrowserSession {
public:
    explicit FakeSession(std::shared_ptr<FakeSessionState> state)
        : m_state(std::move(state)) {}
    bool start() override {
        m_state->started = true;
        return m_state->startResult;
    }
    // Only takes note and never calls the completion, so the "(cancelled)" a test sees after
    // cancelling has to come from the sign-in itself.
    void cancel() override { m_state->cancelled = true; }

private:
    std::shared_ptr<FakeSessionState> m_state;
};

// The address the web app returns to for a start address: its state and a well-formed code.
QUrl callbackFor(const QUrl &start, const QString &state = {}) {
    // Without a given state the start address's own is echoed, as for a matching answer; passing
    // another one makes a callback that belongs to a different attempt.
    const QString echoed = state.isEmpty() ? QUrlQuery(start).queryItemValue(QStringLiteral("state")) : state;
    return QUrl(QStringLiteral("orv-casting://auth-callback?state=%1&code=%2").arg(echoed, QString(43, 'k')));
}

// Lets the waiting prompt's guard run out now, as if its time had passed. False when no guard is running.
bool expireGuard(NativePasskey &passkey) {
    // Found by its object name among the prompt's children, so renaming the timer makes this
    // return false and the tests that rely on it fail.
    auto *guard = passkey.findChild<QTimer *>(QStringLiteral("passkeyGuard"));
    if (!guard || !guard->isActive())
        return false;
    // Restarts the running timer with no delay. It fires when events are next handled, not inside
    // this call, so callers must wait for the outcome.
    guard->start(0);
    return true;
}

// Far longer than any test runs: the tests end a prompt's guard themselves.
constexpr std::chrono::hours longGuard{1};

// Releases the keys however the test ends: a key left waiting blocks its worker thread, and the executable
// would never exit.
auto releasedAtTheEnd(const QList<std::shared_ptr<FakeKey>> &keys) {
    // The guard holds its own copy of the list, and with it a share in each key, so keys taken out
    // of the caller's list later are still released. The caller must keep the returned guard in a
    // variable, or it runs at once.
    return qScopeGuard([keys] {
        for (const std::shared_ptr<FakeKey> &key : keys)
            key->release();
    });
}

// A visible main window for the passkey prompt to belong to.
struct WorkspaceWindow {
    // The object name is what the prompt looks for, and the window has to be shown because a
    // hidden one is refused. It goes away with this object at the end of the test, so the next
    // test starts without it.
    WorkspaceWindow() {
        window.setObjectName(QStringLiteral("workspace"));
        window.resize(200, 200);
        window.show();
    }
    QWindow window;
};

} // namespace

// The sign-in window while one is shown: the test's only visible window.
static QWindow *signInWindow() {
    // Returns the first visible window, so the answer is clear only while no other one is shown.
    // Null means that none is, which is how a test checks that the sign-in window has gone.
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible())
            return window;
    return nullptr;
}

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one named without it. The order matters for the test of when the key
// library is loaded.
class TstAppSignIn : public QObject {
    Q_OBJECT

private slots:
    void anchorWindow_data() {
        // Each window: "id:title"; the expected anchor is an index or -1.
        QTest::addColumn<QStringList>("windows");
        // An index into the row's windows; -1 stands for a null result.
        QTest::addColumn<int>("anchor");
        // The first window has the right title, yet index 1 is expected: the object name is looked
        // for in the whole list before any title counts.
        QTest::newRow("named workspace wins over title")
            << QStringList{"other:ORV Voridez", "workspace:"} << 1;
        QTest::newRow("title when none is named") << QStringList{"reader:Reader", "main:ORV Voridez"} << 1;
        QTest::newRow("first of two named") << QStringList{"workspace:A", "workspace:B"} << 0;
        // The second window has no name and a title that merely begins with the application's, so
        // a title has to match as a whole.
        QTest::newRow("none") << QStringList{"reader:Reader", ":ORV Voridez Reader"} << -1;
        QTest::newRow("no windows") << QStringList{} << -1;
    }

    // None of these windows is shown, so the choice is tested on names and titles alone; the
    // refusal of a hidden window is tested through open().
    void anchorWindow() {
        QFETCH(QStringList, windows);
        QFETCH(int, anchor);
        // Owns the windows while the list holds plain pointers to them. Each is allocated
        // separately, so the pointers stay valid when the vector grows.
        std::vector<std::unique_ptr<QWindow>> owned;
        QList<QWindow *> list;
        for (const QString &spec : windows) {
            owned.push_back(std::make_unique<QWindow>());
            // The text before the first colon is the name and all after it the title: "workspace:"
            // gives the name "workspace" and an empty title, and ":ORV Voridez Reader" gives an
            // empty name.
            owned.back()->setObjectName(spec.section(':', 0, 0));
            owned.back()->setTitle(spec.section(':', 1));
            list.append(owned.back().get());
        }
        QCOMPARE(NativePasskey::workspaceWindow(list), anchor < 0 ? nullptr : list.at(anchor));
    }

    void clientDataIsWhatTheProofAccepts() {
        const PasskeyProof proof = passkeyProof();
        const QByteArray client = NativePasskey::clientDataJSON(proof);
        const QJsonObject object = QJsonDocument::fromJson(client).object();
        QCOMPARE(object.value("type").toString(), QStringLiteral("webauthn.get"));
        QCOMPARE(object.value("challenge").toString(), challenge);
        QCOMPARE(object.value("origin").toString(), QStringLiteral("https://app.orvanel.example"));
        // Compared as a JSON value because toBool() would also give false for a missing field,
        // while a missing field is not equal to false here.
        QCOMPARE(object.value("crossOrigin"), QJsonValue(false));
        const SecurityKey::Assertion a = signedAssertion().assertion;
        // The proof rejects what it does not accept by throwing. The exception is turned into a
        // test failure with its text here, as it must not leave the test function.
        try {
            proof.body(a.id, client, a.authenticatorData, a.signature, a.userHandle, proof.started());
        } catch (...) {
            QFAIL(qPrintable(describe(std::current_exception())));
        }
    }

    // Goes through the refusals in turn: no window, a window with the right title that is not
    // shown, and then a visible window but no key. The first two give the same message although a
    // key is on offer, so the missing window is what gets reported.
    void passkeyRefusesWithoutVisibleAnchorOrKey() {
        NativePasskey passkey([] { return std::make_shared<FakeKey>(); }, longGuard);
        const QString noWindow = QStringLiteral("Open the Voridez sign-in window before using a passkey.");
        QCOMPARE(failure(passkey.open(passkeyProof())), noWindow);

        QWindow hidden;
        hidden.setTitle(QStringLiteral("ORV Voridez"));
        QCOMPARE(failure(passkey.open(passkeyProof())), noWindow);

        WorkspaceWindow main;
        // An empty pointer from the factory means that there is no key to ask.
        NativePasskey keyless([] { return std::shared_ptr<SecurityKey>(); }, longGuard);
        QCOMPARE(
            failure(keyless.open(passkeyProof())),
            QStringLiteral(
                "Passkey sign-in is not available on this computer. Choose Passkey in browser to continue."));
        // A refused attempt must leave nothing open, or the next one would be turned away as a
        // second prompt.
        QVERIFY(passkey.isIdle() && keyless.isIdle());
    }

    void passkeySignsTheClientDataForTheRelyingParty() {
        WorkspaceWindow main;
        auto key = std::make_shared<FakeKey>(QList{signedAssertion()});
        NativePasskey passkey([key] { return key; }, longGuard);
        const PasskeyProof proof = passkeyProof();
        QString error;
        const std::optional<QJsonObject> body = succeeded(passkey.open(proof), error);
        QVERIFY2(body, qPrintable(error));
        QCOMPARE(body->value("challenge").toString(), challenge);
        // The body has to carry the very bytes whose hash the key was given, since a signature
        // over one text does not fit another. Both checks ask the same proof for its client data
        // again, so it must give equal bytes each time.
        QCOMPARE((*body)["credential"]["response"]["clientDataJSON"].toString(),
                 PasskeyProof::encode(NativePasskey::clientDataJSON(proof)));
        QCOMPARE(key->calls().size(), 1);
        QCOMPARE(key->calls().first().rp, QStringLiteral("app.orvanel.example"));
        QCOMPARE(key->calls().first().hash, Crypto::sha256(NativePasskey::clientDataJSON(proof)));
        // The first request goes out without a PIN; one is sent only after the key has asked for
        // it.
        QCOMPARE(key->calls().first().pin, std::nullopt);
        QVERIFY(passkey.isIdle());
    }

    // The key is asked three times. Without a PIN it answers pinRequired, so the signal comes with
    // false and "0000" is submitted; that PIN is wrong, so the signal comes with true and "1234"
    // is submitted; the third request is signed.
    void passkeyAsksForThePinWhenTheKeyNeedsIt() {
        WorkspaceWindow main;
        SecurityKey::Result wrong = answer(SecurityKey::Result::Outcome::pinRequired);
        wrong.wrongPin = true;
        // The last answer is for a request that must never come.
        auto key = std::make_shared<FakeKey>(QList{answer(SecurityKey::Result::Outcome::pinRequired), wrong,
                                                   signedAssertion(), signedAssertion()});
        NativePasskey passkey([key] { return key; }, longGuard);
        QList<bool> requests;
        connect(&passkey, &NativePasskey::pinRequested, &passkey, [&](bool wrongPin) {
            requests.append(wrongPin);
            // Submitted from inside the signal, so the prompt must already be ready to take a PIN
            // when it emits.
            passkey.submitPin(wrongPin ? QStringLiteral("1234") : QStringLiteral("0000"));
        });
        QString error;
        const std::optional<QJsonObject> body = succeeded(passkey.open(passkeyProof()), error);
        QVERIFY2(body, qPrintable(error));
        QCOMPARE(body->value("client").toString(), QStringLiteral("mobile"));
        QCOMPARE(requests, (QList<bool>{false, true}));
        const QList<FakeKey::Call> calls = key->calls();
        // Checked before indexing: with fewer calls, calls[1] and calls[2] would read past the end
        // of the list.
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[1].pin, QStringLiteral("0000"));
        QCOMPARE(calls[2].pin, QStringLiteral("1234"));
        // A PIN nobody asked for starts nothing: once every key request has ended, there are still three.
        passkey.submitPin(QStringLiteral("1234"));
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30'000));
        QCOMPARE(key->calls().size(), 3);
    }

    void passkeyOneAtATimeAndTheGuardCancels() {
        WorkspaceWindow main;
        // A fake key without prepared answers leaves its request waiting, which holds the prompt
        // open until the test ends it.
        auto key = std::make_shared<FakeKey>();
        const auto unblock = releasedAtTheEnd({key});
        NativePasskey passkey([key] { return key; }, longGuard);
        QString first;
        auto waiting = settle(passkey.open(passkeyProof()), first);
        QTRY_VERIFY(passkey.isOpen());
        // The second attempt is refused with an error of its own, and the checks after it show
        // that the first prompt goes on waiting undisturbed.
        QCOMPARE(failure(passkey.open(passkeyProof())), QStringLiteral("A passkey prompt is already open."));
        QVERIFY(passkey.isOpen());
        QVERIFY(!passkey.isIdle());
        QVERIFY(expireGuard(passkey));
        QTRY_COMPARE(first, QStringLiteral("(cancelled)"));
        // The guard's expiry has to reach the key as well, exactly once, or its worker would go on
        // waiting for a touch.
        QCOMPARE(key->cancels(), 1);
        QVERIFY(passkey.isIdle());
        passkey.cancel(); // nothing waits: nothing happens
        QVERIFY(passkey.isIdle());
    }

    void passkeyReopenedRightAfterCancelKeepsItsOwnAttempt() {
        WorkspaceWindow main;
        auto first = std::make_shared<FakeKey>();
        auto second = std::make_shared<FakeKey>();
        QList<std::shared_ptr<FakeKey>> keys{first, second};
        // Each open() takes the next key: the first prompt gets `first`, the second gets `second`.
        // Taking a key shortens the list, so the guard on the next line must be made before any
        // prompt opens, while both are still in it.
        NativePasskey passkey([&keys] { return keys.takeFirst(); }, longGuard);
        const auto unblock = releasedAtTheEnd(keys);

        QString one;
        auto waiting = settle(passkey.open(passkeyProof()), one);
        // Waits until the worker has really asked the first key, so that the cancellation meets a
        // request under way and not one still to start.
        QTRY_COMPARE(first->calls().size(), 1);
        // The second prompt opens before the cancelled one has wound up: winding up must leave it alone.
        passkey.cancel();
        QString two;
        // No events are handled between the cancellation and this call, so the first attempt's
        // cleanup is still to come when the second one begins.
        auto next = settle(passkey.open(passkeyProof()), two);
        QTRY_COMPARE(one, QStringLiteral("(cancelled)"));
        QVERIFY(passkey.isOpen());
        QCOMPARE(two, QString());
        // Its own guard still runs and its own key is still the one cancelled.
        QVERIFY(expireGuard(passkey));
        QTRY_COMPARE(two, QStringLiteral("(cancelled)"));
        QCOMPARE(second->cancels(), 1);
        QVERIFY(passkey.isIdle());
    }

    void passkeyIgnoresALateAnswerAfterCancel() {
        WorkspaceWindow main;
        auto stale = std::make_shared<FakeKey>();
        // This key does not give way to a cancellation: it holds its worker until released and
        // then returns a valid assertion, which would complete the second attempt if it were taken
        // for that attempt's answer.
        stale->ignoreCancel(signedAssertion());
        auto fresh = std::make_shared<FakeKey>();
        QList<std::shared_ptr<FakeKey>> keys{stale, fresh};
        const auto unblock = releasedAtTheEnd(keys);
        NativePasskey passkey([&keys] { return keys.takeFirst(); }, longGuard);

        QString first;
        auto waiting = settle(passkey.open(passkeyProof()), first);
        QTRY_COMPARE(stale->calls().size(), 1);
        passkey.cancel();
        // The attempt ends as cancelled while its key is still busy, so the person signing in does
        // not wait for the key to give way.
        QTRY_COMPARE(first, QStringLiteral("(cancelled)"));

        QString second;
        auto next = settle(passkey.open(passkeyProof()), second);
        QTRY_COMPARE(fresh->calls().size(), 1);
        stale->release(); // the first key answers now, for an attempt that is over
        // Its worker ends once the answer is handed over; then the answer has been posted to the prompt and
        // is handled with the events before a marker. Only the fresh key's worker still waits.
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 1, 30'000);
        QVERIFY(handlePostedEvents());
        QVERIFY(passkey.isOpen());
        // An empty outcome shows that the second attempt neither succeeded nor failed through the
        // late answer.
        QCOMPARE(second, QString());
        passkey.cancel();
        QTRY_COMPARE(second, QStringLiteral("(cancelled)"));
    }

    void passkeyReportsAKeyFailure() {
        WorkspaceWindow main;
        SecurityKey::Result broken = answer(SecurityKey::Result::Outcome::failed);
        broken.error = QStringLiteral("FIDO_ERR_PIN_BLOCKED");
        auto key = std::make_shared<FakeKey>(QList{broken});
        NativePasskey passkey([key] { return key; }, longGuard);
        // Checks the type of the exception and not its text, so the task is run directly:
        // failure() would have turned it into a string.
        QVERIFY_THROWS_EXCEPTION(SecurityKeyError, runTask(passkey.open(passkeyProof())));
        QVERIFY(passkey.isIdle());
    }

    // Rows are CBOR items. 0x43 is a byte string of 3 bytes; 0x58 puts the length in the next
    // byte, 0x25 being 37; 0x59 puts it in two, 0x012c being 300. The refused rows claim 38 bytes
    // where 37 follow, leave one byte over, or use 0x63, a text string. None of the literals holds
    // a zero byte, which would end the array early.
    void unwrappingTheKeysAuthenticatorData_data() {
        QTest::addColumn<QByteArray>("cbor");
        QTest::addColumn<QByteArray>("raw");
        const QByteArray data37(37, 'a');
        const QByteArray data300(300, 'b');
        QTest::newRow("short form") << QByteArray("\x43xyz") << QByteArray("xyz");
        QTest::newRow("one length byte") << (QByteArray("\x58\x25") + data37) << data37;
        QTest::newRow("two length bytes") << (QByteArray("\x59\x01\x2c") + data300) << data300;
        QTest::newRow("length beyond the data") << (QByteArray("\x58\x26") + data37) << QByteArray();
        QTest::newRow("trailing bytes") << (QByteArray("\x58\x25") + data37 + "x") << QByteArray();
        QTest::newRow("text string, not bytes") << QByteArray("\x63xyz") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void unwrappingTheKeysAuthenticatorData() {
        QFETCH(QByteArray, cbor);
        QFETCH(QByteArray, raw);
        // Whatever cannot be unwrapped gives an empty array, so a caller has to treat an empty
        // result as a failure.
        QCOMPARE(Fido2SecurityKey::unwrapByteString(cbor), raw);
    }

    // libfido2, and what it brings along, is loaded when a key is first looked for, not with the program.
    void theKeysLibraryIsLoadedWhenAKeyIsFirstLookedFor() {
        // This holds only while nothing earlier in the process has looked for a real key. The
        // prompts above are given fake ones, and a test that calls first() must come after this
        // one.
        const auto loaded = [] {
            // RTLD_NOLOAD gives a handle only when the library is already in the process and never
            // loads it, so asking does not change the answer. A handle adds a reference, which
            // dlclose() gives back.
            void *library = ::dlopen("libfido2.so.1", RTLD_NOW | RTLD_NOLOAD);
            if (library)
                ::dlclose(library);
            return library != nullptr;
        };
        QVERIFY(!loaded());
        // The result is not used: whether a key is plugged in makes no difference, as the search
        // alone has to load the library.
        Fido2SecurityKey::first();
        QVERIFY(loaded());
    }

    void appleSignInIsNotAvailable() {
        QVERIFY(!AppleSignIn::isConfigured());
        AppleSignIn apple;
        QCOMPARE(
            failure(apple.open(QStringLiteral("nonce"), QStringLiteral("state"))),
            QStringLiteral("Sign in with Apple is not available in this version of Voridez. Use Google, a "
                           "passkey, SSO, or your ORV password."));
    }

    void browserSignInReturnsTheExchangeBody() {
        QList<std::shared_ptr<FakeSessionState>> sessions;
        BrowserSignIn browser([&](const QUrl &start, BrowserSession::Completion completion) {
            auto state = std::make_shared<FakeSessionState>(FakeSessionState{start, completion});
            sessions.append(state);
            // Answers from the event loop, after the factory has returned and the sign-in has had
            // its session to start. The lambda's share in the state keeps it alive until then.
            QTimer::singleShot(0, [state] { state->completion(callbackFor(state->start), nullptr); });
            return std::make_unique<FakeSession>(state);
        });
        QString error;
        const std::optional<QJsonObject> body = succeeded(browser.open(QStringLiteral("sso")), error);
        QVERIFY2(body, qPrintable(error));
        QCOMPARE(sessions.size(), 1);
        QVERIFY(sessions[0]->started);
        const QUrlQuery start(sessions[0]->start);
        QCOMPARE(start.queryItemValue("method"), QStringLiteral("sso"));
        // QJsonObject gives its keys in sorted order, so this compares the exact set of fields:
        // one more or one fewer fails.
        QCOMPARE(body->keys(), (QStringList{"code", "codeVerifier", "redirectUri", "state"}));
        QCOMPARE(body->value("state").toString(), start.queryItemValue("state"));
        QCOMPARE(body->value("code").toString(), QString(43, 'k'));
        QCOMPARE(body->value("redirectUri").toString(), QStringLiteral("orv-casting://auth-callback"));
        QVERIFY(browser.isIdle());
    }

    void browserSignInOneWindowAtATime() {
        QList<std::shared_ptr<FakeSessionState>> sessions;
        BrowserSignIn browser([&](const QUrl &start, BrowserSession::Completion completion) {
            sessions.append(std::make_shared<FakeSessionState>(FakeSessionState{start, completion}));
            return std::make_unique<FakeSession>(sessions.last());
        });
        QString first;
        auto waiting = settle(browser.open(QStringLiteral("google")), first);
        // True before any event is handled: open() runs up to its wait within the call itself.
        QVERIFY(browser.isOpen());
        QCOMPARE(failure(browser.open(QStringLiteral("sso"))),
                 QStringLiteral("A sign-in window is already open."));
        // The refused attempt must not have made a session, or a second window would have
        // appeared.
        QCOMPARE(sessions.size(), 1);
        QVERIFY(browser.isOpen());
        QCOMPARE(first, QString());

        browser.cancel();
        QVERIFY(sessions[0]->cancelled);
        QTRY_COMPARE(first, QStringLiteral("(cancelled)"));
        QVERIFY(browser.isIdle());

        // The cancelled attempt's window answers late; a new attempt is not disturbed by it.
        QString second;
        auto next = settle(browser.open(QStringLiteral("google")), second);
        // The old callback is still callable because the test's state holds it. It carries the
        // first attempt's state and arrives while the second attempt waits.
        sessions[0]->completion(callbackFor(sessions[0]->start), nullptr);
        QVERIFY(handlePostedEvents()); // the late answer has been handled
        QCOMPARE(second, QString());
        QVERIFY(browser.isOpen());
        // Each attempt has to draw its own state, since that is how a callback for one is told
        // from a callback for another.
        QVERIFY(QUrlQuery(sessions[1]->start).queryItemValue("state") !=
                QUrlQuery(sessions[0]->start).queryItemValue("state"));
        sessions[1]->completion(callbackFor(sessions[1]->start), nullptr);
        QTRY_COMPARE(second, QStringLiteral("(no error)"));
        QVERIFY(browser.isIdle());
        browser.cancel(); // no attempt: nothing happens
        QVERIFY(browser.isIdle());
    }

    // The `ending` text is also the switch: browserSignInEndings() compares it word for word to
    // choose what the fake does, so a changed value must be changed there too.
    void browserSignInEndings_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("window closed") << "closed"
                                       << "(cancelled)";
        QTest::newRow("session error") << "error"
                                       << "The sign-in page failed.";
        QTest::newRow("callback for another attempt")
            << "wrong state"
            << "Browser sign-in was not completed for this request. Please try again.";
        QTest::newRow("callback from another thread") << "thread"
                                                      << "(no error)";
        QTest::newRow("window cannot open") << "no start"
                                            << "The system sign-in window could not be opened.";
        // Method names are matched by case: "google" is accepted in the test above, while "GOOGLE"
        // is refused.
        QTest::newRow("unknown method") << "GOOGLE"
                                        << "Unknown sign-in method.";
    }

    void browserSignInEndings() {
        QFETCH(QString, ending);
        QFETCH(QString, outcome);
        int made = 0;
        BrowserSignIn browser([&](const QUrl &start, BrowserSession::Completion completion) {
            ++made;
            auto state = std::make_shared<FakeSessionState>(FakeSessionState{start, completion});
            // For "no start" no branch below matches and the completion is never called, so the
            // error can come only from start() returning false.
            state->startResult = ending != "no start";
            // For "thread" the main thread sits in join() while the other one calls the
            // completion. The completion must therefore hand its answer over without waiting for
            // the main thread, or both would stand still.
            QTimer::singleShot(0, [state, ending] {
                if (ending == "closed")
                    state->completion(std::nullopt, nullptr);
                else if (ending == "error")
                    state->completion(std::nullopt, std::make_exception_ptr(
                                                        DudidirError::invalid("The sign-in page failed.")));
                else if (ending == "wrong state")
                    state->completion(callbackFor(state->start, QString(43, 's')), nullptr);
                else if (ending == "thread")
                    std::thread([state] { state->completion(callbackFor(state->start), nullptr); }).join();
            });
            return std::make_unique<FakeSession>(state);
        });
        const QString method = ending == "GOOGLE" ? ending : QStringLiteral("passkey");
        QCOMPARE(failure(browser.open(method)), outcome);
        // An unknown method is refused before a session is made; the other endings make exactly
        // one, including the one whose window cannot open.
        QCOMPARE(made, ending == "GOOGLE" ? 0 : 1);
        QVERIFY(browser.isIdle());
    }

    void browserSignInThroughTheWebSession() {
        FakeDudidirService service(FakeDudidirService::Security::plainHttp);
        // Plays the web app after a finished sign-in: it sends the window straight to the callback
        // address with the state it was asked with.
        service.on("GET", "/login", [](const FakeDudidirService::Request &request) {
            return FakeDudidirService::redirect(
                302, callbackFor(QUrl(), request.query.queryItemValue("state")).toEncoded());
        });
        // The real sign-in window from the library the application loads, with the web app's address sent to
        // the fake service instead.
        BrowserSignIn browser([&](const QUrl &start, BrowserSession::Completion completion) {
            // Only the scheme, host and port are replaced. The path and query stay as the sign-in
            // built them, so the service sees the real state and code challenge.
            QUrl local = start;
            local.setScheme(QStringLiteral("http"));
            local.setHost(QStringLiteral("127.0.0.1"));
            local.setPort(service.port());
            return WebSignInLibrary::session(local, std::move(completion), nullptr);
        });
        QString error;
        const std::optional<QJsonObject> body = succeeded(browser.open(QStringLiteral("sso")), error);
        QVERIFY2(body, qPrintable(error));
        QCOMPARE(body->value("code").toString(), QString(43, 'k'));
        const QList<FakeDudidirService::Request> pages = service.requests("GET", "/login");
        QCOMPARE(pages.size(), 1);
        QCOMPARE(body->value("state").toString(), pages[0].query.queryItemValue("state"));
        QCOMPARE(pages[0].query.queryItemValue("codeChallengeMethod"), QStringLiteral("S256"));
        QVERIFY(browser.isIdle());
    }

    void webSessionReturnsTheCallbackOfTheSignInPage() {
        FakeDudidirService service(FakeDudidirService::Security::plainHttp);
        service.on("GET", "/login", [](const FakeDudidirService::Request &request) {
            return FakeDudidirService::redirect(
                302, "orv-casting://auth-callback?state=" + request.query.queryItemValue("state").toUtf8() +
                         "&code=" + QByteArray(43, 'c'));
        });
        std::optional<QUrl> address;
        // Kept apart from the address, because an ending without one is possible too and would
        // otherwise look like no ending at all.
        bool ended = false;
        // Declared after the variables its callback writes to, so the session is destroyed before
        // them when the test returns.
        const std::unique_ptr<BrowserSession> session = WebSignInLibrary::session(
            QUrl(QStringLiteral("http://127.0.0.1:%1/login?state=s1").arg(service.port())),
            [&](const std::optional<QUrl> &callback, std::exception_ptr error) {
                // Returns from the callback alone, not from the test: on an error `ended` stays
                // false and the wait below runs out as well.
                QVERIFY(!error);
                address = callback;
                ended = true;
            },
            nullptr);
        QVERIFY(session);
        QVERIFY(session->start());
        QTRY_VERIFY_WITH_TIMEOUT(ended, 30000);
        QCOMPARE(address,
                 QUrl(QStringLiteral("orv-casting://auth-callback?state=s1&code=") + QString(43, 'c')));
        QCOMPARE(service.requests("GET", "/login").size(), 1);
        // The window has to be gone once the callback is delivered, without the test closing it.
        QCOMPARE(signInWindow(), nullptr);
    }

    void closingTheWebSessionIsACancellation() {
        FakeDudidirService service(FakeDudidirService::Security::plainHttp);
        service.on("GET", "/login",
                   FakeDudidirService::raw(200, "<html><body>Sign in</body></html>", "text/html"));
        int calls = 0;
        std::optional<QUrl> address;
        const std::unique_ptr<BrowserSession> session = WebSignInLibrary::session(
            QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(service.port())),
            [&](const std::optional<QUrl> &callback, std::exception_ptr) {
                ++calls;
                address = callback;
            },
            nullptr);
        QVERIFY(session);
        QVERIFY(session->start());
        // Waits until the page has been asked for, so that the window is closed in the middle of a
        // sign-in and not before it has begun.
        QTRY_COMPARE_WITH_TIMEOUT(service.requests("GET", "/login").size(), 1, 30000);
        QWindow *window = signInWindow();
        QVERIFY(window);
        window->close();
        // Closing the window must answer once, with neither an address nor a wait for cancel().
        QTRY_COMPARE(calls, 1);
        QCOMPARE(address, std::nullopt);
        // A cancellation after the end must not answer again. Posted events are handled before
        // counting, so a second answer on its way would be seen.
        session->cancel();
        QVERIFY(handlePostedEvents());
        QCOMPARE(calls, 1);
    }
};

int main(int argc, char *argv[]) {
    // The process is readied for the web engine before the application object, as in main(); the engine's
    // library and the callback scheme come with the first sign-in window.
    WebSignInLibrary::prepareProcess();
    QGuiApplication app(argc, argv);
    TstAppSignIn test;
    // The result is the number of failed tests, so the process exits with zero only when none
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_signin.moc"
