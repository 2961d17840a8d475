/*
 * Exercises the credential store against a real keyring reached over the session bus: values are
 * written, read back, removed and cross-checked with secret-tool. The same executable plays two
 * parts. Normally it runs the suite, whose first step stops the run unless the bus is the private
 * test one; with the probe variable set, it calls the store three times, prints the results and
 * exits. One test starts that second part as a child with a dead bus address and judges its
 * output.
 */
#include "DudidirEnvironment.h"
#include "DudidirError.h"
#include "Secrets.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <cstdio>
#include <functional>

namespace {

// Names unique to one run, so parallel tests and earlier runs never meet.
QString uniqueName(const char *base) {
    return QStringLiteral("test-%1-%2").arg(QLatin1String(base), QUuid::createUuid().toString(QUuid::Id128));
}

// Removes the item however the test ends.
auto removedAtTheEnd(const QString &name) {
    // The caller must keep the guard in a named variable; a discarded one would remove the item at
    // once. A failed QCOMPARE returns early and still triggers the removal.
    return qScopeGuard([name] { Secrets::remove(name); });
}

// These tests write under the product's own service name into whatever keyring the session bus offers. Only
// the throw-away keyring that scripts/test starts on its private bus may take them: it names that bus in
// VORIDEZ_TEST_KEYRING_BUS.
bool onThePrivateTestBus() {
    const QByteArray marker = qgetenv("VORIDEZ_TEST_KEYRING_BUS");
    // With both variables unset the two values would be equal, so an empty marker is ruled out
    // first.
    return !marker.isEmpty() && marker == qgetenv("DBUS_SESSION_BUS_ADDRESS");
}

QByteArray secretTool(const QStringList &arguments) {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    // A tool that cannot start, crashes or runs past 30 seconds gives empty output; the exit code
    // is not looked at. Both streams are joined, so an error message also spoils an exact
    // comparison.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
        return {};
    return tool.readAllStandardOutput() + tool.readAllStandardError();
}

// Run in a child process whose session bus address leads nowhere: every call must fail with the sentences,
// and a read must never report a missing item.
int probeUnreachableKeyring() {
    const auto report = [](const char *call, const std::function<void()> &body) {
        try {
            body();
            std::printf("%s: no error\n", call);
        } catch (const DudidirError &error) {
            std::printf("%s: %s\n", call, error.what());
        }
    };
    // A read that returns would print an extra line before "read: no error", and the parent, which
    // expects three lines in all, would fail.
    report("read", [] {
        const auto value = Secrets::read(QStringLiteral("refresh"));
        std::printf("read returned %s\n", value ? "a value" : "nothing");
    });
    report("write", [] { Secrets::write("token", QStringLiteral("refresh")); });
    report("remove", [] { Secrets::remove(QStringLiteral("refresh")); });
    return 0;
}

} // namespace

class TstSecrets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A failure in initTestCase keeps QTest from running the other slots, so the tests below
        // do not touch the keyring of an ordinary session.
        if (!onThePrivateTestBus())
            QFAIL("Refusing to touch this session's keyring: run the keyring tests through scripts/test, "
                  "which gives them a private session bus with a throw-away keyring.");
    }

    void writingTwiceKeepsOneItemWithTheSecondValue() {
        const QString name = uniqueName("twice");
        const auto cleanup = removedAtTheEnd(name);
        Secrets::write("first value", name);
        Secrets::write("second value", name);
        QCOMPARE(Secrets::read(name), QByteArray("second value"));

        // Another program sees exactly one item, under the service name and the account as given.
        const QStringList query{QStringLiteral("service"), DudidirEnvironment::credentialService,
                                QStringLiteral("account"), name};
        QCOMPARE(secretTool(QStringList{QStringLiteral("lookup")} + query), QByteArray("second value"));
        const QByteArray listing =
            secretTool(QStringList{QStringLiteral("search"), QStringLiteral("--all")} + query);
        // A second write that added an item instead of replacing it would make this count 2.
        QCOMPARE(listing.count("attribute.account = " + name.toUtf8()), 1);
        QVERIFY(listing.contains("attribute.service = " + DudidirEnvironment::credentialService.toUtf8()));
    }

    void missingItemReadsAsNothingAndRemovesSilently() {
        const QString name = uniqueName("missing");
        const auto cleanup = removedAtTheEnd(name);
        QCOMPARE(Secrets::read(name), std::nullopt);
        // Removing a name that was never stored must not throw. The guards rely on this, since
        // some run after the item is already gone.
        Secrets::remove(name);

        Secrets::write("value", name);
        Secrets::remove(name);
        QCOMPARE(Secrets::read(name), std::nullopt);
    }

    void binaryValuesRoundTrip() {
        QByteArray key(32, Qt::Uninitialized);
        for (char &byte : key)
            byte = char(QRandomGenerator::global()->bounded(256));
        // Zero bytes at the start and in the middle reveal handling as a C string, which would
        // stop at byte 0. 0xFF cannot occur in UTF-8, so treating the key as text would also show.
        key[0] = '\0';
        key[13] = '\0';
        key[31] = char(0xFF);
        const QString name = QStringLiteral("vault-") + uniqueName("key");
        const auto cleanup = removedAtTheEnd(name);
        Secrets::write(key, name);
        const auto read = Secrets::read(name);
        QVERIFY(read);
        QCOMPARE(read->size(), 32);
        QCOMPARE(*read, key);
    }

    void unreachableKeyringThrowsTheSentences() {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/voridez-test-bus"));
        environment.insert(QStringLiteral("VORIDEZ_PROBE_UNREACHABLE_KEYRING"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Checked before the indexing below, which needs all three lines.
        QCOMPARE(lines.size(), 3);
        // The number in parentheses may be any integer, negative too; only the sentence around it
        // is fixed.
        static const QRegularExpression unlock(
            QStringLiteral("^read: The system keyring could not unlock this workspace \\(-?\\d+\\)\\.$"));
        static const QRegularExpression save(
            QStringLiteral("^write: The system keyring could not save the credential \\(-?\\d+\\)\\.$"));
        QVERIFY2(unlock.match(lines[0]).hasMatch(), qPrintable(output));
        QVERIFY2(save.match(lines[1]).hasMatch(), qPrintable(output));
        // Unlike the other two, remove stays silent when the keyring cannot be reached.
        QCOMPARE(lines[2], QStringLiteral("remove: no error"));
    }
};

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    // Checked before the suite starts, so the child prints only probe lines and never starts a
    // child of its own.
    if (qEnvironmentVariableIsSet("VORIDEZ_PROBE_UNREACHABLE_KEYRING"))
        return probeUnreachableKeyring();
    TstSecrets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secrets.moc"
