#include "QmlPage.h"
#include "platform/ReaderScroller.h"
#include "platform/SpacedText.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>

namespace {

// Sides long enough to scroll through several screens.
QString longSides() {
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines.append(QStringLiteral("READER: Line %1 of the scene, read opposite the talent.").arg(i));
    return lines.join(QLatin1Char('\n'));
}

struct ShownText {
    QQuickItem *item = nullptr;
    QQuickItem *view = nullptr;
    ReaderScroller *scroller = nullptr;
    SpacedText *spaced = nullptr;

    double position() const { return view->property("contentY").toDouble(); }
    double limit() const {
        return view->property("contentHeight").toDouble() - view->property("height").toDouble();
    }
};

ShownText showText(QmlPage &page, const QString &text, double size = 30) {
    ShownText shown;
    shown.item = page.load(QStringLiteral("ReaderText"), {{QStringLiteral("text"), text},
                                                          {QStringLiteral("size"), size},
                                                          {QStringLiteral("pointsPerSecond"), 0}});
    if (!shown.item)
        return shown;
    shown.view = page.find(QStringLiteral("readerTextView"));
    shown.scroller = shown.item->findChild<ReaderScroller *>();
    shown.spaced = shown.item->findChild<SpacedText *>();
    return shown;
}

} // namespace

class ReaderTest : public QObject {
    Q_OBJECT

private slots:
    void nextPosition_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("document");
        QTest::addColumn<double>("visible");
        QTest::addColumn<double>("next");
        QTest::newRow("30 points a second: one point a tick") << 100.0 << 30.0 << 2000.0 << 600.0 << 101.0;
        QTest::newRow("35 points a second") << 0.0 << 35.0 << 2000.0 << 600.0 << 35.0 / 30;
        QTest::newRow("standing still") << 100.0 << 0.0 << 2000.0 << 600.0 << 100.0;
        QTest::newRow("a negative speed stands still") << 100.0 << -10.0 << 2000.0 << 600.0 << 100.0;
        QTest::newRow("stops at the end") << 1399.5 << 30.0 << 2000.0 << 600.0 << 1400.0;
        QTest::newRow("stays at the end") << 1400.0 << 100.0 << 2000.0 << 600.0 << 1400.0;
        QTest::newRow("text shorter than the view") << 0.0 << 30.0 << 300.0 << 600.0 << 0.0;
        QTest::newRow("text that shrank: back to its end") << 1400.0 << 30.0 << 1000.0 << 600.0 << 400.0;
    }

    void nextPosition() {
        QFETCH(double, position);
        QFETCH(double, speed);
        QFETCH(double, document);
        QFETCH(double, visible);
        QFETCH(double, next);
        QCOMPARE(ReaderScroller::nextPosition(position, speed, document, visible), next);
    }

    void textScrollsAtTheChosenSpeed() {
        QmlPage page(QSize(720, 600));
        ShownText shown = showText(page, longSides());
        QVERIFY(shown.item && shown.view && shown.scroller && shown.spaced);
        QCOMPARE(shown.spaced->lineSpacing(), 30 * 0.35);
        const int fills = shown.spaced->fills();
        QCOMPARE(shown.scroller->timer().interval(), 1000 / 30);
        QVERIFY(shown.scroller->timer().isActive());
        QVERIFY(shown.limit() > 1000);
        QCOMPARE(page.find(QStringLiteral("readerTextSides"))->property("font").value<QFont>().pixelSize(),
                 30);

        // Standing still, whatever the timer does.
        for (int i = 0; i < 5; ++i)
            shown.scroller->tick();
        QVERIFY(page.settle());
        QCOMPARE(shown.position(), 0.0);

        shown.item->setProperty("pointsPerSecond", 30);
        shown.scroller->tick();
        QCOMPARE(shown.position(), 1.0);
        shown.scroller->tick();
        QCOMPARE(shown.position(), 2.0);

        // The reader scrolls by hand; the next tick goes on from there.
        shown.view->setProperty("contentY", 500);
        shown.scroller->tick();
        QCOMPARE(shown.position(), 501.0);

        // A new speed keeps the place, and the text as it is.
        shown.item->setProperty("pointsPerSecond", 60);
        QCOMPARE(shown.position(), 501.0);
        QCOMPARE(shown.spaced->fills(), fills);
        shown.scroller->tick();
        QCOMPARE(shown.position(), 503.0);

        // The timer moves it on its own.
        QVERIFY(QTest::qWaitFor([&] { return shown.position() > 520; }, 20000));

        // At the end the last lines stay in view: no bounce, no wrap.
        shown.item->setProperty("pointsPerSecond", 0);
        shown.view->setProperty("contentY", shown.limit() - 1);
        shown.item->setProperty("pointsPerSecond", 30);
        shown.scroller->tick();
        QCOMPARE(shown.position(), shown.limit());
        shown.scroller->tick();
        QCOMPARE(shown.position(), shown.limit());
        page.shot(QStringLiteral("ReaderText"));
    }

    void aNewSizeRebuildsTheTextAndKeepsThePlace() {
        QmlPage page(QSize(720, 600));
        ShownText shown = showText(page, longSides());
        QVERIFY(shown.item);
        shown.view->setProperty("contentY", 300);
        const double before = shown.view->property("contentHeight").toDouble();
        const int fills = shown.spaced->fills();
        shown.item->setProperty("size", 40);
        QVERIFY(page.settle());
        QCOMPARE(shown.spaced->fills(), fills + 1);
        QCOMPARE(shown.spaced->lineSpacing(), 40 * 0.35);
        QVERIFY(shown.view->property("contentHeight").toDouble() > before);
        QCOMPARE(shown.position(), 300.0);

        // New text replaces the old, and the place is kept as far as the new text allows.
        shown.item->setProperty("text", QStringLiteral("Short sides."));
        QVERIFY(page.settle());
        auto *sides = page.find(QStringLiteral("readerTextSides"));
        QCOMPARE(sides->property("text").toString(), QStringLiteral("Short sides."));
        shown.item->setProperty("pointsPerSecond", 30);
        shown.scroller->tick();
        QCOMPARE(shown.position(), 0.0);
    }

    void theTimerEndsWithTheView() {
        QmlPage page(QSize(720, 600));
        ShownText shown = showText(page, longSides());
        QVERIFY(shown.scroller);
        QPointer<ReaderScroller> scroller = shown.scroller;
        delete shown.item;
        QVERIFY(page.settle());
        QVERIFY(!scroller);
    }
};

QTEST_MAIN(ReaderTest)

#include "tst_app_reader.moc"
