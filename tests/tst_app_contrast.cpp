#include "BrandTokens.h"
#include "Contrast.h"
#include "DesktopPalette.h"
#include "shell/DudidirApp.h"

#include <QColor>
#include <QGuiApplication>
#include <QHash>
#include <QMetaProperty>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

using Contrast::over;

double contrast(const QColor &a, const QColor &b) {
    return Contrast::ratio(a, b);
}

// The colours the style's QML module (Brand, TextStyle) exposes while the application runs on one desktop,
// read from the module itself, so that what is checked is what the controls and pages draw.
class Look {
public:
    Look(QQmlEngine &engine) {
        QQmlComponent component(&engine);
        component.setData(
            "import QtQml\nimport Voridez.Brand\n"
            "QtObject { property QtObject brand: Brand; property QtObject textStyle: TextStyle }\n",
            QUrl(QStringLiteral("qrc:/contrast-test/Look.qml")));
        m_holder.reset(component.create());
        if (!m_holder)
            qFatal("The style's colours did not load: %s", qPrintable(component.errorString()));
        m_brand = m_holder->property("brand").value<QObject *>();
        m_textStyle = m_holder->property("textStyle").value<QObject *>();
    }

    bool isDark() const { return m_brand->property("dark").toBool(); }

    // A colour property of Brand ("accentTint") or of TextStyle ("TextStyle.secondary").
    QColor operator[](const QString &name) const {
        const bool ofText = name.startsWith(QLatin1String("TextStyle."));
        const QString property = ofText ? name.mid(10) : name;
        const QVariant value = (ofText ? m_textStyle : m_brand)->property(qPrintable(property));
        if (!value.isValid())
            qFatal("The style has no colour %s", qPrintable(name));
        m_read.insert(ofText ? name : property);
        return value.value<QColor>();
    }

    // The result of one of Brand's colour functions (tone, wash, badgeWash, …).
    QColor call(const char *function, const QVariant &argument) const {
        QVariant result;
        if (!QMetaObject::invokeMethod(m_brand, function, Q_RETURN_ARG(QVariant, result),
                                       Q_ARG(QVariant, argument)))
            qFatal("Brand has no function %s", function);
        return result.value<QColor>();
    }

    // The colour properties of Brand and TextStyle that no pair has read.
    QStringList unread() const {
        QStringList names;
        const auto collect = [&](const QObject *object, const QString &prefix) {
            const QMetaObject *meta = object->metaObject();
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                const QString name = prefix + QLatin1String(property.name());
                if (property.metaType() == QMetaType::fromType<QColor>() && !m_read.contains(name))
                    names.append(name);
            }
        };
        collect(m_brand, QString());
        collect(m_textStyle, QStringLiteral("TextStyle."));
        return names;
    }

private:
    std::unique_ptr<QObject> m_holder;
    QObject *m_brand = nullptr;
    QObject *m_textStyle = nullptr;
    mutable QSet<QString> m_read;
};

enum class Need { Text, Mark, Apart, Sheet };

// What each kind of pair must reach: WCAG AA for normal text (the same tones serve large text), 3:1 for
// icons, the keyboard's ring and outlines that carry meaning; and a ground that sets a part of the window
// apart from the page beside it (the sidebar), and a sheet from the page its backdrop dims, plainly seen in
// every appearance.
double least(Need need) {
    switch (need) {
    case Need::Text:
        return 4.5;
    case Need::Mark:
        return 3.0;
    case Need::Apart:
        return 1.08;
    case Need::Sheet:
        return 1.3;
    }
    return 0;
}

struct Pair {
    QString what;
    QColor front;
    QColor ground;
    Need need;
};

