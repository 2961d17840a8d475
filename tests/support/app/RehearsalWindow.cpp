/*
 * Drives the whole application window for tests: changes go straight into the store or in as key
 * presses, and the page is left to settle after each, so a test looks at the finished result. The
 * base class is handed a callback that starts the store on its harness, signed in or not. Items
 * are then looked up in the window's visual tree by object name.
 */
#include "RehearsalWindow.h"

#include "PictureCamera.h"
#include "WorkspaceFixture.h"
#include "store/Screen.h"

#include <QTest>

namespace {

DudidirStore &startStore(StoreHarness &harness, bool signedIn) {
    auto camera = std::make_shared<PictureCamera>();
    camera->missing = true;
    DudidirStore::Dependencies dependencies;
    dependencies.scannerCamera = camera;
    return signedIn ? harness.startSignedIn(WorkspaceFixture::workspace(), std::move(dependencies))
                    : harness.start(std::move(dependencies), false);
}

} // namespace

RehearsalWindow::RehearsalWindow(bool signedIn)
    : AppWindow(
          [signedIn](StoreHarness &harness) -> DudidirStore & { return startStore(harness, signedIn); }) {}

void RehearsalWindow::openRehearsal() {
    const Workspace rehearsal = Workspace::rehearsalDay();
    store.setProductionId(rehearsal.days.first().productionId);
    store.setDate(rehearsal.days.first().date);
    store.setWorkspace(rehearsal);
    // Read after the production, date and workspace are set, so that the person comes from the day
    // just opened; first() needs that day to have somebody.
    store.setSelectedPersonId(store.people().first().id);
    page.settle();
}

QString RehearsalWindow::showInterruptedDelivery() {
    // Changes a copy and hands it back whole. The pointer is followed unchecked, so a workspace
    // must be open already.
    Workspace interrupted = *store.workspace();
    const Person person = store.people().first();
    Operation feedback(interrupted.ownerId, store.productionId(), person.id, "feedback", person.id);
    feedback.state = Delivery::attention;
    feedback.writeStarted = true;
    interrupted.operations.append(feedback);
    store.setWorkspace(interrupted);
    store.setScreen(Screen::uploads);
    page.settle();
    return feedback.id;
}

QQuickItem *RehearsalWindow::find(const QString &name) const {
    QList<QQuickItem *> all{page.window()->contentItem()};
    // Breadth first, so the match nearest the root wins. The list grows while it is walked, hence
    // the index: appending may move its storage. Children of a hidden match are still searched.
    for (qsizetype at = 0; at < all.size(); ++at) {
        QQuickItem *item = all[at];
        const bool named =
            name.endsWith('*') ? item->objectName().startsWith(name.chopped(1)) : item->objectName() == name;
        if (named && item->isVisible())
            return item;
        all += item->childItems();
    }
    return nullptr;
}

void RehearsalWindow::escape() {
    QTest::keyClick(page.window(), Qt::Key_Escape);
    page.settle();
}

void RehearsalWindow::type(const QString &text) {
    for (const QChar character : text)
        QTest::keyClick(page.window(), character.toLatin1());
    page.settle();
}
