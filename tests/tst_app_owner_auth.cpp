// The device owner's password checked by the system's PAM library, run under pam_wrapper so that PAM reads
// the test's own service files, where pam_matrix checks passwords against a file of the test.
#include "platform/OwnerPasswordPrompt.h"
#include "platform/PamOwnerAuthentication.h"

#include "TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace {

const QString service = QStringLiteral("voridez-test");
const QString password = QStringLiteral("correct horse ✓");

// How long one PAM transaction may take. pam_matrix answers at once; a transaction that does not end (a
// conversation asked something it waits for, a call bound to the wrong function of the library) would
// otherwise hang the test until the run's watchdog.
constexpr int pamPatience = 60'000;

[[noreturn]] void neverEnded(const char *what) {
    // Its thread is stuck inside PAM and would keep the process from ending: the test ends here, saying so.
    qFatal("%s did not end within %d s", what, pamPatience / 1000);
    std::abort();
}

// `call` (a PAM transaction of the test's own) on a thread of its own, given pamPatience to end.
template <typename Call> auto bounded(const char *what, Call call) {
    auto ending = std::async(std::launch::async, std::move(call));
    if (ending.wait_for(std::chrono::milliseconds(pamPatience)) != std::future_status::ready)
        neverEnded(what);
    return ending.get();
}

// The owner's authentication run to its end, given pamPatience.
bool finished(QCoro::Task<bool> task) {
    try {
        return runTask(std::move(task), pamPatience);
    } catch (const WaitTimedOut &) {
        neverEnded("The owner's authentication");
    }
}

void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Runs `authenticate` and answers the dialog as `answer` says once it opens.
bool authenticateAnswering(PamOwnerAuthentication &authentication, OwnerPasswordPrompt &prompt,
                           const std::function<void()> &answer) {
    QObject::connect(&prompt, &OwnerPasswordPrompt::openChanged, &prompt, [&] {
        if (prompt.isOpen())
            answer();
    });
    const bool completed = finished(authentication.authenticate(QStringLiteral("Reason")));
    QObject::disconnect(&prompt, &OwnerPasswordPrompt::openChanged, &prompt, nullptr);
    return completed;
}

} // namespace

class TestOwnerAuthentication : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void serviceName_data();
    void serviceName();
    void available();
    void check_data();
    void check();
    void askedThroughTheDialog();
    void cancelledDialogAsksNothing();
    void oneQuestionAtATime();

private:
    QTemporaryDir m_folder;
};

void TestOwnerAuthentication::initTestCase() {
    QVERIFY(m_folder.isValid());
    const QString services = m_folder.filePath(QStringLiteral("services"));
    QVERIFY(QDir().mkpath(services));
    const QString passdb = m_folder.filePath(QStringLiteral("passdb"));
    const QString user = PamOwnerAuthentication::currentUser();
    QVERIFY(!user.isEmpty());
    writeFile(passdb, (user + u':' + password + u':' + service + u'\n').toUtf8() +
                          "someone-else:" + password.toUtf8() + ':' + service.toUtf8() + '\n' +
                          // The right password, but the account may not use this service.
                          "barred:" + password.toUtf8() + ":another-service\n" +
                          // The right password, then the account step says that it has expired ...
                          "password-expired:" + password.toUtf8() + ':' + service.toUtf8() + '\n' +
                          "account-expired:" + password.toUtf8() + ':' + service.toUtf8() + '\n');
    const QByteArray module = QByteArray(PAM_MATRIX_MODULE) + " passdb=" + passdb.toUtf8() + '\n';
    // ... which the system's modules say only of the machine's own accounts: a module of the tests' own does.
    const QByteArray standing =
        QByteArrayLiteral("account required " ACCOUNT_STANDING_MODULE " password-expired=password-expired"
                          " account-expired=account-expired\n");
    writeFile(services + u'/' + service, "auth required " + module + "account required " + module + standing);
    // Read by pam_wrapper when PAM is first started.
    qputenv("PAM_WRAPPER_SERVICE_DIR", services.toUtf8());
}

void TestOwnerAuthentication::serviceName_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    QTest::newRow("own file in the first folder") << QStringList{"a/orv-voridez"} << "orv-voridez";
    QTest::newRow("own file in the vendor folder") << QStringList{"b/orv-voridez"} << "orv-voridez";
    QTest::newRow("no own file") << QStringList{"a/login", "b/other"} << "other";
    QTest::newRow("a folder of that name is no service") << QStringList{"a/orv-voridez/x"} << "other";
}

void TestOwnerAuthentication::serviceName() {
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir root;
    for (const QString &file : files) {
        const QString path = root.filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        writeFile(path, "auth required pam_deny.so\n");
    }
    QCOMPARE(PamOwnerAuthentication::serviceName({root.filePath("a"), root.filePath("b")}), expected);
}

