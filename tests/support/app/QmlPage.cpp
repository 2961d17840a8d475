/*
 * Loads QML into a real window, drives it with clicks and frames, and turns the warnings QML gives
 * meanwhile into test failures. Warnings come in two ways, through Qt's message handler and
 * through the engine's signal, and both end in one list shared by the pages alive. Each page
 * remembers how much of that list it has reported, and settle() reports the rest. The loaders put
 * the content in a window, show it and settle it, after which the lookups, clicks and pictures
 * work on that window.
 */
#include "QmlPage.h"

#include "BrandTokens.h"
#include "shell/DudidirApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>
#include <QSignalSpy>
#include <QTest>

namespace {

// Warnings arrive through Qt's one message handler, from any thread (images may load on their own).
QMutex warningsLock;
// Guarded by warningsLock, and emptied only when no page is alive, so a page's count of reported
// entries never runs past its end.
QStringList seenWarnings;
// The handler that was in place before the first page; the last page puts it back.
QtMessageHandler previousHandler = nullptr;
int pagesAlive = 0;

// The category decides first; the text is searched too, because a message about a QML file can be
// logged under another category.
bool fromQml(const QMessageLogContext &context, const QString &message) {
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    return category == "qml" || category == "js" || category.startsWith("qt.qml") ||
           category.startsWith("qt.quick") || message.contains(QLatin1String(".qml:")) ||
           message.contains(QLatin1String("qrc:/"));
}

void recordWarning(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // Debug and info messages are not recorded, so console.log does not fail a test while
    // console.warn does.
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml(context, message)) {
        QMutexLocker lock(&warningsLock);
        seenWarnings.append(message);
    }
    // The message still goes on to the earlier handler, after the lock above has been released.
    if (previousHandler)
        previousHandler(type, context, message);
}

// The engine's own warnings (binding errors, failed images, binding loops) come here instead of the log.
void collect(const QList<QQmlError> &errors) {
    QMutexLocker lock(&warningsLock);
    for (const QQmlError &error : errors)
        seenWarnings.append(error.toString());
}

// Searches depth first, the item itself before its children, so with duplicate names the first in
// childItems() order wins.
QQuickItem *findBelow(QQuickItem *item, const QString &name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findBelow(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

bool QmlPage::openGL = false;

void QmlPage::drawWithOpenGL() {
    openGL = true;
}

QmlPage::QmlPage(QSize size)
    : m_size(size) {
    // Runs once per process, with the first page: the graphics API has to be chosen before a
    // window sets up its scene graph, so a later drawWithOpenGL() changes nothing.
    static const bool lookConfigured = [] {
        // There is no GPU to count on; the software renderer draws the same scene everywhere, unless the test
        // draws with OpenGL on a display server of its own, as the program there does.
        if (!openGL)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        DudidirApp::configureLook();
        DudidirApp::addDisplayFonts();
        return true;
    }();
    Q_UNUSED(lookConfigured);
    // Only the step from 0 to 1 installs the handler; a second page alive at the same time shares
    // it and the list.
    if (pagesAlive++ == 0) {
        QMutexLocker lock(&warningsLock);
        seenWarnings.clear();
        previousHandler = qInstallMessageHandler(recordWarning);
    }
    m_engine = std::make_unique<QQmlEngine>();
    DudidirApp::prepareEngine(*m_engine);
    // Otherwise the engine would also log each warning, and the message handler would record it a
    // second time.
    m_engine->setOutputWarningsToStandardError(false);
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), &collect);
}

// The order matters: the items go before the engine that made them, and warnings given while they
// are torn down are reported before the list can be emptied.
QmlPage::~QmlPage() {
    if (m_window)
        m_window->hide();
    // A root from loadWindow() is the window's own content item and goes with the window; deleting
    // it here as well would destroy it twice.
    if (m_ownsRoot)
        delete m_root.data();
    delete m_window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reportWarnings();
    m_engine.reset();
    if (--pagesAlive == 0) {
        qInstallMessageHandler(previousHandler);
        previousHandler = nullptr;
        QMutexLocker lock(&warningsLock);
        seenWarnings.clear();
    }
}

