/*
 * Checks the export of a day's report as a CSV file: its exact bytes, the file name suggested for
 * it, and what the user is told when the place chosen cannot be written. Each export case starts a
 * signed-in store, hands exportReport a path or a URL inside the harness folder, then reads back
 * the file, the notice and the error. A success changes the notice; a failure sets the error and
 * leaves the notice and the folder as they were.
 */
#include "Clock.h"
#include "DayReport.h"
#include "StoreHarness.h"
#include "WorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using WorkspaceFixture::FixedClock;

namespace {

const QString production = WorkspaceFixture::production;
const QString date = WorkspaceFixture::date;

// The file name and the last argument both come from the id: "t-1" gives "t-1.mov" and "t-1". The
// production parameter hides the constant of the same name, so a take can be given to another
// production.
Take take(const QString &id, const QString &production, const QString &audition) {
    return Take(id, production, audition, QStringLiteral("Talent"), QStringLiteral("Role"), 1, 10,
                id + QStringLiteral(".mov"), id);
}

// Opened without text mode, so "\r\n" reaches the comparison unchanged on every platform. An
// unreadable file yields a marker text, which makes the comparison fail with a visible reason.
QByteArray contents(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return file.readAll();
}

} // namespace

class TstAppStoreReport : public QObject {
    Q_OBJECT

private slots:
    // The two-person day: one checked in with three takes on this machine (one of them from an earlier day of
    // the production), one scheduled without any.
    void twoPeople() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace saved = WorkspaceFixture::workspace();
        Person ana(QStringLiteral("a-1"), QStringLiteral("Ana"), QStringLiteral("Reyes"),
                   QStringLiteral("Lead"));
        // The check-in time is what turns Ana's status into "Checked in". Ben has none and stays
        // "Scheduled".
        ana.checkinTime = QStringLiteral("2026-03-04T09:00:00Z");
        // A role beginning with "=" would be run as a formula by a spreadsheet, so the report must
        // put an apostrophe before it.
        const Person ben(QStringLiteral("a-2"), QStringLiteral("Ben"), QStringLiteral("Cole"),
                         QStringLiteral("=SUM(A1)"));
        saved.days[0].people = {ana, ben};
        saved.days.append(SessionDay(production, QStringLiteral("2026-03-01"), {ana}, std::nullopt, 1));
        // All four takes name audition a-1, but only three belong to this production, so Ana's
        // count is 3 and not 4.
        saved.takes = {take("t-1", production, "a-1"), take("t-2", production, "a-1"),
                       take("t-3", production, "a-1"),
                       // Another production's take under the same audition id is not this day's.
                       take("t-4", WorkspaceFixture::readOnly, "a-1")};
        DudidirStore &store = harness.startSignedIn(saved);
        const QString path = harness.folder.filePath(store.reportFileName());
        QCOMPARE(store.reportFileName(), QStringLiteral("Voridez-2026-03-04.csv"));

