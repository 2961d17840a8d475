#include "platform/FileChooser.h"
#include "views/FileDialogLogic.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A home folder of the test's own, with the folders and files named (a name ending in "/" is a folder).
struct Home {
    QTemporaryDir folder;
    QByteArray previous = qgetenv("HOME");

    explicit Home(const QStringList &entries) {
        qputenv("HOME", QFile::encodeName(folder.path()));
        for (const QString &entry : entries) {
            if (entry.endsWith('/')) {
                QDir().mkpath(folder.filePath(entry));
            } else {
                QFile file(folder.filePath(entry));
                file.open(QIODevice::WriteOnly);
            }
        }
    }
    ~Home() { qputenv("HOME", previous); }

    QString path(const QString &name = {}) const {
        return name.isEmpty() ? folder.path() : folder.filePath(name);
    }
};

} // namespace

// The application's own file dialog, for desktops without one: where it starts, what it lists, and which
// names it saves under or opens.
class TstAppFileDialogs : public QObject {
    Q_OBJECT

private slots:
    // A dialog starts in a folder that exists: the one suggested, else the documents folder, else home.
    void startFolder_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("start");
        QTest::newRow("the folder suggested") << QStringList{"Documents/", "Videos/"} << "Videos"
                                              << "Videos";
        QTest::newRow("a missing folder, with documents") << QStringList{"Documents/"} << "Videos"
                                                          << "Documents";
        QTest::newRow("a missing folder, without documents") << QStringList{} << "Videos"
                                                             << "";
        QTest::newRow("a file, not a folder") << QStringList{"Videos"} << "Videos"
                                              << "";
        QTest::newRow("nothing suggested") << QStringList{"Documents/"} << ""
                                           << "Documents";
    }

    void startFolder() {
        QFETCH(QStringList, entries);
        QFETCH(QString, suggested);
        QFETCH(QString, start);
        const Home home(entries);
        QCOMPARE(FileChooser::startFolder(suggested.isEmpty() ? QString() : home.path(suggested)),
                 home.path(start));
    }

    // A save suggests its file in its folder; that folder missing, it starts where it can save, keeping the
    // name.
    void startsWithTheSuggestedFile() {
        const Home home({"Documents/"});
        FileChooser chooser;
        chooser.setSaving(true);
        chooser.start(QUrl::fromLocalFile(home.path("Movies")),
                      QUrl::fromLocalFile(home.path("Movies/take.mov")));
        QCOMPARE(chooser.folder(), home.path("Documents"));
        QCOMPARE(chooser.name(), "take.mov");
        QCOMPARE(chooser.chosenFile(), QUrl::fromLocalFile(home.path("Documents/take.mov")));
        QCOMPARE(chooser.acceptTitle(), "Save");
    }

    // Folders first, then the files the filter wants, each in name order whatever the letter case; hidden
    // entries are left out. A name picked to open belongs to its folder; a name typed to save under stays.
    void lists() {
        const Home home({"b-folder/", "A-folder/", ".hidden/", "Beta.MOV", "clip.mov", "a.mp4", "notes.txt",
                         ".secret.mov"});
        FileChooser chooser;
        chooser.setNameFilters({"Movies (*.mp4 *.mov *.MOV)"});
        chooser.start(QUrl::fromLocalFile(home.path()), QUrl());
        QStringList shown;
        for (const QVariant &entry : chooser.entries())
            shown.append(entry.toMap().value("name").toString() +
                         (entry.toMap().value("folder").toBool() ? "/" : ""));
        QCOMPARE(shown, (QStringList{"A-folder/", "b-folder/", "a.mp4", "Beta.MOV", "clip.mov"}));
        QCOMPARE(chooser.acceptTitle(), "Open");

        chooser.setName("a.mp4");
        QVERIFY(chooser.canAccept());
        chooser.enter("A-folder");
        QCOMPARE(chooser.folder(), home.path("A-folder"));
        QCOMPARE(chooser.name(), QString());
        QVERIFY(chooser.entries().isEmpty());
        QVERIFY(chooser.canGoUp());
        chooser.up();
        QCOMPARE(chooser.folder(), home.path());

        chooser.setSaving(true);
        chooser.setName("report");
        chooser.enter("b-folder");
        QCOMPARE(chooser.name(), "report");
        chooser.goHome();
        QCOMPARE(chooser.folder(), home.path());

        // A folder on the way goes there; a file or a missing folder leaves the folder shown.
        chooser.goTo(home.path("b-folder"));
        QCOMPARE(chooser.folder(), home.path("b-folder"));
        chooser.goTo(home.path("clip.mov"));
        chooser.goTo(home.path("missing"));
        QCOMPARE(chooser.folder(), home.path("b-folder"));
        chooser.goTo(home.path() + "/b-folder/../A-folder/");
        QCOMPARE(chooser.folder(), home.path("A-folder"));
    }

    // The folder shown, as the folders that lead to it: from "Home" below the home folder, from the top of
    // the file system elsewhere; never a path as its title.
    void breadcrumb_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("home") << "/home/ada"
                              << "/home/ada" << QStringList{"Home"} << QStringList{"/home/ada"};
        QTest::newRow("below home") << "/home/ada/Documents/Reports"
                                    << "/home/ada" << QStringList{"Home", "Documents", "Reports"}
                                    << QStringList{"/home/ada", "/home/ada/Documents",
                                                   "/home/ada/Documents/Reports"};
        QTest::newRow("untidy paths")
            << "/home/ada//Documents/./Reports/"
            << "/home/ada/" << QStringList{"Home", "Documents", "Reports"}
            << QStringList{"/home/ada", "/home/ada/Documents", "/home/ada/Documents/Reports"};
        QTest::newRow("a name that starts like home")
            << "/home/adam/Videos"
            << "/home/ada" << QStringList{"Computer", "home", "adam", "Videos"}
            << QStringList{"/", "/home", "/home/adam", "/home/adam/Videos"};
        QTest::newRow("above home") << "/home"
                                    << "/home/ada" << QStringList{"Computer", "home"}
                                    << QStringList{"/", "/home"};
        QTest::newRow("the top") << "/"
                                 << "/home/ada" << QStringList{"Computer"} << QStringList{"/"};
        QTest::newRow("home at the top")
            << "/srv/media"
            << "/" << QStringList{"Home", "srv", "media"} << QStringList{"/", "/srv", "/srv/media"};
    }

    void breadcrumb() {
        QFETCH(QString, folder);
        QFETCH(QString, home);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, paths);
        QList<FileDialogLogic::Crumb> expected;
        for (qsizetype at = 0; at < titles.size(); ++at)
            expected.append({titles.at(at), paths.at(at)});
        QCOMPARE(FileDialogLogic::breadcrumb(folder, home), expected);
    }

    // What is selected of a suggested name: the name without its extension; a name without one, or one that
    // only starts with a dot, all of it.
    void nameSelection_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selected");
        QTest::newRow("a report") << "Day report.csv"
                                  << "Day report";
        QTest::newRow("dots in the name") << "Take 2026.03.04.mov"
                                          << "Take 2026.03.04";
        QTest::newRow("no extension") << "day one"
                                      << "day one";
        QTest::newRow("a hidden name") << ".profile"
                                       << ".profile";
        QTest::newRow("nothing") << ""
                                 << "";
    }

    void nameSelection() {
        QFETCH(QString, name);
        QFETCH(QString, selected);
        QCOMPARE(name.left(FileDialogLogic().nameLength(name)), selected);
    }

    // The file a name gives: a save adds the default extension to a name without one and takes any name
    // that can be a file; an open takes a file that is there.
    void names_data() {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("typed without extension") << true << "day one"
                                                 << "day one.csv";
        QTest::newRow("typed with one") << true << "day.csv"
                                        << "day.csv";
        QTest::newRow("another extension is kept") << true << "day.txt"
                                                   << "day.txt";
        QTest::newRow("replacing a file") << true << "older.csv"
                                          << "older.csv";
        QTest::newRow("empty") << true << ""
                               << "";
        QTest::newRow("spaces only") << true << "   "
                                     << "";
        QTest::newRow("a path") << true << "sub/day.csv"
                                << "";
        QTest::newRow("the folder above") << true << ".."
                                          << "";
        QTest::newRow("a folder's name") << true << "folder.csv"
                                         << "";
        QTest::newRow("a folder's name, given the extension") << true << "sub"
                                                              << "sub.csv";
        QTest::newRow("opening a file") << false << "older.csv"
                                        << "older.csv";
        QTest::newRow("opening a missing file") << false << "day.csv"
                                                << "";
        QTest::newRow("opening a folder") << false << "sub"
                                          << "";
    }

    void names() {
        QFETCH(bool, saving);
        QFETCH(QString, name);
        QFETCH(QString, chosen);
        const Home home({"sub/", "folder.csv/", "older.csv"});
        FileChooser chooser;
        chooser.setSaving(saving);
        chooser.setDefaultSuffix("csv");
        chooser.start(QUrl::fromLocalFile(home.path()), QUrl());
        chooser.setName(name);
        QCOMPARE(chooser.canAccept(), !chosen.isEmpty());
        QCOMPARE(chooser.chosenFile(), chosen.isEmpty() ? QUrl() : QUrl::fromLocalFile(home.path(chosen)));
        QCOMPARE(chooser.replaces(), saving && chosen == "older.csv");
    }
};

QTEST_MAIN(TstAppFileDialogs)
#include "tst_app_file_dialogs.moc"
