#include "shell/LabelFormat.h"
#include "shell/SymbolIcons.h"
#include "shell/SymbolImageProvider.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

// The date, time and duration texts of every screen, and the glyphs behind the symbol names.
class TstAppLabels : public QObject {
    Q_OBJECT

    QLocale m_locale;

private slots:
    void initTestCase() {
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void cleanupTestCase() {
        QLocale::setDefault(m_locale);
        qunsetenv("TZ");
        tzset();
    }

    void calendarLabel_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("a Monday") << "2026-12-07"
                                  << "Mon, Dec 7";
        QTest::newRow("no leading zero") << "2026-03-04"
                                         << "Wed, Mar 4";
        QTest::newRow("leap day") << "2028-02-29"
                                  << "Tue, Feb 29";
        QTest::newRow("not a leap year") << "2027-02-29"
                                         << "2027-02-29";
        QTest::newRow("stray letter") << "2026-12-0a"
                                      << "2026-12-0a";
        QTest::newRow("short month") << "2026-3-04"
                                     << "2026-3-04";
        QTest::newRow("trailing text") << "2026-12-07x"
                                       << "2026-12-07x";
        QTest::newRow("spaces") << " 2026-12-07"
                                << " 2026-12-07";
        QTest::newRow("other digits") << "٢٠٢٦-١٢-٠٧"
                                      << "٢٠٢٦-١٢-٠٧";
        QTest::newRow("empty") << ""
                               << "";
    }

    void calendarLabel() {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QCOMPARE(::calendarLabel(key), label);
    }

