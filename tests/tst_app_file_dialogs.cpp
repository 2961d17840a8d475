#include "AppWindow.h"
#include "QmlPage.h"
#include "ScratchDataHome.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "platform/DesktopDialogs.h"
#include "platform/DialogFolders.h"
#include "platform/FileChooser.h"
#include "platform/MovieFilePanel.h"
#include "shell/DudidirApp.h"
#include "shell/SymbolIcons.h"
#include "views/FileDialogLogic.h"

#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QQmlProperty>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <optional>

#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A second file system for the dialogs to reach, as a memory card or a disk is: a small tmpfs that the test
// mounts in `parent` where the machine lets it (as root), else a plain folder there.
struct SecondVolume {
    QTemporaryDir folder;
    bool mounted = false;

    explicit SecondVolume(const QString &parent)
        : folder(parent + "/Card-XXXXXX") {}
    ~SecondVolume() { unmount(); }

    QString path(const QString &name = {}) const {
        return name.isEmpty() ? folder.path() : folder.filePath(name);
    }
    QString title() const { return QFileInfo(folder.path()).fileName(); }

    // Mounts the file system (false where the machine does not allow it), with a take and a note in DCIM.
    bool mount() {
        mounted = ::mount("voridez-card", QFile::encodeName(path()).constData(), "tmpfs", 0, "size=1m") == 0;
        return mounted;
    }
    void fill() const {
        QDir().mkpath(path("DCIM"));
        for (const char *name : {"DCIM/take.MOV", "DCIM/notes.txt"}) {
            QFile file(path(name));
            file.open(QIODevice::WriteOnly);
        }
    }
    void unmount() {
        if (mounted)
            ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
        mounted = false;
    }
};

// The application's window without a desktop file dialog: the store's movie dialogs and the report's open in
// the window's own.
struct Window : AppWindow {
    QString icon(const QString &name) {
        return item(name) ? QQmlProperty::read(item(name), "icon.source").toUrl().toString() : QString();
    }
    bool click(const QString &name) { return page.click(item(name)); }
    void type(const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(page.window(), c.toLatin1());
        page.settle();
    }
    // Clicks the row of `list` whose `key` is `value`, named `prefix` + `value`, scrolled into sight first.
    bool clickRow(const QString &list, const QString &key, const QString &value, const QString &prefix) {
        QQuickItem *view = item(list);
        QVariant model = view ? view->property("model") : QVariant();
        if (model.metaType() == QMetaType::fromType<QJSValue>())
            model = model.value<QJSValue>().toVariant();
        const QVariantList rows = model.toList();
        for (qsizetype at = 0; at < rows.size(); ++at) {
            if (rows.at(at).toMap().value(key) == value) {
                QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, int(at)),
                                          Q_ARG(int, 0 /* ListView.Beginning */));
                page.settle();
                return click(prefix + value);
            }
        }
        qWarning("No row %s in %s", qPrintable(value), qPrintable(list));
        return false;
    }
    // Moves the keyboard in the list of folders and files to the entry `name`, with the arrows, from the top.
    bool keyToEntry(const QString &name) {
        QQuickItem *list = item("fileEntries");
        if (!list)
            return false;
        list->forceActiveFocus();
        QTest::keyClick(page.window(), Qt::Key_Home);
        for (int row = 0; row <= list->property("count").toInt(); ++row) {
            page.settle();
            const auto *current = list->property("currentItem").value<QQuickItem *>();
            if (current && current->objectName() == "fileEntry:" + name)
                return current->hasActiveFocus();
            QTest::keyClick(page.window(), Qt::Key_Down);
        }
        qWarning("No entry %s to move to", qPrintable(name));
        return false;
    }
    bool clickPlace(const QString &path) { return clickRow("places", "path", path, "place:"); }
    bool clickEntry(const QString &name) { return clickRow("fileEntries", "name", name, "fileEntry:"); }

    // Whether the store's question ends with `expected` (a file, or nothing for a cancel). A dialog still
    // open after ten seconds went somewhere else than the test meant (a typed location that found nothing)
    // and waits for a click that never comes: the test fails saying what the dialog shows instead of hanging.
    bool answers(QCoro::Task<std::optional<QString>> question, const std::optional<QString> &expected) {
        if (!QTest::qWaitFor([this] { return !store.filePanel()->isOpen(); }, 10'000)) {
            QQuickItem *location = page.find("location");
            QQuickItem *problem = page.find("locationProblem");
            qWarning(
                "The file dialog is still open after 10 s, in the folder %s, with the location \"%s\" and "
                "the problem \"%s\"",
                qPrintable(shownFolder()), location ? qPrintable(location->property("text").toString()) : "",
                problem ? qPrintable(problem->property("text").toString()) : "");
            return false;
        }
        // Answered: the task only has to take the answer.
        const std::optional<QString> answer = runTask(std::move(question));
        if (answer != expected) {
            const auto said = [](const std::optional<QString> &file) {
                return file ? *file : QStringLiteral("no file");
            };
            qWarning("The file dialog answered %s, not %s", qPrintable(said(answer)),
                     qPrintable(said(expected)));
            return false;
        }
        return true;
    }
    // The folder the window's own dialog shows.
    QString shownFolder() {
        QObject *dialog = page.window()->findChild<QObject *>("fallbackFileDialog");
        QObject *chooser = dialog ? dialog->property("chooser").value<QObject *>() : nullptr;
        return chooser ? chooser->property("folder").toString() : QString();
    }
};