QString QmlPage::screenshotFolder() {
    // The pictures of a dark desktop's run go beside the light ones, under the same names.
    const bool dark =
        BrandTokens::appearanceOf(QGuiApplication::palette().color(QPalette::Window)) == BrandTokens::Dark;
    return QStringLiteral(VORIDEZ_SCREENSHOT_DIR) + (dark ? QStringLiteral("/dark") : QString());
}

QStringList QmlPage::warnings() const {
    QMutexLocker lock(&warningsLock);
    return seenWarnings;
}

// With three warnings seen and one reported, mid(1) gives the two new ones and m_reported becomes
// 3, so this page reports each entry once.
bool QmlPage::reportWarnings() {
    const QStringList all = warnings();
    if (all.size() == m_reported)
        return true;
    const QStringList fresh = all.mid(m_reported);
    m_reported = all.size();
    // qFail marks the test function as failed but does not leave it, so the callers go on and must
    // cope.
    QTest::qFail(qPrintable(QStringLiteral("QML warned:\n  ") + fresh.join(QStringLiteral("\n  "))), __FILE__,
                 __LINE__);
    return false;
}

void QmlPage::show(QQuickWindow *window) {
    window->resize(m_size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        QTest::qFail("The page's window was never shown.", __FILE__, __LINE__);
        return;
    }
    activate();
}

bool QmlPage::activate() {
    if (!m_window) {
        QTest::qFail("Nothing is loaded to make active.", __FILE__, __LINE__);
        return false;
    }
    // Offscreen a window is active once shown. On an X server it is not until it asks: with a window manager
    // Qt asks the manager, without one it takes the input focus itself, which it can only once the window is
    // mapped (exposed, as above).
    m_window->requestActivate();
    if (QTest::qWaitForWindowActive(m_window, 10'000))
        return true;
    QTest::qFail("The window is not active: the platform did not give it the keyboard within 10 s, so no key "
                 "would reach its items.",
                 __FILE__, __LINE__);
    return false;
}

QQuickItem *QmlPage::load(const QString &type, const QVariantMap &properties) {
    return loadQml(type, QStringLiteral("import Voridez\n%1 {}\n").arg(type).toUtf8(), properties);
}

QQuickItem *QmlPage::loadQml(const QString &name, const QByteArray &source, const QVariantMap &properties) {
    QQmlComponent component(m_engine.get());
    // The made-up address gives errors a place to name: "TodayView" becomes
    // qrc:/page-test/TodayViewPage.qml, which fromQml() also recognises.
    component.setData(source, QUrl(QStringLiteral("qrc:/page-test/%1Page.qml").arg(name)));
    // Initial properties are set before creation completes, so required properties are met and
    // onCompleted sees them.
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // Something was created but is not an item; deleting null is harmless when nothing was. An
        // earlier page stays loaded either way.
        delete object;
        QTest::qFail(
            qPrintable(QStringLiteral("%1 did not load as an item: %2").arg(name, component.errorString())),
            __FILE__, __LINE__);
        return nullptr;
    }
    if (!m_window) {
        m_window = new QQuickWindow;
        m_window->setTitle(name);
        // Under the page, the desktop's window colour, as in the application's window (light or dark).
        m_window->setColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
    }
    // The window is kept from one load to the next and only its content is replaced.
    if (m_ownsRoot)
        delete m_root.data();
    m_root = item;
    m_ownsRoot = true;
    // This sets the visual parent only, not the QObject owner, which is why m_ownsRoot makes the
    // page delete the item.
    item->setParentItem(m_window->contentItem());
    item->setSize(m_size);
    // The item is the connection's context, so the link ends with the item even though the window
    // may outlive it.
    QObject::connect(m_window, &QWindow::widthChanged, item, [item](int width) { item->setWidth(width); });
    QObject::connect(m_window, &QWindow::heightChanged, item,
                     [item](int height) { item->setHeight(height); });
    show(m_window);
    settle();
    return item;
}

QQuickWindow *QmlPage::loadWindow(const QString &type) {
    QQmlComponent component(m_engine.get());
    component.setData(QStringLiteral("import Voridez\n%1 {}\n").arg(type).toUtf8(),
                      QUrl(QStringLiteral("qrc:/page-test/%1Window.qml").arg(type)));
    QObject *object = component.create();
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        delete object;
        QTest::qFail(
            qPrintable(QStringLiteral("%1 did not load as a window: %2").arg(type, component.errorString())),
            __FILE__, __LINE__);
        return nullptr;
    }
    // An owned item is not deleted along with the window it was shown in, so it goes first.
    if (m_ownsRoot)
        delete m_root.data();
    delete m_window.data();
    m_window = window;
    m_root = window->contentItem();
    m_ownsRoot = false;
    show(window);
    settle();
    return window;
}