void TestOwnerAuthentication::available() {
    OwnerPasswordPrompt prompt;
    const auto starts = [&prompt](const QString &name) {
        return bounded("Starting PAM",
                       [&prompt, name] { return PamOwnerAuthentication(prompt, name).isAvailable(); });
    };
    QVERIFY(starts(service));
    // Neither a file of its own nor a default service: PAM cannot start it.
    QVERIFY(!starts(QStringLiteral("voridez-missing")));
}

void TestOwnerAuthentication::check_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("completed");

    const QString owner = PamOwnerAuthentication::currentUser();
    QTest::newRow("right password") << owner << password << true;
    QTest::newRow("wrong password") << owner << "correct horse" << false;
    QTest::newRow("empty password") << owner << "" << false;
    QTest::newRow("password with a trailing space") << owner << password + u' ' << false;
    QTest::newRow("unknown user") << "nobody-here" << password << false;
    QTest::newRow("account not in good standing") << "barred" << password << false;
    // The owner proved who they are; changing the password is the system's business, not ours.
    QTest::newRow("expired password") << "password-expired" << password << true;
    QTest::newRow("expired password, wrong password") << "password-expired"
                                                      << "guess" << false;
    QTest::newRow("expired account") << "account-expired" << password << false;
}

void TestOwnerAuthentication::check() {
    QFETCH(QString, user);
    QFETCH(QString, typed);
    QFETCH(bool, completed);
    const auto check = [&](const QString &name) {
        return bounded("The password's check",
                       [&] { return PamOwnerAuthentication::check(name, user, typed.toUtf8()); });
    };
    QCOMPARE(check(service), completed);
    // A service PAM cannot start never completes.
    QVERIFY(!check(QStringLiteral("voridez-missing")));
}

void TestOwnerAuthentication::askedThroughTheDialog() {
    OwnerPasswordPrompt prompt;
    PamOwnerAuthentication authentication(prompt, service);
    QString reason;
    QVERIFY(authenticateAnswering(authentication, prompt, [&] {
        reason = prompt.reason();
        prompt.submit(password);
    }));
    QCOMPARE(reason, QStringLiteral("Reason"));
    QVERIFY(!prompt.isOpen());
    QVERIFY(!authenticateAnswering(authentication, prompt, [&] { prompt.submit(QStringLiteral("guess")); }));
    QVERIFY(!prompt.isOpen());
}

void TestOwnerAuthentication::cancelledDialogAsksNothing() {
    OwnerPasswordPrompt prompt;
    QSignalSpy changes(&prompt, &OwnerPasswordPrompt::openChanged);
    PamOwnerAuthentication authentication(prompt, service);
    QVERIFY(!authenticateAnswering(authentication, prompt, [&] { prompt.cancel(); }));
    QVERIFY(!prompt.isOpen());
    QCOMPARE(changes.size(), 2);
    // Late answers find nothing to answer.
    prompt.submit(password);
    prompt.cancel();
    QCOMPARE(changes.size(), 2);
}

void TestOwnerAuthentication::oneQuestionAtATime() {
    OwnerPasswordPrompt prompt;
    PamOwnerAuthentication authentication(prompt, service);
    QCoro::Task<bool> first = authentication.authenticate(QStringLiteral("First"));
    QVERIFY(prompt.isOpen());
    // A second question while the first is open is not completed, and leaves the first one open.
    QVERIFY(!finished(authentication.authenticate(QStringLiteral("Second"))));
    QVERIFY(prompt.isOpen());
    QCOMPARE(prompt.reason(), QStringLiteral("First"));
    prompt.submit(password);
    QVERIFY(finished(std::move(first)));

    // A dialog that goes away answers an open question as cancelled.
    auto gone = std::make_unique<OwnerPasswordPrompt>();
    PamOwnerAuthentication orphan(*gone, service);
    QCoro::Task<bool> waiting = orphan.authenticate(QStringLiteral("Reason"));
    QVERIFY(gone->isOpen());
    gone.reset();
    QVERIFY(!finished(std::move(waiting)));
}

int main(int argc, char *argv[]) {
    // pam_wrapper must be loaded before anything else: start again under it when it is not.
    if (qEnvironmentVariable("PAM_WRAPPER") != QLatin1String("1")) {
        QByteArray preload = PAM_WRAPPER_LIBRARY;
#ifdef SANITIZER_RUNTIME
        // AddressSanitizer's runtime has to be the first library of the process, ahead of pam_wrapper; and it
        // refuses the deep binding that pam_wrapper would load the system's PAM library with.
        preload = SANITIZER_RUNTIME ":" + preload;
        ::setenv("UID_WRAPPER_DISABLE_DEEPBIND", "1", 1); // pam_wrapper reads it under uid_wrapper's name
#endif
        if (const char *earlier = std::getenv("LD_PRELOAD"); earlier && *earlier)
            preload += ':' + QByteArray(earlier);
        ::setenv("LD_PRELOAD", preload.constData(), 1);
        ::setenv("PAM_WRAPPER", "1", 1);
        ::execv("/proc/self/exe", argv);
        std::perror("restart under pam_wrapper");
        return 1;
    }
    QGuiApplication app(argc, argv);
    TestOwnerAuthentication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_owner_auth.moc"