// Every text/ground and mark/ground pair the style and the pages draw, in one appearance.
QList<Pair> pairsOf(const Look &look) {
    QList<Pair> pairs;
    const auto add = [&](const QString &what, const QColor &front, const QColor &ground,
                         Need need = Need::Text) {
        pairs.append({what, over(front, ground), ground, need});
    };

    const QColor canvas = look["canvas"];
    const QColor surface = look["surface"];
    const QColor sidebar = look["sidebar"];
    const QColor hover = look["hoverSurface"];
    const QColor pressed = look["pressedSurface"];
    const QColor disabledSurface = look["disabledSurface"];
    const QColor sheet = look["sheet"];
    const QColor track = over(look["track"], surface);
    const struct {
        const char *name;
        QColor colour;
    } grounds[] = {{"window", canvas},
                   {"card", surface},
                   {"sidebar", sidebar},
                   {"hovered field", hover},
                   {"sheet", sheet}};

    const char *const texts[] = {"TextStyle.text", "TextStyle.secondary", "TextStyle.tertiary",
                                 "TextStyle.disabled"};
    const char *const tints[] = {"accentTint", "greenTint", "blueTint",
                                 "purpleTint", "redTint",   "orangeTint"};
    for (const auto &ground : grounds) {
        for (const char *text : texts)
            add(QStringLiteral("%1 on the %2").arg(text, ground.name), look[text], ground.colour);
        // Links, the current sidebar page, figures, confirmations, warnings, destructive titles.
        for (const char *tint : tints)
            add(QStringLiteral("%1 on the %2").arg(tint, ground.name), look[tint], ground.colour);
        // The sidebar's current page, a chosen chip, an entry under the pointer, the profile's initials.
        const QColor accentWash = over(look["accentWash"], ground.colour);
        add(QStringLiteral("accentTint on its wash on the %1").arg(ground.name), look["accentTint"],
            accentWash);
        add(QStringLiteral("text on the accent wash on the %1").arg(ground.name), look["TextStyle.text"],
            accentWash);
        // The keyboard's ring and the chosen option's outline around a field or on the window.
        add(QStringLiteral("focus ring on the %1").arg(ground.name), look["focusRing"], ground.colour,
            Need::Mark);
        add(QStringLiteral("chosen outline on the %1").arg(ground.name), look["accentLine"], ground.colour,
            Need::Mark);
        // The outline of an empty check box or radio button, a switch that is off, a slider's handle; the
        // mark of a control that is on, enabled and disabled, and the knob or check on it.
        add(QStringLiteral("mark outline on the %1").arg(ground.name), look["markLine"], ground.colour,
            Need::Mark);
        for (const char *mark : {"accentTint", "accentDisabled"}) {
            const QColor drawn = over(look[mark], ground.colour);
            add(QStringLiteral("%1 mark on the %2").arg(mark, ground.name), drawn, ground.colour, Need::Mark);
            add(QStringLiteral("knob on the %1 mark on the %2").arg(mark, ground.name), surface, drawn,
                Need::Mark);
        }
    }
    add(QStringLiteral("accentTint on its pressed wash"), look["accentTint"],
        over(look["accentPressed"], surface));

    // Badges, headline tiles and portraits take the colour of a tone name, on its washes over the window, the
    // cards (under the pointer too) and sheets.
    const QStringList portraitTones{QStringLiteral("accent"), QStringLiteral("green"), QStringLiteral("blue"),
                                    QStringLiteral("purple")};
    for (const char *tone : {"accent", "green", "blue", "purple", "orange", "red", "secondary"}) {
        const QColor colour = look.call("tone", QString::fromLatin1(tone));
        for (const auto &ground : grounds) {
            if (ground.colour == sidebar)
                continue;
            add(QStringLiteral("%1 badge on the %2").arg(tone, ground.name), colour,
                over(look.call("badgeWash", colour), ground.colour));
            add(QStringLiteral("%1 symbol on its tile on the %2").arg(tone, ground.name), colour,
                over(look.call("wash", colour), ground.colour), Need::Mark);
            // Portraits take the four hues (PortraitLogic).
            if (!portraitTones.contains(QLatin1String(tone)))
                continue;
            add(QStringLiteral("%1 initials on their portrait on the %2").arg(tone, ground.name), colour,
                over(look.call("portraitDeep", colour), ground.colour));
            add(QStringLiteral("%1 initials on their portrait's pale end on the %2").arg(tone, ground.name),
                colour, over(look.call("portraitPale", colour), ground.colour));
        }
    }

    // Controls: a disabled title on its fill, the title of a pressed one, placeholders, a radio button's dot,
    // a progress bar on its track.
    add(QStringLiteral("disabled title on a disabled field"), look["TextStyle.disabled"], disabledSurface);
    add(QStringLiteral("title on a pressed field"), look["TextStyle.text"], pressed);
    add(QStringLiteral("placeholder in a field"), look["TextStyle.placeholder"], surface);
    add(QStringLiteral("placeholder in a disabled field"), look["TextStyle.placeholder"], disabledSurface);
    add(QStringLiteral("progress on its track"), look["accentTint"], track, Need::Mark);

    // The brand's fixed fills, with white text and symbols on them: the primary button at rest, under the
    // pointer (Qt.lighter 1.08) and pressed (Qt.darker 1.15), the destructive one, the recording badge; the
    // sign-in artwork and public displays, and their quieter lines.
    const QColor white = look["accentText"];
    const QColor accent = look["accent"];
    add(QStringLiteral("primary button"), white, accent);
    add(QStringLiteral("primary button hovered"), white, accent.lighter(108));
    add(QStringLiteral("primary button pressed"), white, accent.darker(115));
    add(QStringLiteral("destructive primary button"), white, look["red"]);
    add(QStringLiteral("white on ink"), white, look["ink"]);
    QColor quietWhite = white;
    quietWhite.setAlphaF(0.65f);
    add(QStringLiteral("quiet white on ink"), quietWhite, look["ink"]);

    // The sidebar beside the page; a sheet over the page its backdrop dims, the page plainly dimmed.
    add(QStringLiteral("sidebar beside the page"), sidebar, canvas, Need::Apart);
    const QColor dimmed = over(look["backdrop"], canvas);
    add(QStringLiteral("sheet over the dimmed page"), sheet, dimmed, Need::Sheet);
    add(QStringLiteral("page dimmed behind a sheet"), dimmed, canvas, Need::Apart);

    // Drawn only as the outline of controls and panels, and the text colour of a disabled entry (checked
    // above with TextStyle's): not under text.
    for (const char *name :
         {"line", "lineHover", "disabledText", "secondaryText", "tertiaryText", "placeholderText"})
        look[name];
    return pairs;
}

} // namespace

