#include "BrandTokens.h"
#include "shell/DudidirApp.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QTest>

#include <cmath>

// Every text the style and the pages draw reads at the contrast WCAG's level AA asks of normal text, 4.5:1,
// also where large text (24 px, or 18.66 px bold) would be allowed 3:1: the same tones serve both. The pairs
// are built from the brand's tokens the way Brand.qml and TextStyle.qml compose them, over the light window,
// field and sidebar colours the desktop's palette gives.
class TstAppContrast : public QObject {
    Q_OBJECT

    QPalette m_palette;

    static constexpr double least = 4.5;

    // `top` (which may be translucent) drawn over the opaque `below`, as the scene graph blends it.
    static QColor over(const QColor &top, const QColor &below) {
        const double a = top.alphaF();
        return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                                float(top.greenF() * a + below.greenF() * (1 - a)),
                                float(top.blueF() * a + below.blueF() * (1 - a)));
    }

    static QColor withAlpha(QColor colour, qreal alpha) {
        colour.setAlphaF(float(alpha));
        return colour;
    }

    // WCAG 2 relative luminance of an sRGB colour.
    static double luminance(const QColor &colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    }

    static double contrast(const QColor &a, const QColor &b) {
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

private slots:
    void initTestCase() {
        DudidirApp::configureLook();
        m_palette = QGuiApplication::palette();
        // The pairs are those of the light appearance.
        QVERIFY(m_palette.color(QPalette::Active, QPalette::Window).lightnessF() >= 0.5);
    }

    void luminanceFormula_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 1.0;
        // Figures of the WCAG's own examples.
        QTest::newRow("#777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    }

    void luminanceFormula() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QCOMPARE(std::round(contrast(a, b) * 100) / 100, ratio);
        QCOMPARE(contrast(a, b), contrast(b, a));
    }

    void textPairs_data() {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");

        const QColor window = m_palette.color(QPalette::Active, QPalette::Window);
        const QColor surface = m_palette.color(QPalette::Active, QPalette::Base);
        const QColor ink = m_palette.color(QPalette::Active, QPalette::WindowText);
        // As Brand.qml draws them.
        const QColor sidebar = window.darker(qRound(BrandTokens::sidebarShade() * 100));
        const QColor disabledSurface = over(withAlpha(ink, 0.04), surface);
        const QColor pressedSurface = over(withAlpha(ink, 0.08), surface);
        const QColor text = ink;
        const QColor secondary = withAlpha(ink, BrandTokens::secondaryTextAlpha());
        const QColor tertiary = withAlpha(ink, BrandTokens::tertiaryTextAlpha());
        const QColor disabled = withAlpha(ink, BrandTokens::disabledTextAlpha());
        const QColor placeholder = withAlpha(ink, BrandTokens::placeholderTextAlpha());
        const QColor accent = BrandTokens::accent();
        const QColor white = BrandTokens::accentText();
        const auto wash = [](const QColor &colour, const QColor &below) {
            return over(withAlpha(colour, BrandTokens::washAlpha()), below);
        };
        const auto badge = [](const QColor &colour, const QColor &below) {
            return over(withAlpha(colour, BrandTokens::badgeWashAlpha()), below);
        };

        const struct {
            const char *where;
            QColor background;
        } grounds[] = {{"window", window}, {"field", surface}, {"sidebar", sidebar}};
        for (const auto &ground : grounds) {
            const auto row = [&](const char *what) -> QTestData & {
                return QTest::addRow("%s on %s", what, ground.where);
            };
            row("text") << text << ground.background;
            row("secondary text") << over(secondary, ground.background) << ground.background;
            // Sidebar section headers, the sign-in footer.
            row("tertiary text") << over(tertiary, ground.background) << ground.background;
            row("disabled text") << over(disabled, ground.background) << ground.background;
            // Links, the current sidebar page, small accent figures.
            row("accent text") << accent << ground.background;
            row("accent text on its wash") << accent << wash(accent, ground.background);
            row("red text") << BrandTokens::red() << ground.background;
            row("amber warning") << BrandTokens::amber() << ground.background;
            row("green confirmation") << BrandTokens::green() << ground.background;
            row("blue text") << BrandTokens::blue() << ground.background;
            row("purple text") << BrandTokens::purple() << ground.background;
        }

        // Badges sit on the window and on cards (the field colour).
        const struct {
            const char *tone;
            QColor colour;
        } tones[] = {{"accent", accent},
                     {"green", BrandTokens::green()},
                     {"blue", BrandTokens::blue()},
                     {"purple", BrandTokens::purple()},
                     {"amber", BrandTokens::amber()},
                     {"red", BrandTokens::red()},
                     {"secondary", over(secondary, window)}};
        for (const auto &tone : tones) {
            QTest::addRow("%s badge on window", tone.tone) << tone.colour << badge(tone.colour, window);
            QTest::addRow("%s badge on card", tone.tone) << tone.colour << badge(tone.colour, surface);
        }

        // Buttons: the primary fill at rest, under the pointer (Qt.lighter 1.08) and pressed
        // (Qt.darker 1.15), and the destructive one; a disabled button's title on its fill; a chosen chip on
        // a card.
        QTest::newRow("primary button") << white << accent;
        QTest::newRow("primary button hovered") << white << accent.lighter(108);
        QTest::newRow("primary button pressed") << white << accent.darker(115);
        QTest::newRow("destructive primary button") << white << BrandTokens::red();
        QTest::newRow("disabled button") << over(disabled, disabledSurface) << disabledSurface;
        QTest::newRow("pressed button") << text << pressedSurface;
        QTest::newRow("tinted chip on card") << accent << wash(accent, surface);
        QTest::newRow("field placeholder") << over(placeholder, surface) << surface;
        QTest::newRow("disabled field placeholder") << over(placeholder, disabledSurface) << disabledSurface;
        // The sign-in artwork and public displays: white text, and its quieter lines, on the ink.
        QTest::newRow("white on ink") << white << BrandTokens::ink();
        QTest::newRow("quiet white on ink")
            << over(withAlpha(white, 0.65), BrandTokens::ink()) << BrandTokens::ink();
    }

    void textPairs() {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        const double ratio = contrast(text, background);
        if (ratio < least)
            QFAIL(qPrintable(QStringLiteral("%1 on %2 is %3:1, below %4:1")
                                 .arg(text.name(), background.name())
                                 .arg(ratio, 0, 'f', 2)
                                 .arg(least, 0, 'f', 1)));
    }
};

QTEST_MAIN(TstAppContrast)
#include "tst_app_contrast.moc"
