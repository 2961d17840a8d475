#include "FocusShown.h"
#include "QmlPage.h"
#include "TestSteps.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// A fixture of the style's controls in a page of its own, its items found by objectName.
QQuickItem *fixture(QmlPage &page, const QByteArray &body) {
    return page.loadQml(QStringLiteral("Fixture"),
                        "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport Voridez\n" +
                            body);
}

// Return pressed and held, the keyboard repeating it `repeats` times, then let go, at `window`.
void holdReturn(QQuickWindow *window, int repeats) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QGuiApplication::sendEvent(window, &down);
    // The X server's repeat, as Qt passes it on: a release and a press, both marked as repeated.
    for (int at = 0; at < repeats; ++at) {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QGuiApplication::sendEvent(window, &up);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QGuiApplication::sendEvent(window, &down);
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QGuiApplication::sendEvent(window, &up);
}

} // namespace

// The style's controls and the keyboard, each rule in a small fixture of its own: a held Return, the ring
// after a click or Tab, a click in a scrolled view, nested scrolled views and a sheet's opening control.
class TstAppControlKeys : public QObject {
    Q_OBJECT

private slots:
    // Return held down presses once, however often the keyboard repeats it; pressed again, it presses again.
    void heldReturnPressesOnce() {
        QmlPage page;
        QQuickItem *root = fixture(page, "Button { objectName: \"counted\"; text: \"Count\"; "
                                         "property int clicks: 0; onClicked: clicks++ }");
        QVERIFY(root);
        root->forceActiveFocus(Qt::TabFocusReason);
        holdReturn(page.window(), 5);
        QVERIFY(page.settle());
        QCOMPARE(root->property("clicks").toInt(), 1);
        holdReturn(page.window(), 0);
        QVERIFY(page.settle());
        QCOMPARE(root->property("clicks").toInt(), 2);
    }

    // The ring is the keyboard's mark: a click on a button takes the keyboard without ringing it, Tab to the
    // next one rings that.
    void aClickRingsNothing() {
        QmlPage page;
        QVERIFY(fixture(page, "Row { Button { objectName: \"first\"; text: \"First\" } "
                              "Button { objectName: \"second\"; text: \"Second\" } }"));
        QQuickItem *first = FOUND(page.find("first"));
        QQuickItem *second = FOUND(page.find("second"));
        QVERIFY(page.click(first));
        QVERIFY(first->hasActiveFocus());
        QVERIFY(!FocusShown::ringShown(first));
        QTest::keyClick(page.window(), Qt::Key_Tab);
        QVERIFY(page.settle());
        QVERIFY(second->hasActiveFocus());
        QVERIFY(FocusShown::ringShown(second));
        QVERIFY(!FocusShown::ringShown(first));
    }

    // A field half in sight, clicked where it shows, takes the keyboard without the view scrolling to it:
    // what is clicked is where the person looks.
    void aClickLeavesTheViewWhereItStands() {
        QmlPage page;
        QVERIFY(fixture(page, "Item { Flickable { objectName: \"view\"; width: 300; height: 100; "
                              "contentHeight: 400; "
                              "TextField { objectName: \"field\"; y: 80; width: 200; height: 40 } } }"));
        QQuickItem *view = FOUND(page.find("view"));
        QTest::mouseClick(page.window(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 90));
        QVERIFY(page.settle());
        QVERIFY(FOUND(page.find("field"))->hasActiveFocus());
        QCOMPARE(view->property("contentY").toDouble(), 0.0);
    }

    // The keyboard brings a control into sight through every scrolled view around it, not the innermost
    // alone.
    void nestedViewsFollowTheKeyboard() {
        QmlPage page;
        QVERIFY(fixture(page, "Item { Flickable { width: 300; height: 200; contentHeight: 1000; "
                              "Flickable { y: 600; width: 300; height: 200; contentHeight: 1000; "
                              "Button { objectName: \"deep\"; y: 700; text: \"Deep\" } } } }"));
        QQuickItem *deep = FOUND(page.find("deep"));
        deep->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(page.settle());
        const QRectF shown = deep->mapRectToScene(QRectF(0, 0, deep->width(), deep->height()));
        QVERIFY2(QRectF(0, 0, 300, 200).contains(shown),
                 qPrintable(QStringLiteral("at %1,%2").arg(shown.x()).arg(shown.y())));
    }

    // A sheet opens on its first control that can act: a disabled one is passed over.
    void sheetsPassOverDisabledControls() {
        QmlPage page;
        QQuickItem *frame = fixture(page, "SheetFrame { title: \"Fixture\"; cancelText: \"Close\"; "
                                          "cancelName: \"close\"; "
                                          "Button { objectName: \"held\"; text: \"Held\"; enabled: false } "
                                          "Button { objectName: \"next\"; text: \"Next\" } }");
        QVERIFY(frame);
        QVERIFY(QMetaObject::invokeMethod(frame, "takeFocus"));
        QVERIFY(page.settle());
        QVERIFY(FOUND(page.find("next"))->hasActiveFocus());
    }
};

QTEST_MAIN(TstAppControlKeys)
#include "tst_app_control_keys.moc"