// Every text and mark the style and the pages draw, against every ground it is drawn on, in the light
// appearance and on GNOME's and KDE's dark desktops: text at 4.5:1, icons, the keyboard's ring and meaningful
// outlines at 3:1, the sidebar and sheets set apart from the page. The colours are those the style's QML
// module exposes on each desktop's palette, so that a value drifting in Brand.qml or TextStyle.qml fails
// here.
class TstAppContrast : public QObject {
    Q_OBJECT

    QHash<QString, QList<Pair>> m_pairs;
    QHash<QString, QStringList> m_unread;
    // Per desktop, the colour Brand.tone() gives each name the screens' logic uses, and the tint it stands
    // for.
    QHash<QString, QList<std::pair<QString, std::pair<QColor, QColor>>>> m_tones;

    void readLook(const QString &desktop, const QPalette &palette, bool dark) {
        QGuiApplication::setPalette(palette);
        QQmlEngine engine;
        DudidirApp::prepareEngine(engine);
        const Look look(engine);
        QCOMPARE(look.isDark(), dark);
        m_pairs.insert(desktop, pairsOf(look));
        m_unread.insert(desktop, look.unread());

        const BrandTokens::Appearance appearance = dark ? BrandTokens::Dark : BrandTokens::Light;
        const struct {
            const char *name;
            QColor tint;
        } expected[] = {
            {"accent", BrandTokens::tint(BrandTokens::Accent, appearance)},
            {"green", BrandTokens::tint(BrandTokens::Green, appearance)},
            {"blue", BrandTokens::tint(BrandTokens::Blue, appearance)},
            {"purple", BrandTokens::tint(BrandTokens::Purple, appearance)},
            {"orange", BrandTokens::tint(BrandTokens::Amber, appearance)},
            {"red", BrandTokens::tint(BrandTokens::Red, appearance)},
            {"secondary", BrandTokens::quieter(palette.color(QPalette::WindowText), BrandTokens::Secondary)},
            // A name the table does not know is drawn as the accent.
            {"teal", BrandTokens::tint(BrandTokens::Accent, appearance)},
            {"", BrandTokens::tint(BrandTokens::Accent, appearance)},
        };
        for (const auto &tone : expected)
            m_tones[desktop].append({QString::fromLatin1(tone.name),
                                     {look.call("tone", QString::fromLatin1(tone.name)), tone.tint}});
    }

private slots:
    void initTestCase() {
        DudidirApp::configureLook();
        // The desktops' palettes are the test's own: the session it runs in may be light or dark.
        for (const DesktopPalette &desktop : DesktopPalette::all())
            readLook(QString::fromLatin1(desktop.name), desktop.palette(), desktop.dark);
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

    void pairs_data() {
        QTest::addColumn<QColor>("front");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<double>("least");
        for (auto desktop = m_pairs.cbegin(); desktop != m_pairs.cend(); ++desktop) {
            for (const Pair &pair : desktop.value())
                QTest::addRow("%s: %s", qPrintable(desktop.key()), qPrintable(pair.what))
                    << pair.front << pair.ground << least(pair.need);
        }
    }

    void pairs() {
        QFETCH(QColor, front);
        QFETCH(QColor, ground);
        QFETCH(double, least);
        const double ratio = contrast(front, ground);
        if (ratio < least)
            QFAIL(qPrintable(QStringLiteral("%1 on %2 is %3:1, below %4:1")
                                 .arg(front.name(), ground.name())
                                 .arg(ratio, 0, 'f', 2)
                                 .arg(least, 0, 'f', 1)));
    }

    // Badges, tiles and portraits are drawn in the tint of the tone name their logic chose, each its own.
    void tones_data() {
        QTest::addColumn<QColor>("drawn");
        QTest::addColumn<QColor>("tint");
        for (auto desktop = m_tones.cbegin(); desktop != m_tones.cend(); ++desktop) {
            for (const auto &[name, colours] : desktop.value())
                QTest::addRow("%s: \"%s\"", qPrintable(desktop.key()), qPrintable(name))
                    << colours.first << colours.second;
        }
    }

    void tones() {
        QFETCH(QColor, drawn);
        QFETCH(QColor, tint);
        QCOMPARE(drawn.name(QColor::HexArgb), tint.name(QColor::HexArgb));
    }

    // A colour the style adds must be checked where it is drawn: every colour of Brand and TextStyle is read
    // by a pair above.
    void everyColourIsChecked() {
        for (auto desktop = m_unread.cbegin(); desktop != m_unread.cend(); ++desktop)
            QVERIFY2(desktop.value().isEmpty(), qPrintable(desktop.key() + QStringLiteral(": ") +
                                                           desktop.value().join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TstAppContrast)
#include "tst_app_contrast.moc"
