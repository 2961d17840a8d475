// GLib's headers come before Qt's, which define "signals" as a keyword.
#include <gio/gio.h>

#include "QmlPage.h"
#include "TestSteps.h"
#include "shell/AltKey.h"
#include "shell/BrandImages.h"
#include "shell/FocusInSight.h"
#include "shell/ReducedMotion.h"
#include "shell/WindowLoad.h"

#include <QFile>
#include <QFocusEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

#include <cstring>
#include <elf.h>
#include <memory>
#include <optional>

namespace {

// The desktop's own switch, as a desktop settings panel would flip it.
void setDesktopAnimations(bool enabled) {
    GSettings *settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_boolean(settings, "enable-animations", enabled);
    g_object_unref(settings);
}

// How a 64-bit ELF file asks the dynamic linker to load it.
struct Loading {
    // Every symbol is bound before the file's code runs (DF_BIND_NOW, DF_1_NOW or DT_BIND_NOW).
    bool bindNow = false;
    // A segment is made read-only once relocated (PT_GNU_RELRO).
    bool relro = false;
};

// The entry at `index` of a table of `size`-byte entries from `offset` in `file`, when it lies there.
template <class Entry>
bool entryAt(const QByteArray &file, quint64 offset, quint64 size, quint64 index, Entry &out) {
    const quint64 at = offset + index * size;
    if (size < sizeof(Entry) || at > quint64(file.size()) || quint64(file.size()) - at < sizeof(Entry))
        return false;
    std::memcpy(&out, file.constData() + at, sizeof(Entry));
    return true;
}

std::optional<Loading> loadingOf(const QString &path) {
    QFile elf(path);
    if (!elf.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray file = elf.readAll();
    Elf64_Ehdr header{};
    if (!entryAt(file, 0, sizeof header, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    Loading loading;
    for (quint64 i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!entryAt(file, header.e_phoff, header.e_phentsize, i, segment))
            return std::nullopt;
        loading.relro = loading.relro || segment.p_type == PT_GNU_RELRO;
        if (segment.p_type != PT_DYNAMIC)
            continue;
        Elf64_Dyn entry{};
        for (quint64 j = 0; entryAt(file, segment.p_offset, sizeof entry, j, entry) && entry.d_tag != DT_NULL;
             ++j) {
            loading.bindNow = loading.bindNow || entry.d_tag == DT_BIND_NOW ||
                              (entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_BIND_NOW)) ||
                              (entry.d_tag == DT_FLAGS_1 && (entry.d_un.d_val & DF_1_NOW));
        }
    }
    return loading;
}

} // namespace

// The shell: how the program is linked, its fonts, the logos it scales ahead, and the sign-in artwork whose
// motion follows the desktop.
class TstAppShell : public QObject {
    Q_OBJECT

private slots:
    void init() { setDesktopAnimations(true); }

    // Where the build links with Debian's hardening (-z relro -z now, as the ci build does), the program and
    // the application's own libraries are bound whole when they are loaded, so that a library or function
    // that is missing stops the start rather than a call later in the day, and their relocated pointers are
    // read-only from then on. VORIDEZ_LINKED_FILES names them, separated by colons.
    void theProgramIsBoundWholeAtLoadWithReadOnlyRelocations() {
        const QString files = qEnvironmentVariable("VORIDEZ_LINKED_FILES");
        if (files.isEmpty())
            QSKIP("This build does not link with -z relro -z now.");
        for (const QString &path : files.split(QLatin1Char(':'))) {
            const std::optional<Loading> loading = loadingOf(path);
            QVERIFY2(loading, qPrintable(path + QStringLiteral(" is not a 64-bit ELF file")));
            QVERIFY2(loading->bindNow, qPrintable(path + QStringLiteral(" is bound lazily")));
            QVERIFY2(loading->relro, qPrintable(path + QStringLiteral(" has no read-only relocations")));
        }
    }