using Place = FileDialogLogic::Place;
using Volume = MountedVolumes::Volume;
using Location = FileDialogLogic::Location;

// "title|path|symbol|detail" per place, for tables that read as what the dialog shows.
QStringList described(const QList<Place> &places) {
    QStringList out;
    for (const Place &place : places)
        out.append(QStringList{place.title, place.path, place.symbol, place.detail}.join('|'));
    return out;
}

// Runs `call` as a person without root's privilege of reading any folder whatever its permissions: as root,
// as the user "nobody" for the call alone (the saved user id keeps the way back); as anyone else, as they
// are. Returns why it could not, or nothing.
QString withoutPrivileges(const std::function<void()> &call) {
    if (::geteuid() != 0) {
        call();
        return {};
    }
    const passwd *nobody = ::getpwnam("nobody");
    const uid_t person = nobody ? nobody->pw_uid : 65534;
    if (::setresuid(person, person, 0) != 0)
        return QStringLiteral("Root could not act as user %1 here: %2")
            .arg(person)
            .arg(qt_error_string(errno));
    call();
    // Going on as "nobody" would fail every test after this one for a reason none of them names.
    if (::setresuid(0, 0, 0) != 0)
        qFatal("Could not become root again: %s", qPrintable(qt_error_string(errno)));
    return {};
}

} // namespace