QQuickItem *QmlPage::find(const QString &name) const {
    return m_window ? findBelow(m_window->contentItem(), name) : nullptr;
}

QStringList QmlPage::filledButtons() const {
    QStringList filled;
    if (!m_window)
        return filled;
    QList<QQuickItem *> pending{m_window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        // isVisible() is the item's effective visibility: false below a hidden parent too.
        if (!item->isVisible())
            continue;
        // An item without this property gives an invalid variant, which reads as false.
        if (item->property("filled").toBool())
            filled.append(item->objectName().isEmpty() ? text(item) : item->objectName());
        pending.append(item->childItems());
    }
    // Items are taken from the end of the pending list, so sorting gives tests an order that does
    // not depend on the walk.
    filled.sort();
    return filled;
}

QString QmlPage::text(const QQuickItem *item) {
    // An item that exists but has no text property gives an empty string, not "<missing>".
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

bool QmlPage::click(QQuickItem *item) {
    if (!item || !m_window || !item->isVisible() || !item->isEnabled())
        return false;
    // Taken in scene coordinates: an unscaled 100 by 40 item at (20, 10) is clicked at (70, 30).
    // Whatever lies on top at that point receives the click.
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    settle();
    return true;
}

bool QmlPage::settle() {
    QCoreApplication::processEvents();
    // processEvents() can leave deleteLater() requests waiting, so they are carried out explicitly
    // before the frame is drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window that is not exposed swaps no frames, and waiting for one would only run into the
    // timeout.
    if (m_window && m_window->isExposed()) {
        // One frame, so that what bindings changed is laid out and drawn.
        QSignalSpy drawn(m_window.data(), &QQuickWindow::frameSwapped);
        // Asked for after the spy is connected, so the frame cannot be missed, and needed because
        // an unchanged scene might draw none.
        m_window->update();
        if (!drawn.wait(30'000)) {
            // Reported here too, so that warnings are not lost behind the missing frame.
            reportWarnings();
            QTest::qFail("The window drew no frame within 30 s.", __FILE__, __LINE__);
            return false;
        }
    }
    return reportWarnings();
}

int QmlPage::pdfPagesDrawn(const QQuickItem *item) {
    // The comparison counts as 0 or 1, and the item itself is included along with everything below
    // it.
    int drawn = item->objectName() == QLatin1String("pdfPage") && item->property("status").toInt() == 1;
    const QList<QQuickItem *> children = item->childItems();
    for (const QQuickItem *child : children)
        drawn += pdfPagesDrawn(child);
    return drawn;
}

QImage QmlPage::shot(const QString &name) {
    // Brings the scene up to date first; the picture is taken even if this fails, so there is
    // still something to look at.
    settle();
    if (!m_window) {
        QTest::qFail("Nothing is loaded to take a picture of.", __FILE__, __LINE__);
        return {};
    }
    const QImage image = m_window->grabWindow();
    QDir().mkpath(screenshotFolder());
    const QString path = screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (image.isNull() || !image.save(path, "PNG"))
        QTest::qFail(qPrintable(QStringLiteral("Could not save %1").arg(path)), __FILE__, __LINE__);
    // Returned even when saving failed, so it can be null if the grab gave nothing.
    return image;
}
