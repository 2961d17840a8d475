#pragma once

#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// The harness of every page test. It loads a type of the Voridez QML module offscreen, with the
// application's look (style, fonts, icon theme, image providers), fails the running test function on any
// QML warning, and saves what the window shows as screenshots/<Name>.png at the top of the build folder, for
// a person to look at (screenshots/dark/<Name>.png on a dark desktop).
//
//   void TstAppToday::page() {
//       QmlPage page;                                 // a QGuiApplication must exist (QTEST_MAIN makes one)
//       QQuickItem *today = page.load("TodayView");   // any type of the module, filling a 1440×940 window
//       QVERIFY(today);
//       QVERIFY(page.click(page.find("openRoom")));   // items are found by objectName
//       QCOMPARE(page.find("title")->property("text").toString(), "Today");
//       page.shot("Today");                           // <build>/screenshots/Today.png
//   }
//
// A warning from QML (a binding error, a missing property, a failed image, console.warn, a binding loop)
// at any time while the page lives fails the test function: it is reported by the next load(), settle()
// or shot(), or when the page goes away. The whole window (Main.qml) is loaded with loadWindow("Main").
// Pages read the shared DudidirStore singleton as the application does; give the store its state before
// loading.
class QmlPage {
public:
    explicit QmlPage(QSize size = QSize(1440, 940));
    // Pages are drawn by Qt Quick's software renderer; called before the first page, on a display server with
    // OpenGL (Xvfb), they are drawn by the scene graph's OpenGL renderer instead, as the program draws there.
    static void drawWithOpenGL();
    ~QmlPage();
    QmlPage(const QmlPage &) = delete;
    QmlPage &operator=(const QmlPage &) = delete;

    QQmlEngine &engine() { return *m_engine; }

    // Creates the module's type `type` with the initial `properties` in a window of the page's size, the item
    // filling the window, and shows it. Null (and a failed test) when it does not load.
    QQuickItem *load(const QString &type, const QVariantMap &properties = {});
    // The same for an item written out in QML `source` (which imports what it uses), named `name`.
    QQuickItem *loadQml(const QString &name, const QByteArray &source, const QVariantMap &properties = {});
    // Creates the module's type `type`, which is itself a window (as Main is), and shows it.
    QQuickWindow *loadWindow(const QString &type);

    QQuickWindow *window() const { return m_window; }
    QQuickItem *root() const { return m_root; }

    // The first item below the window's content whose objectName is `name`; null when there is none (a test
    // that uses the item at once takes it through FOUND, which stops the test there without one).
    QQuickItem *find(const QString &name) const;
    // The objectNames (or titles, when unnamed) of the buttons shown filled with the accent colour: the
    // style's primary buttons that are visible and enabled. A view shows one at most.
    QStringList filledButtons() const;
    // The text the item named `name` shows; "<missing>" when there is no such item, so that a comparison
    // fails saying so.
    QString text(const QString &name) const { return text(find(name)); }
    // The text `item` shows; "<missing>" when there is no item.
    static QString text(const QQuickItem *item);
    // Clicks the middle of a visible, enabled item; false (and nothing clicked) otherwise.
    bool click(QQuickItem *item);
    // Makes the window the active one, which has the keyboard: keys and Tab reach its items only then.
    // Loading does it; a test calls it again when another window took the keyboard away. False (and the test
    // failed, saying the window is not active) when the platform does not let it.
    bool activate();
    // Lets pending events, bindings and a frame run; false (and the test failed) when a QML warning came
    // meanwhile or the window drew no frame.
    bool settle();
    // Renders the window, saves it as screenshots/<name>.png and returns the picture.
    QImage shot(const QString &name);

    // How many PDF pages below `item` have been drawn (PDF pages are drawn on a thread of their own).
    static int pdfPagesDrawn(const QQuickItem *item);

    // The QML warnings seen so far.
    QStringList warnings() const;
    // Where shot() writes.
    static QString screenshotFolder();

private:
    bool reportWarnings();
    void show(QQuickWindow *window);

    static bool openGL;

    QSize m_size;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_root;
    bool m_ownsRoot = false;
    qsizetype m_reported = 0;
};