    // A date has no time of day: far east and far west of UTC the same key gives the same day.
    void calendarLabelKeepsTheDayInEveryZone_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Kiritimati") << QByteArray("Pacific/Kiritimati");
        QTest::newRow("Pago Pago") << QByteArray("Pacific/Pago_Pago");
        QTest::newRow("UTC") << QByteArray("UTC");
    }

    void calendarLabelKeepsTheDayInEveryZone() {
        QFETCH(QByteArray, zone);
        qputenv("TZ", zone);
        tzset();
        QCOMPARE(::calendarLabel("2026-12-07"), "Mon, Dec 7");
    }

    void calendarLabelFollowsTheLanguage() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString german = ::calendarLabel("2026-12-07");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(german.startsWith("Mo") && german.contains("Dez") && german.endsWith(" 7"),
                 qPrintable(german));
    }

    void clockLabel_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("label");
        QTest::newRow("UTC") << QByteArray("UTC") << "2026-03-04T10:00:00Z"
                             << "10:00 AM";
        QTest::newRow("fractional seconds") << QByteArray("UTC") << "2026-03-04T10:00:00.750Z"
                                            << "10:00 AM";
        QTest::newRow("offset") << QByteArray("UTC") << "2026-03-04T10:05:00+02:00"
                                << "8:05 AM";
        QTest::newRow("local zone") << QByteArray("America/New_York") << "2026-03-04T18:30:00Z"
                                    << "1:30 PM";
        QTest::newRow("no zone") << QByteArray("UTC") << "2026-03-04T10:00:00"
                                 << "—";
        QTest::newRow("date only") << QByteArray("UTC") << "2026-03-04"
                                   << "—";
        QTest::newRow("words") << QByteArray("UTC") << "soon"
                               << "—";
        QTest::newRow("empty") << QByteArray("UTC") << ""
                               << "—";
    }

    void clockLabel() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, instant);
        QFETCH(QString, label);
        qputenv("TZ", zone);
        tzset();
        // Locales may put a narrow or ordinary no-break space before the day period.
        QString text = ::clockLabel(instant);
        text.replace(QChar(0x202F), ' ').replace(QChar(0x00A0), ' ');
        QCOMPARE(text, label);
    }

    void clockLabelFollowsTheLocalesHours() {
        qputenv("TZ", "UTC");
        tzset();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString german = ::clockLabel("2026-03-04T15:07:42Z");
        // The C locale's short time has seconds; the label still shows hours and minutes.
        QLocale::setDefault(QLocale::c());
        const QString plain = ::clockLabel("2026-03-04T15:07:42Z");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(german, "15:07");
        QCOMPARE(plain, "15:07");
    }

    void durationLabel_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("zero") << 0.0 << "00:00";
        QTest::newRow("truncated") << 59.9 << "00:59";
        QTest::newRow("a minute and one") << 61.0 << "01:01";
        QTest::newRow("an hour") << 3600.0 << "60:00";
        QTest::newRow("no hours field") << 3725.0 << "62:05";
        QTest::newRow("many minutes") << 6000000.0 << "100000:00";
        QTest::newRow("negative") << -5.0 << "00:00";
        QTest::newRow("not a number") << std::nan("") << "00:00";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "00:00";
        QTest::newRow("beyond 2^63") << 1e30 << "153333333333333333:20";
    }

    void durationLabel() {
        QFETCH(double, seconds);
        QFETCH(QString, label);
        QCOMPARE(::durationLabel(seconds), label);
    }

    // Every symbol of the table has a glyph among the resources that draws: some of its pixels, every one its
    // glyph covers fully in the colour asked for, its alpha too, and at least a fifth of the square left
    // clear.
    void everySymbolHasAGlyph_data() {
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("opaque") << QRgb(0xff2b6b59);
        // The quieter symbols are drawn in a translucent text colour.
        QTest::newRow("translucent") << QRgb(0xae2b6b59);
    }

    void everySymbolHasAGlyph() {
        QFETCH(QRgb, colour);
        SymbolImageProvider provider;
        const QSize side(24, 24);
        const QString address = QString::number(colour, 16) + QLatin1Char('/');
        QStringList broken;
        for (const auto &[symbol, glyph] : SymbolIcons::table()) {
            QSize size;
            const QImage image =
                provider.requestImage(address + symbol, &size, side).convertToFormat(QImage::Format_ARGB32);
            // Where the glyph covers a pixel fully, the pixel is the colour asked for.
            const QImage coverage = SymbolImageProvider::glyph(SymbolIcons::file(symbol), side);
            int drawn = 0;
            int clear = 0;
            int full = 0;
            QStringList wrong;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    if (qAlpha(pixel) == 0) {
                        ++clear;
                        continue;
                    }
                    ++drawn;
                    // Premultiplied, a translucent colour's channels may come back one step off.
                    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
                    if (qAlpha(coverage.pixel(x, y)) != 255)
                        continue;
                    ++full;
                    if ((qAlpha(pixel) != qAlpha(colour) || !near(qRed(pixel), qRed(colour)) ||
                         !near(qGreen(pixel), qGreen(colour)) || !near(qBlue(pixel), qBlue(colour))) &&
                        wrong.isEmpty())
                        wrong << QString::number(pixel, 16);
                }
            }
            if (size != side || drawn < 12 || full == 0 || clear < side.width() * side.height() / 5 ||
                !wrong.isEmpty())
                broken << QStringLiteral("%1 → %2 (%3 drawn, %4 fully, %5 clear%6)")
                              .arg(symbol, glyph)
                              .arg(drawn)
                              .arg(full)
                              .arg(clear)
                              .arg(wrong.isEmpty() ? QString()
                                                   : QStringLiteral(", a pixel ") + wrong.first());
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(", ")));
        QVERIFY(SymbolIcons::table().size() > 70);
    }

    // Each symbol is its own glyph, as its file draws it, whichever glyph of its size was drawn before.
    void glyphsAreDrawnEachFromItsOwnFile() {
        SymbolImageProvider provider;
        // A side no other test asks for, so that both are drawn here.
        const QSize side(37, 37);
        QList<QImage> images;
        for (const QString symbol : {"lock.shield", "qrcode.viewfinder"}) {
            QSvgRenderer svg(SymbolIcons::file(symbol));
            QVERIFY(svg.isValid());
            QCOMPARE(svg.defaultSize().width(), svg.defaultSize().height());
            QImage direct(side, QImage::Format_ARGB32_Premultiplied);
            direct.fill(Qt::transparent);
            {
                QPainter painter(&direct);
                painter.setRenderHint(QPainter::Antialiasing);
                svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(side)));
            }
            const QImage drawn = provider.requestImage(QStringLiteral("ff000000/") + symbol, nullptr, side);
            QCOMPARE(drawn.size(), side);
            int differing = 0;
            for (int y = 0; y < side.height(); ++y) {
                for (int x = 0; x < side.width(); ++x)
                    differing += qAlpha(drawn.pixel(x, y)) != qAlpha(direct.pixel(x, y));
            }
            QVERIFY2(
                differing == 0,
                qPrintable(QStringLiteral("%1: %2 pixels unlike its file's").arg(symbol).arg(differing)));
            images << drawn;
        }
        QVERIFY(images[0] != images[1]);
    }

    // Every symbol the screens name, in their QML and in the logic behind them, is in the table: a name that
    // is not would show nothing.
    void everySymbolUsedIsInTheTable() {
        const QDir app(QStringLiteral(VORIDEZ_APP_SOURCE_DIR));
        // A symbol's name: lower-case words joined by dots ("qrcode", "person.badge.key").
        static const QRegularExpression symbolName(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)*$"));
        static const QRegularExpression literal(QStringLiteral("\"([^\"\\\\]*)\""));
        // QML names symbols where an icon is set: `symbol:`, `icon:`, SymbolIcons.source(…).
        static const QRegularExpression qmlIcon(QStringLiteral("\\b(symbol|icon|SymbolIcons)\\b"));
        // The logic names them in its own words; a dotted name there is always a symbol.
        static const QRegularExpression dotted(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)+$"));

        QStringList unknown;
        int named = 0;
        const auto check = [&](const QString &path, const QRegularExpression &line,
                               const QRegularExpression &name) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (const QString &text : lines) {
                if (!line.pattern().isEmpty() && !text.contains(line))
                    continue;
                for (auto match = literal.globalMatch(text); match.hasNext();) {
                    const QString value = match.next().captured(1);
                    // Colour names ("white", "transparent") stand beside icons too.
                    if (!name.match(value).hasMatch() || QColor::isValidColor(value))
                        continue;
                    ++named;
                    if (SymbolIcons::file(value).isEmpty())
                        unknown << app.relativeFilePath(path) + ": " + value;
                }
            }
        };
        QDirIterator qml(app.filePath(QStringLiteral("qml")), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
        while (qml.hasNext())
            check(qml.next(), qmlIcon, symbolName);
        QDirIterator logic(app.filePath(QStringLiteral("views")), {QStringLiteral("*.cpp")}, QDir::Files);
        while (logic.hasNext())
            check(logic.next(), QRegularExpression(), dotted);
        check(app.filePath(QStringLiteral("store/Screen.cpp")), QRegularExpression(), dotted);
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(", ")));
        // The scan found the screens' symbols at all.
        QVERIFY(named > 100);
    }

    void symbolSources() {
        SymbolIcons icons;
        QCOMPARE(SymbolIcons::file("qrcode.viewfinder"), ":/icons/scan-qr-code.svg");
        QCOMPARE(SymbolIcons::file("no.such.symbol"), QString());
        QCOMPARE(icons.source("no.such.symbol", Qt::red), QUrl());
        QCOMPARE(icons.source("lock.shield", QColor(0x2b, 0x6b, 0x59)),
                 QUrl("image://symbol/ff2b6b59/lock.shield"));
        QCOMPARE(icons.source("lock.shield"), QUrl("image://symbol/00000000/lock.shield"));
    }

    // An unknown symbol, or an address the provider cannot read, draws an empty image of the size asked for.
    void unknownSymbolsDrawNothing_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown symbol") << "ff000000/no.such.symbol";
        QTest::newRow("no colour") << "lock.shield";
        QTest::newRow("colour not hexadecimal") << "zz/lock.shield";
        QTest::newRow("a path") << "ff000000/../icons/lock.svg";
    }

    void unknownSymbolsDrawNothing() {
        QFETCH(QString, id);
        SymbolImageProvider provider;
        QSize size;
        const QImage image = provider.requestImage(id, &size, QSize(20, 20));
        QCOMPARE(size, QSize(20, 20));
        QImage empty(QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        QCOMPARE(image, empty);
    }
};

QTEST_MAIN(TstAppLabels)
#include "tst_app_labels.moc"