    void fonts() {
        QmlPage page; // the application's look
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), "Inter");
        QCOMPARE(QGuiApplication::font().pixelSize(), 13);
    }

    // Whether Alt is held after an event: its own press and release decide, whatever modifiers they carry;
    // any other key tells by its modifiers; losing the focus lets go of it; other events leave it.
    // The start scales the light and the dark logo to the same size, and each is kept under its own name: a
    // dark window shows the dark one.
    void brandImagesAreScaledEachByItsName() {
        const QSize bounds = WindowLoad::openingMark;
        const QImage light = BrandImages::scaled(BrandImages::lightName, bounds);
        const QImage dark = BrandImages::scaled(BrandImages::darkName, bounds);
        QVERIFY(!light.isNull());
        QVERIFY(dark != light);
        QCOMPARE(dark, BrandImages::dark().scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        QCOMPARE(BrandImages::scaled(BrandImages::lightName, bounds),
                 BrandImages::light().scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    void altKey_data() {
        QTest::addColumn<bool>("before");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("after");
        const int press = QEvent::KeyPress;
        const int release = QEvent::KeyRelease;
        const int alt = Qt::AltModifier;
        QTest::newRow("Alt pressed, no modifier yet") << false << press << int(Qt::Key_Alt) << 0 << true;
        QTest::newRow("Alt pressed with its modifier") << false << press << int(Qt::Key_Alt) << alt << true;
        QTest::newRow("Alt released with its modifier")
            << true << release << int(Qt::Key_Alt) << alt << false;
        QTest::newRow("Alt released") << true << release << int(Qt::Key_Alt) << 0 << false;
        QTest::newRow("AltGr is for typing") << false << press << int(Qt::Key_AltGr) << alt << false;
        QTest::newRow("a key with Alt") << false << press << int(Qt::Key_F) << alt << true;
        // Its event carries Alt, and QKeyEvent adds Shift's own modifier: Alt and Shift.
        QTest::newRow("Shift pressed while Alt is held")
            << true << press << int(Qt::Key_Shift) << alt << true;
        QTest::newRow("a key without") << true << press << int(Qt::Key_F) << 0 << false;
        QTest::newRow("focus lost") << true << int(QEvent::FocusOut) << 0 << 0 << false;
        QTest::newRow("window left") << true << int(QEvent::WindowDeactivate) << 0 << 0 << false;
        QTest::newRow("a mouse move") << true << int(QEvent::MouseMove) << 0 << 0 << true;
    }

    void altKey() {
        QFETCH(bool, before);
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, after);
        std::unique_ptr<QEvent> event;
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
            event = std::make_unique<QKeyEvent>(QEvent::Type(type), key, Qt::KeyboardModifiers(modifiers));
        else if (type == QEvent::FocusOut)
            event = std::make_unique<QFocusEvent>(QEvent::FocusOut);
        else
            event = std::make_unique<QEvent>(QEvent::Type(type));
        QCOMPARE(AltKey::follow(before, event.get()), after);
    }

    void reducedMotionFollowsTheDesktop() {
        ReducedMotion motion;
        QVERIFY(!motion.active());
        setDesktopAnimations(false);
        QTRY_VERIFY(motion.active());
        setDesktopAnimations(true);
        QTRY_VERIFY(!motion.active());
    }

    // The front card floats while motion is allowed, and rests 5 points below its line when the desktop asks
    // for reduced motion, at launch or later.
    void artworkMotion() {
        QmlPage page;
        QQuickItem *artwork = page.load("SignInArtwork");
        QVERIFY(artwork);
        QObject *animation = artwork->findChild<QObject *>("floatAnimation");
        QQuickItem *card = page.find("frontCard");
        QVERIFY(animation && card);
        QVERIFY(animation->property("running").toBool());
        QTRY_VERIFY(card->property("offset").toDouble() < 4.5);

        setDesktopAnimations(false);
        QTRY_VERIFY(!animation->property("running").toBool());
        QCOMPARE(card->property("offset").toDouble(), 5.0);
        const double still = card->y();
        QVERIFY(page.settle());
        QCOMPARE(card->y(), still);

        setDesktopAnimations(true);
        QTRY_VERIFY(animation->property("running").toBool());
    }

    void artworkStillAtLaunch() {
        setDesktopAnimations(false);
        QmlPage page;
        QQuickItem *artwork = page.load("SignInArtwork");
        QVERIFY(artwork);
        QVERIFY(!FOUND(artwork->findChild<QObject *>("floatAnimation"))->property("running").toBool());
        QCOMPARE(FOUND(page.find("frontCard"))->property("offset").toDouble(), 5.0);
        QVERIFY(!artwork->property("floating").toBool());
    }

    // How far a scrolled view moves to bring the keyboard's control into sight: not at all while it is in
    // sight, just far enough with a margin where it is not, and only as much margin as the view has room for.
    void scrollingToTheKeyboardsPlace_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("scroll");
        // A view 400 long with a margin of 12.
        QTest::newRow("in sight") << 100.0 << 140.0 << 0.0;
        QTest::newRow("at the edges with the margin") << 12.0 << 388.0 << 0.0;
        QTest::newRow("below") << 500.0 << 540.0 << 152.0;
        QTest::newRow("partly below") << 380.0 << 420.0 << 32.0;
        QTest::newRow("above") << -200.0 << -160.0 << -212.0;
        QTest::newRow("partly above") << -10.0 << 30.0 << -22.0;
        QTest::newRow("nearly as long as the view, below") << 405.0 << 795.0 << 400.0;
        QTest::newRow("longer than the view, partly in sight") << 300.0 << 900.0 << 0.0;
        QTest::newRow("longer than the view, below") << 500.0 << 1100.0 << 488.0;
        QTest::newRow("longer than the view, above") << -900.0 << -10.0 << -912.0;
    }

    void scrollingToTheKeyboardsPlace() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, scroll);
        QCOMPARE(FocusInSight::scrollFor(start, end, 400, 12), scroll);
    }
};

int main(int argc, char *argv[]) {
    // Desktop settings live in memory for this run: the user's own stay untouched.
    qputenv("GSETTINGS_BACKEND", "memory");
    QGuiApplication app(argc, argv);
    TstAppShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_shell.moc"
