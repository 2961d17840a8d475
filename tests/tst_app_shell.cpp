// GLib's headers come before Qt's, which define "signals" as a keyword.
#include <gio/gio.h>

#include "QmlPage.h"
#include "shell/ReducedMotion.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

namespace {

// The desktop's own switch, as a desktop settings panel would flip it.
void setDesktopAnimations(bool enabled) {
    GSettings *settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_boolean(settings, "enable-animations", enabled);
    g_object_unref(settings);
}

} // namespace

// The shell's look: its fonts, and the sign-in artwork whose motion follows the desktop.
class TstAppShell : public QObject {
    Q_OBJECT

private slots:
    void init() { setDesktopAnimations(true); }

    void fonts() {
        QmlPage page; // the application's look
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), "Inter");
        QCOMPARE(QGuiApplication::font().pixelSize(), 13);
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
        QVERIFY(!artwork->findChild<QObject *>("floatAnimation")->property("running").toBool());
        QCOMPARE(page.find("frontCard")->property("offset").toDouble(), 5.0);
        QVERIFY(!artwork->property("floating").toBool());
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
