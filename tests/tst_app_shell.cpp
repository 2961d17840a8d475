#include "QmlPage.h"
#include "shell/SymbolIcons.h"
#include <QQmlContext>

#include <QGuiApplication>
#include <QTest>

class TstAppShell : public QObject {
    Q_OBJECT

private slots:
    void artwork() {
        QmlPage page;
        QQuickItem *artwork = page.load("SignInArtwork", {{"reduceMotion", true}});
        QVERIFY(artwork);
        page.shot("SignInArtwork");
    }
    void sheet() {
        QmlPage page;
        QStringList symbols;
        for (const auto &p : SymbolIcons::table())
            symbols << p.first;
        page.engine().rootContext()->setContextProperty("symbols", symbols);
        page.load("IconSheet");
        page.shot("IconSheet");
    }
};

QTEST_MAIN(TstAppShell)
#include "tst_app_shell.moc"