        store.exportReport(QUrl::fromLocalFile(path));
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.notice(), QStringLiteral("Report exported"));
        // Every field is quoted, the count too, and "\r\n" stands between rows but not after the
        // last one: three rows, two line ends.
        QCOMPARE(contents(path), QByteArray("\"Talent\",\"Role\",\"Status\",\"Local takes\"\r\n"
                                            "\"Ana Reyes\",\"Lead\",\"Checked in\",\"3\"\r\n"
                                            "\"Ben Cole\",\"'=SUM(A1)\",\"Scheduled\",\"0\""));
    }

    // The whole roster of the fixture's day, absent people included, replacing a file already there and
    // leaving nothing else in the folder.
    void replacesTheChosenFile() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn(WorkspaceFixture::workspace());
        const QString path = harness.folder.filePath("report.csv");
        // The file exists before the export, so this case covers replacing one and not only
        // creating one.
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("an older, longer report that must not show through at the end");
        existing.close();

        store.exportReport(path);
        // The expected text comes from DayReport itself, so this case is about what reaches the
        // disk; the format is pinned down in twoPeople.
        QCOMPARE(contents(path), DayReport::csv(store.people(), store.takes()));
        // With no line end after the last row, six of them mean seven rows: the header and six
        // people.
        QCOMPARE(contents(path).count("\r\n"), 6);
        // Hidden files are listed too, so a temporary file left behind would be noticed.
        QCOMPARE(QDir(harness.folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"report.csv"});
        QCOMPARE(store.notice(), QStringLiteral("Report exported"));
    }

    // The new date has no day in the workspace. The export still succeeds with the header alone
    // and no line end, and the suggested name follows the chosen date.
    void withoutADayOnlyTheHeader() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn(WorkspaceFixture::workspace());
        store.setDate(QStringLiteral("2026-03-05"));
        QCOMPARE(store.reportFileName(), QStringLiteral("Voridez-2026-03-05.csv"));
        const QString path = harness.folder.filePath("empty.csv");
        store.exportReport(path);
        QCOMPARE(contents(path), QByteArray("\"Talent\",\"Role\",\"Status\",\"Local takes\""));
    }

    // A place that cannot be written says which file and why in words; our temporary file beside it is never
    // named. Nothing is written and the notice stays.
    void unwritablePlace_data() {
        // "%1" stands for the harness folder, whose path is known only once the test runs. The
        // message splits the path: "missing/report.csv" is told as the file "report.csv" in
        // "%1/missing".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a folder that does not exist")
            << "missing/report.csv"
            << "The report could not be saved as \u201Creport.csv\u201D in %1/missing: that folder does not "
               "exist.";
        // A plain file where a folder is needed gets the same words as a folder that is not there.
        QTest::newRow("a folder that is a file") << "file/report.csv"
                                                 << "The report could not be saved as \u201Creport.csv\u201D "
                                                    "in %1/file: that folder does not exist.";
        QTest::newRow("a folder has the name")
            << "folder"
            << "The report could not be saved as \u201Cfolder\u201D in %1: a folder already has that name.";
    }

    void unwritablePlace() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn(WorkspaceFixture::workspace());
        store.setNotice(QStringLiteral("Earlier notice"));
        // The file and the folder are made for all rows and before the listing is taken, so any
        // later difference comes from the export. Nothing creates "missing".
        QFile file(harness.folder.filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(harness.folder.path()).mkdir("folder"));
        const QStringList before = QDir(harness.folder.path()).entryList(QDir::AllEntries | QDir::Hidden);

        store.exportReport(harness.folder.filePath(name));
        QCOMPARE(store.error(), std::optional(expected.arg(harness.folder.path())));
        QCOMPARE(store.notice(), QStringLiteral("Earlier notice"));
        QCOMPARE(QDir(harness.folder.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        // The listing does not look inside subfolders, so the folder that was itself the target is
        // checked separately.
        QVERIFY(QDir(harness.folder.filePath("folder")).isEmpty());
    }

    // A cancelled dialog hands over no file: nothing is written and nothing shown.
    void noChosenFile_data() {
        // An empty URL and a remote one end the same way: without a local path there is nothing to
        // write, and that is no error.
        QTest::addColumn<QUrl>("file");
        QTest::newRow("cancelled") << QUrl();
        QTest::newRow("not a local file") << QUrl(QStringLiteral("https://example.com/report.csv"));
    }

    void noChosenFile() {
        QFETCH(QUrl, file);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn(WorkspaceFixture::workspace());
        store.setNotice(QStringLiteral("Earlier notice"));
        store.exportReport(file);
        QCOMPARE(store.notice(), QStringLiteral("Earlier notice"));
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(QDir(harness.folder.path()).isEmpty());
    }

    // No workspace is needed for the suggested name. It is read as a property, the way a view
    // would, and one dateChanged must come with the change so that a bound view reads it again.
    void suggestedNameFollowsTheDate() {
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        QSignalSpy changes(&store, &DudidirStore::dateChanged);
        store.setDate(QStringLiteral("2025-03-04"));
        QCOMPARE(store.property("reportFileName").toString(), QStringLiteral("Voridez-2025-03-04.csv"));
        QCOMPARE(changes.size(), 1);
    }
};

// The application object comes first and lives until qExec has returned; the number it returns
// tells the caller whether a case failed.
int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    TstAppStoreReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_store_report.moc"