// The application's own file dialog, for desktops without one: where it starts, what it lists, and which
// names it saves under or opens.
class TstAppFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The window's own file dialogs are what this test reads; a desktop session's platform theme (GTK's,
        // the portal's) would show its own instead.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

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

    // Which mounts are places: cards and disks below /media and below the user's own /run/media folder, and
    // file systems mounted inside home, outside hidden folders. Every other mount is the computer's.
    void isPlace_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("place");
        QTest::newRow("a card below /media") << "/media/ada/EOS_DIGITAL" << true;
        QTest::newRow("a disk straight below /media") << "/media/cdrom" << true;
        QTest::newRow("an untidy path below /media") << "/media//ada/./CARD/" << true;
        QTest::newRow("/media itself") << "/media" << false;
        QTest::newRow("a name that starts like /media") << "/mediashare/CARD" << false;
        QTest::newRow("the user's own below /run/media") << "/run/media/ada/5E1A-22F0" << true;
        QTest::newRow("the user's folder of /run/media") << "/run/media/ada" << false;
        QTest::newRow("another user's card") << "/run/media/bob/CARD" << false;
        QTest::newRow("a user whose name starts like ours") << "/run/media/adam/CARD" << false;
        QTest::newRow("a phone inside home") << "/home/ada/phone" << true;
        QTest::newRow("a share deep inside home") << "/home/ada/Work/share" << true;
        QTest::newRow("home itself") << "/home/ada" << false;
        QTest::newRow("another home") << "/home/adam/phone" << false;
        QTest::newRow("a container's layers in a hidden folder")
            << "/home/ada/.local/share/containers/storage/overlay/1f/merged" << false;
        QTest::newRow("a hidden folder below /media") << "/media/ada/.snapshot" << false;
        QTest::newRow("a path that climbs out of /media") << "/media/../etc" << false;
        QTest::newRow("a disk on /mnt") << "/mnt/archive" << false;
        QTest::newRow("a server's folder") << "/srv/takes" << false;
        QTest::newRow("a program's read-only image") << "/opt/python" << false;
        QTest::newRow("a system image") << "/snap/core/1" << false;
        QTest::newRow("the top") << "/" << false;
        QTest::newRow("the boot partition") << "/boot/efi" << false;
        QTest::newRow("the user's runtime folder") << "/run/user/1000/gvfs" << false;
        QTest::newRow("the temporary folder") << "/tmp" << false;
        QTest::newRow("nothing") << "" << false;
    }

    void isPlace() {
        QFETCH(QString, root);
        QFETCH(bool, place);
        QCOMPARE(FileDialogLogic::isPlace(root, "/home/ada", "ada"), place);
        QCOMPARE(FileDialogLogic::isPlace(root, "/home/ada/", "ada"), place);
    }

    // The places: home, the standard folders that are not home, the computer's top, then the volumes that
    // are places, by title. Volumes that are not ready, the kernel's file systems and what holds home are
    // left out; a read-only volume says so; of two mounts on one folder the later one counts.
    void places_data() {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QList<Volume>>("volumes");
        QTest::addColumn<QStringList>("drives");
        QTest::newRow("nothing mounted") << "/home/ada" << QList<Volume>{} << QStringList{};
        QTest::newRow("cards and disks, by title")
            << "/home/ada"
            << QList<Volume>{{"/media/ada/EOS_DIGITAL", "EOS_DIGITAL", "vfat", true, false},
                             {"/run/media/ada/5E1A-22F0", "", "exfat", true, false},
                             {"/media/ada/archive", "Archive", "ext4", true, true},
                             {"/home/ada/takes", "", "fuse.sshfs", true, false}}
            << QStringList{"5E1A-22F0|/run/media/ada/5E1A-22F0|externaldrive|",
                           "Archive|/media/ada/archive|externaldrive|Read-only",
                           "EOS_DIGITAL|/media/ada/EOS_DIGITAL|externaldrive|",
                           "takes|/home/ada/takes|externaldrive|"};
        QTest::newRow("mounts elsewhere, left out")
            << "/home/ada"
            << QList<Volume>{{"/", "", "ext4", true, false},
                             {"/boot/efi", "", "vfat", true, false},
                             {"/run/user/1000", "", "tmpfs", true, false},
                             {"/tmp", "", "tmpfs", true, false},
                             {"/sys/fs/cgroup", "", "tmpfs", true, false},
                             {"/proc", "", "proc", true, false},
                             {"/var/lib/docker", "", "ext4", true, false},
                             {"/snap/core/1", "", "squashfs", true, true},
                             {"/opt/python", "python", "squashfs", true, true},
                             {"/mnt/archive", "Archive", "ext4", true, true},
                             {"/run/media/bob/CARD", "CARD", "vfat", true, false},
                             {"/home", "", "ext4", true, false},
                             {"/home/ada", "", "btrfs", true, false},
                             {"/home/ada/.cache/doc", "", "fuse.portal", true, false},
                             {"/media/ada/fs", "", "autofs", true, false}}
            << QStringList{};
        QTest::newRow("a card not ready, a folder mounted twice, a mount in home")
            << "/home/ada"
            << QList<Volume>{{"/media/ada/CARD", "CARD", "vfat", false, false},
                             {"/media/share", "old", "nfs", true, false},
                             {"/media/share/", "Share", "nfs4", true, true},
                             {"/home/ada/phone", "", "fuse.sshfs", true, false}}
            << QStringList{"phone|/home/ada/phone|externaldrive|",
                           "Share|/media/share|externaldrive|Read-only"};
        QTest::newRow("home on a disk below /media")
            << "/media/disk/ada"
            << QList<Volume>{{"/media/disk", "Disk", "ext4", true, false},
                             {"/media/disk/ada/phone", "", "fuse.sshfs", true, false}}
            << QStringList{"phone|/media/disk/ada/phone|externaldrive|"};
    }

    void places() {
        QFETCH(QString, home);
        QFETCH(QList<Volume>, volumes);
        QFETCH(QStringList, drives);
        const QList<std::pair<QString, QString>> standard{
            {home + "/Documents", "doc.text"}, {home, "display.2"}, {home + "/Videos/", "film"}};
        const QStringList fixed{"Home|" + home + "|house|", "Documents|" + home + "/Documents|doc.text|",
                                "Videos|" + home + "/Videos|film|", "Computer|/|desktopcomputer|"};
        QCOMPARE(described(FileDialogLogic::places(home, "ada", standard, volumes)), fixed + drives);
    }

    // The folder shown, as the folders that lead to it from the top of its place: "Home" below the home
    // folder, a volume's title below its folder, "Computer" elsewhere (on a mount that is not a place too);
    // never a path as its title.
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
        QTest::newRow("on a card") << "/media/ada/EOS_DIGITAL/DCIM/100CANON"
                                   << "/home/ada" << QStringList{"EOS_DIGITAL", "DCIM", "100CANON"}
                                   << QStringList{"/media/ada/EOS_DIGITAL", "/media/ada/EOS_DIGITAL/DCIM",
                                                  "/media/ada/EOS_DIGITAL/DCIM/100CANON"};
        QTest::newRow("above a card") << "/media/ada"
                                      << "/home/ada" << QStringList{"Computer", "media", "ada"}
                                      << QStringList{"/", "/media", "/media/ada"};
        QTest::newRow("on a mount that is not a place")
            << "/mnt/archive/2025"
            << "/home/ada" << QStringList{"Computer", "mnt", "archive", "2025"}
            << QStringList{"/", "/mnt", "/mnt/archive", "/mnt/archive/2025"};
        QTest::newRow("a volume mounted in home") << "/home/ada/phone/DCIM"
                                                  << "/home/ada" << QStringList{"phone", "DCIM"}
                                                  << QStringList{"/home/ada/phone", "/home/ada/phone/DCIM"};
    }

    void breadcrumb() {
        QFETCH(QString, folder);
        QFETCH(QString, home);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, paths);
        QList<FileDialogLogic::Crumb> expected;
        for (qsizetype at = 0; at < titles.size(); ++at)
            expected.append({titles.at(at), paths.at(at)});
        const QList<Place> places =
            FileDialogLogic::places(home, "ada", {{home + "/Documents", "doc.text"}},
                                    {{"/media/ada/EOS_DIGITAL", "EOS_DIGITAL", "vfat", true, false},
                                     {"/home/ada/phone", "", "fuse.sshfs", true, false},
                                     {"/mnt/archive", "Archive", "ext4", true, true}});
        QCOMPARE(FileDialogLogic::breadcrumb(folder, places), expected);
    }

    // A typed location: "~" is home, a relative path is in the folder shown. A folder opens; a file is
    // picked (to open, only one of the kind listed); anything else says why and goes nowhere.
    void location_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        const int none = int(Location::Action::none);
        const int folder = int(Location::Action::openFolder);
        const int file = int(Location::Action::pickFile);
        QTest::newRow("a folder") << "/media/ada/CARD/" << false << folder << "/media/ada/CARD"
                                  << "";
        QTest::newRow("home") << " ~ " << false << folder << "/home/ada"
                              << "";
        QTest::newRow("below home") << "~/Videos" << false << folder << "/home/ada/Videos"
                                    << "";
        QTest::newRow("in the folder shown") << "../Videos" << false << folder << "/home/ada/Videos"
                                             << "";
        QTest::newRow("a movie") << "/media/ada/CARD/take.MOV" << false << file << "/media/ada/CARD/take.MOV"
                                 << "";
        QTest::newRow("a file of another kind, to open")
            << "/media/ada/CARD/notes.txt" << false << none << "/media/ada/CARD/notes.txt"
            << "\u201Cnotes.txt\u201D is not a file this dialog opens (Movies: MP4, MOV, QuickTime).";
        QTest::newRow("a file of another kind, to save over")
            << "/media/ada/CARD/notes.txt" << true << file << "/media/ada/CARD/notes.txt"
            << "";
        QTest::newRow("nothing there") << "/media/ada/CRAD" << false << none << "/media/ada/CRAD"
                                       << "There is no folder or file at \u201C/media/ada/CRAD\u201D.";
        QTest::newRow("a new file, to save") << "~/new.csv" << true << file << "/home/ada/new.csv"
                                             << "";
        QTest::newRow("a new file in the folder shown, to save")
            << "new.csv" << true << file << "/home/ada/Documents/new.csv"
            << "";
        QTest::newRow("a new file where no folder is, to save")
            << "~/Nowhere/new.csv" << true << none << "/home/ada/Nowhere/new.csv"
            << "There is no folder or file at \u201C/home/ada/Nowhere/new.csv\u201D.";
        QTest::newRow("a new folder, to save") << "~/New/" << true << none << "/home/ada/New"
                                               << "There is no folder or file at \u201C/home/ada/New\u201D.";
        QTest::newRow("a new file in an unreadable folder, to save")
            << "/root/new.csv" << true << none << "/root/new.csv"
            << "There is no folder or file at \u201C/root/new.csv\u201D.";
        QTest::newRow("nothing there, to open")
            << "~/new.csv" << false << none << "/home/ada/new.csv"
            << "There is no folder or file at \u201C/home/ada/new.csv\u201D.";
        QTest::newRow("no permission") << "/root" << false << none << "/root"
                                       << "\u201C/root\u201D cannot be read.";
        QTest::newRow("a device") << "/dev/null" << true << none << "/dev/null"
                                  << "\u201C/dev/null\u201D is not a folder or a file.";
        QTest::newRow("nothing typed") << "  " << false << none << ""
                                       << "";
    }

    void location() {
        QFETCH(QString, typed);
        QFETCH(bool, saving);
        QFETCH(int, action);
        QFETCH(QString, path);
        QFETCH(QString, message);
        const QHash<QString, FileDialogLogic::PathState> disk{
            {"/media/ada/CARD", {true, true, false, true}},
            {"/media/ada/CARD/take.MOV", {true, false, true, true}},
            {"/media/ada/CARD/notes.txt", {true, false, true, true}},
            {"/home/ada", {true, true, false, true}},
            {"/home/ada/Videos", {true, true, false, true}},
            {"/home/ada/Documents", {true, true, false, true}},
            {"/root", {true, true, false, false}},
            {"/dev/null", {true, false, false, true}}};
        const Location found = FileDialogLogic::location(
            typed, "/home/ada/Documents", "/home/ada", saving, {"Movies (*.mp4 *.MP4 *.mov *.qt)"},
            [&disk](const QString &at) { return disk.value(at); });
        QCOMPARE(found, (Location{Location::Action(action), path, message}));
    }

    // The kinds of file listed, in words, each extension once whatever its letter case.
    void kindText_data() {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("text");
        QTest::newRow("movies") << QStringList{MovieFilePanel::openFilter()}
                                << "Movies: MP4, M4V, MOV, QuickTime";
        QTest::newRow("a copy") << QStringList{MovieFilePanel::saveType("take.mov").nameFilter}
                                << "QuickTime movie: MOV";
        QTest::newRow("a report") << QStringList{"Comma-separated values (*.csv)"}
                                  << "Comma-separated values: CSV";
        QTest::newRow("two kinds") << QStringList{"Movies (*.mp4)", "Text (*.txt *.TXT)"}
                                   << "Movies: MP4; Text: TXT";
        QTest::newRow("patterns alone") << QStringList{"*.csv *.CSV"} << "CSV";
        QTest::newRow("none") << QStringList{} << "";
    }

    void kindText() {
        QFETCH(QStringList, filters);
        QFETCH(QString, text);
        QCOMPARE(FileDialogLogic::kindText(filters), text);
    }

    // The line shown instead of the list: why it is empty, or nothing while it lists something.
    void folderText_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("listed") << "listed" << 3 << "";
        QTest::newRow("empty") << "listed" << 0 << "This folder holds no folders and no files of this kind.";
        QTest::newRow("unreadable") << "unreadable" << 0
                                    << "This folder cannot be read. You may not have permission to open it.";
        QTest::newRow("gone") << "missing" << 0
                              << "This folder is no longer there. The disk it was on may have been removed.";
    }

    void folderText() {
        QFETCH(QString, state);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(FileDialogLogic::folderText(state, count), text);
    }

    // A folder that cannot be listed says so: one taken away while shown, and one without permission. A file
    // picked by its path shows its folder with it chosen, and stays chosen while the folder is listed again,
    // as it is whenever a card is put in or taken out.
    void foldersThatCannotBeListed() {
        const Home home({"card/", "card/take.mp4", "locked/", "locked/take.mp4"});
        FileChooser chooser;
        chooser.setNameFilters({"Movies (*.mp4)"});
        chooser.start(QUrl::fromLocalFile(home.path()), QUrl());
        QCOMPARE(chooser.state(), "listed");

        chooser.pick(home.path("card/take.mp4"));
        QCOMPARE(chooser.folder(), home.path("card"));
        QCOMPARE(chooser.name(), "take.mp4");
        QVERIFY(chooser.canAccept());
        chooser.refresh();
        QCOMPARE(chooser.name(), "take.mp4");
        QVERIFY(chooser.canAccept());
        QVERIFY(QDir(home.path("card")).removeRecursively());
        chooser.refresh();
        QCOMPARE(chooser.state(), "missing");
        QVERIFY(chooser.entries().isEmpty());
        QVERIFY(!chooser.canAccept());

        // Root reads any folder whatever its permissions: the locked folder is entered as a person would,
        // who may reach the home folder but not read the locked one.
        chooser.goHome();
        QVERIFY(::chmod(QFile::encodeName(home.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(home.path("locked")).constData(), 0) == 0);
        const auto unlock =
            qScopeGuard([&home] { ::chmod(QFile::encodeName(home.path("locked")).constData(), 0700); });
        const QString refused = withoutPrivileges([&chooser] { chooser.enter("locked"); });
        if (!refused.isEmpty())
            QSKIP(qPrintable(refused));
        QCOMPARE(chooser.folder(), home.path("locked"));
        QCOMPARE(chooser.state(), "unreadable");
        QVERIFY(chooser.entries().isEmpty());
        QCOMPARE(FileDialogLogic::folderText(chooser.state(), int(chooser.entries().size())),
                 "This folder cannot be read. You may not have permission to open it.");
    }

    // Each kind of file starts where the last one of its kind was chosen, from one run to the next, while
    // that folder is there; else in its own folder: movies for recordings and copies, documents for reports.
    void rememberedFolders() {
        const ScratchDataHome data;
        QVERIFY(data.isActive());
        const Home home({"Videos/", "Documents/", "card/"});
        QCOMPARE(DialogFolders::folder(DialogFolders::Recordings), home.path("Videos"));
        QCOMPARE(DialogFolders::folder(DialogFolders::Copies), home.path("Videos"));
        QCOMPARE(DialogFolders::folder(DialogFolders::Reports), home.path("Documents"));

        DialogFolders::remember(DialogFolders::Recordings, home.path("card/take.mov"));
        DialogFolders::remember(DialogFolders::Reports, home.path("report.csv"));
        QCOMPARE(DialogFolders::folder(DialogFolders::Recordings), home.path("card"));
        QCOMPARE(DialogFolders::folder(DialogFolders::Copies), home.path("Videos"));
        QCOMPARE(DialogFolders::folder(DialogFolders::Reports), home.path());
        QCOMPARE(QFileInfo(DialogFolders::storePath()).permissions() & 0x0077, QFileDevice::Permissions());

        // The card taken out: its kind starts in its own folder again.
        QVERIFY(QDir(home.path("card")).removeRecursively());
        QCOMPARE(DialogFolders::folder(DialogFolders::Recordings), home.path("Videos"));

        // A damaged file forgets every folder and breaks nothing.
        QFile store(DialogFolders::storePath());
        QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write("{\"reports\": ");
        store.close();
        QCOMPARE(DialogFolders::folder(DialogFolders::Reports), home.path("Documents"));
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

    // Through the window's own dialog a person reaches a take on another file system, or in a folder outside
    // home, and the import is handed that file: by the places column (a volume mounted inside home is a
    // place), from the computer's top (a volume mounted elsewhere is not a place but is still reached), by
    // going up from the movies folder, and by typing its path, from the top or from home. A volume mounted
    // while the dialog is open appears among the places, and goes when it is unmounted. The next import
    // starts in the volume's folder; a copy is saved where copies go, not there.
    void reachingAnotherVolume_data() {
        QTest::addColumn<QString>("way");
        // What typed in the list starts a location.
        QTest::addColumn<QString>("key");
        QTest::newRow("by its place") << "place"
                                      << "";
        QTest::newRow("from the computer") << "computer"
                                           << "";
        QTest::newRow("by going up") << "up"
                                     << "";
        QTest::newRow("by typing its path") << "typing"
                                            << "/";
        QTest::newRow("by typing it from home") << "typing"
                                                << "~";
    }

    void reachingAnotherVolume() {
        QFETCH(QString, way);
        QFETCH(QString, key);
        QVERIFY(!DesktopDialogs::native()); // the offscreen platform has none
        const Home home({"Videos/", "Videos/audition.mov", "Documents/"});
        // Inside home for its place; else beside home, one folder up from it, where it is no place.
        SecondVolume card(way == "place" ? home.path() : QDir::tempPath());
        QVERIFY(card.folder.isValid());
        Window window;
        QCoro::Task<std::optional<QString>> choosing = window.store.filePanel()->chooseMovie();
        QTRY_VERIFY(window.shows("fileEntries"));
        // The places column lays out its rows past the current one at the next frame.
        QVERIFY(window.page.settle());
        QVERIFY(window.shows("crumb:Videos"));
        QVERIFY(window.shows("place:" + home.path()));
        QVERIFY(window.shows("place:/"));
        QCOMPARE(window.text("fileKind"), "Movies: MP4, M4V, MOV, QuickTime");
        QCOMPARE(window.icon("fileEntry:audition.mov"), SymbolIcons().source("doc").toString());

        if (way == "place") {
            if (!card.mount()) {
                QVERIFY(window.click("fileDialogCancel"));
                QCOMPARE(runTask(std::move(choosing)), std::nullopt);
                QSKIP("Only a mounted file system is a place, and this machine does not let the test mount "
                      "one");
            }
            // Mounted while the dialog is open, the volume is a place; unmounted, it goes.
            QTRY_VERIFY(window.shows("place:" + card.path()));
            QCOMPARE(window.icon("place:" + card.path()), SymbolIcons().source("externaldrive").toString());
            card.unmount();
            QTRY_VERIFY(!window.page.find("place:" + card.path()));
            QVERIFY(card.mount());
            QTRY_VERIFY(window.shows("place:" + card.path()));
        } else {
            card.mount();
        }
        card.fill();

        const QString take = card.path("DCIM/take.MOV");
        if (way == "place") {
            window.page.shot("FileDialogPlaces");
            QVERIFY(window.clickPlace(card.path()));
            QVERIFY(window.click("fileEntry:DCIM"));
        } else if (way == "computer") {
            // A volume mounted outside home is none of the places: it is reached from the computer's top.
            QVERIFY(window.page.settle());
            QVERIFY(!window.page.find("place:" + card.path()));
            QVERIFY(window.clickPlace("/"));
            for (const QString &name : card.path().split('/', Qt::SkipEmptyParts))
                QVERIFY2(window.clickEntry(name), qPrintable(name));
            QVERIFY(window.click("fileEntry:DCIM"));
        } else if (way == "up") {
            QVERIFY(window.click("folderUp"));
            QVERIFY(window.shows("crumb:Home"));
            QVERIFY(!window.shows("crumb:Videos"));
            QVERIFY(window.click("folderUp"));
            QVERIFY(window.shows("crumb:Computer"));
            QVERIFY(window.clickEntry(card.title()));
            QVERIFY(window.click("fileEntry:DCIM"));
        } else {
            // "/" or "~" typed in the list starts a location; a path with nothing there says so and goes
            // nowhere. The card is beside home, one folder up from it.
            QVERIFY(FOUND(window.item("fileEntries"))->hasActiveFocus());
            window.type(key);
            QVERIFY(window.shows("location"));
            QVERIFY(FOUND(window.item("location"))->hasActiveFocus());
            QCOMPARE(window.text("location"), key);
            window.type((key == "~" ? "/../" + card.title() : card.path().mid(1)) + "/DCMI");
            QTest::keyClick(window.page.window(), Qt::Key_Return);
            window.page.settle();
            QCOMPARE(window.text("locationProblem"),
                     "There is no folder or file at \u201C" + card.path("DCMI") + "\u201D.");
            QVERIFY(window.shows("locationProblem"));
            QVERIFY(window.page.find("crumb:Videos"));
            window.page.shot("FileDialogLocationProblem");

            // A folder typed opens it.
            QTest::keySequence(window.page.window(), QKeySequence::SelectAll);
            window.type(card.path("DCIM"));
            QTest::keyClick(window.page.window(), Qt::Key_Return);
            window.page.settle();
            QVERIFY(!window.shows("location"));
            QVERIFY(!window.shows("locationProblem"));
            QVERIFY(window.shows("crumb:DCIM"));
            QVERIFY(window.shows("fileEntry:take.MOV"));
            // Ctrl+L, then a file's path, picks the file: "~" is home.
            QTest::keySequence(window.page.window(), QKeySequence("Ctrl+L"));
            QVERIFY(window.shows("location"));
            QCOMPARE(window.text("location"), card.path("DCIM") + "/");
            QTest::keySequence(window.page.window(), QKeySequence::SelectAll);
            window.type("~/Videos/audition.mov");
            QTest::keyClick(window.page.window(), Qt::Key_Return);
            QVERIFY(window.answers(std::move(choosing), home.path("Videos/audition.mov")));
            // The button starts from the folder shown, as Ctrl+L does.
            choosing = window.store.filePanel()->chooseMovie();
            QTRY_VERIFY(window.shows("fileEntries"));
            QVERIFY(window.click("typeLocation"));
            QVERIFY(window.shows("location"));
            QCOMPARE(window.text("location"), home.path("Videos") + "/");
            QTest::keySequence(window.page.window(), QKeySequence::SelectAll);
            window.type(take);
            QTest::keyClick(window.page.window(), Qt::Key_Return);
        }
        if (way != "typing") {
            // On a volume that is a place, the breadcrumb starts at the volume; elsewhere at the computer.
            QVERIFY(window.shows("crumb:" + card.title()));
            QCOMPARE(window.shows("crumb:Computer"), way != "place");
            QVERIFY(window.shows("crumb:DCIM"));
            QVERIFY(!window.page.find("fileEntry:notes.txt"));
            QVERIFY(window.click("fileEntry:take.MOV"));
            QVERIFY(window.click("fileDialogAccept"));
        }
        QVERIFY(window.answers(std::move(choosing), take));
        QTRY_VERIFY(!window.shows("fileEntries"));

        // A copy of it starts in the movies folder, where copies go, and is saved there; the next import
        // starts where this one was found all the same.
        QCoro::Task<std::optional<QString>> copying =
            window.store.filePanel()->chooseSaveLocation("take.mov");
        QTRY_VERIFY(window.shows("fileName"));
        QCOMPARE(window.shownFolder(), home.path("Videos"));
        QCOMPARE(window.text("fileName"), "take.mov");
        QVERIFY(window.click("fileDialogAccept"));
        QVERIFY(window.answers(std::move(copying), home.path("Videos/take.mov")));
        QTRY_VERIFY(!window.shows("fileEntries"));
        choosing = window.store.filePanel()->chooseMovie();
        QTRY_VERIFY(window.shows("fileEntries"));
        QCOMPARE(window.shownFolder(), card.path("DCIM"));
        QVERIFY(window.click("fileDialogCancel"));
        QVERIFY(window.answers(std::move(choosing), std::nullopt));
    }

    // The keyboard alone answers the dialogs: Return or Enter on a folder enters it and on a file opens it
    // (saving over a file asks first); a modifier with it or a held key does not open twice; the full path of
    // a new file typed in the location (Ctrl+L) saves it there.
    void theKeyboardAnswers() {
        const Home home(
            {"Videos/", "Videos/Takes/", "Videos/Takes/second.mov", "Videos/audition.mov", "Videos/old.mov"});
        Window window;
        QCoro::Task<std::optional<QString>> choosing = window.store.filePanel()->chooseMovie();
        QTRY_VERIFY(window.shows("fileEntries"));
        QCOMPARE(window.shownFolder(), home.path("Videos"));
        QVERIFY(window.keyToEntry("Takes"));
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        window.page.settle();
        QCOMPARE(window.shownFolder(), home.path("Videos/Takes"));
        QVERIFY(window.keyToEntry("second.mov"));
        // With a modifier Return opens nothing.
        for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier})
            QTest::keyClick(window.page.window(), Qt::Key_Return, modifier);
        window.page.settle();
        QVERIFY(window.store.filePanel()->isOpen());
        QTest::keyClick(window.page.window(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(window.answers(std::move(choosing), home.path("Videos/Takes/second.mov")));
        QTRY_VERIFY(!window.shows("fileEntries"));

        // To save: Return on a file there asks before replacing it, and Return answers the question.
        QCoro::Task<std::optional<QString>> copying =
            window.store.filePanel()->chooseSaveLocation("take.mov");
        QTRY_VERIFY(window.shows("fileName"));
        QCOMPARE(window.shownFolder(), home.path("Videos"));
        QVERIFY(window.keyToEntry("old.mov"));
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_VERIFY(window.shows("replaceFile"));
        QVERIFY(FOUND(window.item("replaceFile"))->hasActiveFocus());
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QVERIFY(window.answers(std::move(copying), home.path("Videos/old.mov")));
        QTRY_VERIFY(!window.shows("fileEntries"));

        // The path of a file that is not there yet, in a folder that is, saves it there.
        copying = window.store.filePanel()->chooseSaveLocation("take.mov");
        QTRY_VERIFY(window.shows("fileName"));
        QTest::keySequence(window.page.window(), QKeySequence("Ctrl+L"));
        QVERIFY(window.shows("location"));
        QTest::keySequence(window.page.window(), QKeySequence::SelectAll);
        window.type(home.path("Videos/Takes/copy.mov"));
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QVERIFY(window.answers(std::move(copying), home.path("Videos/Takes/copy.mov")));
    }

    // A card the desktop mounts for the person, in the folder of /run/media named after their account (not
    // after their home), is among the places while it is mounted and goes when it is taken out.
    void aCardMountedForThePersonIsAPlace() {
        if (::geteuid() != 0)
            QSKIP("A card below /run/media needs a file system mounted there, which only root may do here");
        const passwd *account = ::getpwuid(::geteuid());
        QVERIFY(account);
        const QString personsFolder = "/run/media/" + QFile::decodeName(account->pw_name);
        // Only the folders made here are taken away again, the deeper first, once the card is gone.
        QStringList made;
        const auto removeMade = qScopeGuard([&made] {
            for (const QString &folder : std::as_const(made))
                QDir().rmdir(folder);
        });
        for (const QString &folder : {QStringLiteral("/run/media"), personsFolder}) {
            if (!QFileInfo::exists(folder)) {
                QVERIFY2(QDir().mkdir(folder), qPrintable(folder));
                made.prepend(folder);
            }
        }
        const Home home({"Videos/"});
        SecondVolume card(personsFolder);
        QVERIFY(card.folder.isValid());
        Window window;
        QCoro::Task<std::optional<QString>> choosing = window.store.filePanel()->chooseMovie();
        QTRY_VERIFY(window.shows("fileEntries"));
        QVERIFY(window.page.settle());
        QVERIFY(window.shows("place:" + home.path()));
        // A plain folder there is no card.
        QVERIFY(!window.page.find("place:" + card.path()));
        if (!card.mount()) {
            QVERIFY(window.click("fileDialogCancel"));
            QVERIFY(window.answers(std::move(choosing), std::nullopt));
            QSKIP("Only a mounted file system is a place, and this machine does not let the test mount one");
        }
        QTRY_VERIFY(window.shows("place:" + card.path()));
        QCOMPARE(window.text("place:" + card.path()), card.title());
        QCOMPARE(window.icon("place:" + card.path()), SymbolIcons().source("externaldrive").toString());
        card.unmount();
        QTRY_VERIFY(!window.page.find("place:" + card.path()));
        QVERIFY(window.click("fileDialogCancel"));
        QVERIFY(window.answers(std::move(choosing), std::nullopt));
    }

    // A folder the dialog cannot list says why instead of drawing an empty list: one with nothing of the
    // kind, one that went away while shown, and one on a card taken out, which says so at once. A folder on
    // the way to the one shown, clicked in the breadcrumb, lists its own. Folders and files have their own
    // icons.
    void emptyAndMissingFolders() {
        const Home home({"Videos/", "Videos/old/", "Videos/old/notes.txt", "Videos/take.mp4"});
        SecondVolume card(QDir::tempPath());
        QVERIFY(card.folder.isValid());
        Window window;
        QCoro::Task<std::optional<QString>> choosing = window.store.filePanel()->chooseMovie();
        QTRY_VERIFY(window.shows("fileEntries"));
        QVERIFY(!window.shows("emptyFolder"));
        QCOMPARE(window.icon("fileEntry:old"), SymbolIcons().source("folder").toString());
        QCOMPARE(window.icon("fileEntry:take.mp4"), SymbolIcons().source("doc").toString());
        QVERIFY(window.click("fileEntry:old"));
        QVERIFY(window.shows("emptyFolder"));
        QCOMPARE(window.text("emptyFolder"), "This folder holds no folders and no files of this kind.");
        window.page.shot("FileDialogEmptyFolder");

        const QString gone = "This folder is no longer there. The disk it was on may have been removed.";
        QVERIFY(QDir(home.path("Videos/old")).removeRecursively());
        QVERIFY(
            QMetaObject::invokeMethod(FOUND(window.page.window()->findChild<QObject *>("fallbackFileDialog"))
                                          ->property("chooser")
                                          .value<QObject *>(),
                                      "refresh"));
        window.page.settle();
        QVERIFY(window.shows("emptyFolder"));
        QCOMPARE(window.text("emptyFolder"), gone);

        // Home › Videos › old: "Videos" goes to that folder, not to the top of the place.
        QVERIFY(window.click("crumb:Videos"));
        QCOMPARE(window.shownFolder(), home.path("Videos"));
        QVERIFY(window.shows("crumb:Home"));
        QVERIFY(!window.shows("crumb:old"));
        QVERIFY(window.shows("fileEntry:take.mp4"));
        QVERIFY(!window.shows("emptyFolder"));

        // The dialog follows what is mounted: the card's folder, shown when the card is taken out, says it is
        // gone without being listed again by hand.
        const bool mounted = card.mount();
        if (mounted) {
            card.fill();
            QTest::keySequence(window.page.window(), QKeySequence("Ctrl+L"));
            QTest::keySequence(window.page.window(), QKeySequence::SelectAll);
            window.type(card.path("DCIM"));
            QTest::keyClick(window.page.window(), Qt::Key_Return);
            window.page.settle();
            QVERIFY(window.shows("fileEntry:take.MOV"));
            card.unmount();
            QTRY_COMPARE(window.text("emptyFolder"), gone);
            QVERIFY(window.shows("emptyFolder"));
            QVERIFY(!window.shows("fileEntry:take.MOV"));
        }
        QVERIFY(window.click("fileDialogCancel"));
        QVERIFY(window.answers(std::move(choosing), std::nullopt));
        if (!mounted)
            QSKIP("A card taken out needs a file system mounted and unmounted, which only root may do here");
    }
};

QTEST_MAIN(TstAppFileDialogs)
#include "tst_app_file_dialogs.moc"
