#include "QmlPage.h"
#include "RealProgram.h"
#include "RehearsalWindow.h"
#include "TestSteps.h"
#include "store/Screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace {

// The hairlines (Divider) shown below `top`, across at least `least` logical pixels.
QList<const QQuickItem *> hairlines(const QQuickItem *top, qreal least) {
    QList<const QQuickItem *> found;
    QList<const QQuickItem *> below{top};
    while (!below.isEmpty()) {
        const QQuickItem *item = below.takeLast();
        if (!item->isVisible())
            continue;
        if (QByteArray(item->metaObject()->className()).startsWith("Divider_") && item->width() >= least)
            found.append(item);
        for (const QQuickItem *child : item->childItems())
            below.append(child);
    }
    return found;
}

bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
           std::abs(qBlue(a) - qBlue(b)) > 2;
}

// How many rows of device pixels `line` covers in `picture` (drawn at the scale of the line's window),
// counted in the middle of the line against what is drawn just above it.
int drawnRows(const QImage &picture, const QQuickItem *line) {
    const qreal scale = line->window()->devicePixelRatio();
    const QRectF scene = line->mapRectToScene(line->boundingRect());
    const int x = int(scene.center().x() * scale);
    const int top = int(std::floor(scene.top() * scale));
    const int bottom = int(std::ceil(scene.bottom() * scale));
    const QRgb ground = picture.pixel(x, top - 3);
    int rows = 0;
    for (int y = top - 2; y <= bottom + 1; ++y)
        rows += differs(picture.pixel(x, y), ground) ? 1 : 0;
    return rows;
}

} // namespace

// The hairlines between the parts of a page are as thin at the desktop's scale as it allows: one device
// pixel at 100 %, 125 % and 150 % (every line alike, wherever it falls), two at 200 %. The run with the
// scale in QT_SCALE_FACTOR checks the scale it is given.
class TstAppHairlines : public QObject {
    Q_OBJECT

private slots:
    void tableLinesAreOneDevicePixel_data() {
        QTest::addColumn<Screen::Page>("page");
        QTest::newRow("check-in sheet") << Screen::sheet;
        QTest::newRow("today") << Screen::today;
        QTest::newRow("session room") << Screen::roster;
    }

    void tableLinesAreOneDevicePixel() {
        QFETCH(Screen::Page, page);
        RehearsalWindow window;
        window.openRehearsal();
        window.store.setScreen(page);
        QVERIFY(window.page.settle());
        const QImage picture = window.page.shot(QStringLiteral("Hairlines %1 at %2")
                                                    .arg(Screen::title(page))
                                                    .arg(window.page.window()->devicePixelRatio()));
        const qreal scale = window.page.window()->devicePixelRatio();
        QCOMPARE(picture.size(), (QSizeF(window.page.window()->size()) * scale).toSize());
        const int thickness = std::max(1, int(std::floor(scale)));
        // The lines of the page itself, between parts that stand on one ground.
        const QList<const QQuickItem *> lines = hairlines(FOUND(window.find("page")), 200);
        QVERIFY(lines.size() >= 3);
        for (const QQuickItem *line : lines) {
            const QRectF scene = line->mapRectToScene(line->boundingRect());
            QVERIFY2(
                drawnRows(picture, line) == thickness,
                qPrintable(QStringLiteral("%1 rows at y %2").arg(drawnRows(picture, line)).arg(scene.top())));
        }
    }
};

#if defined(__SANITIZE_ADDRESS__)
// In the sanitize build, LeakSanitizer cannot tell which library the X platform's software OpenGL driver
// keeps its memory in, and this test draws with it; its other checks stay on, and the offscreen tests check
// our own code for leaks.
extern "C" int __lsan_is_turned_off() {
    return 1;
}
#endif

int main(int argc, char *argv[]) {
    // Drawn as on a desktop, by the scene graph's OpenGL renderer on an X server of the test's own: Qt
    // Quick's software renderer places the edges of shapes by rules of its own.
    QmlPage::drawWithOpenGL();
    return RealProgram::onX(argc, argv, [&] {
        TstAppHairlines test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_app_hairlines.moc"
