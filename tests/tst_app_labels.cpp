#include "shell/LabelFormat.h"
#include "shell/SymbolIcons.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <ctime>
#include <limits>

// The date, time and duration texts of every screen, and the icons behind the symbol names.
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

    // Every symbol the screens use has an icon in the fallback theme, so no icon goes missing on a desktop
    // whose own theme lacks it.
    void everySymbolResolvesInTheFallbackTheme() {
        SymbolIcons::useDesktopTheme();
        const QString previous = QIcon::themeName();
        QIcon::setThemeName(SymbolIcons::fallbackTheme);
        QStringList missing;
        for (const auto &[symbol, name] : SymbolIcons::table()) {
            if (!QIcon::hasThemeIcon(name) || QIcon::fromTheme(name).pixmap(32).isNull())
                missing << symbol + " → " + name;
        }
        QIcon::setThemeName(previous);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        QVERIFY(SymbolIcons::table().size() > 70);
    }

    void symbolNames() {
        SymbolIcons icons;
        QCOMPARE(icons.name("qrcode"), "view-barcode-qr");
        QCOMPARE(icons.name("no.such.symbol"), QString());
        QCOMPARE(icons.source("no.such.symbol", Qt::red), QUrl());
        QCOMPARE(icons.source("lock.shield", QColor(0x2b, 0x6b, 0x59)),
                 QUrl("image://symbol/ff2b6b59/security-high-symbolic"));
        QCOMPARE(icons.source("lock.shield"), QUrl("image://symbol/00000000/security-high-symbolic"));
    }
};

QTEST_MAIN(TstAppLabels)
#include "tst_app_labels.moc"
