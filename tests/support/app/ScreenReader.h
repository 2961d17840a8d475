#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAccessibleEvent;
class QQuickItem;
class QQuickWindow;

// What a screen reader and the keyboard find in a window. Qt's accessibility is switched on before the QML
// is made, as a screen reader's bridge switches it on when a screen reader runs, and a control's name is what
// the screen reader reads: its Accessible.name, or the text it shows.
//
//   ScreenReader::activate();                      // before the page is loaded
//   QmlPage page;
//   page.loadWindow("Main");
//   QCOMPARE(ScreenReader::unnamed(page.window()->contentItem()), QStringList());
//   QVERIFY(ScreenReader::tabChain(page.window()->contentItem()).contains(page.find("openRoom")));
//   QCOMPARE(ScreenReader::unheardTexts(page.window()), QStringList());
namespace ScreenReader {

// Switches accessibility on as a screen reader's bridge does: items then add themselves to the accessible
// tree and post the events a bridge passes on.
void activate();

// The name a screen reader reads for the item: its Accessible.name, or the text the control exposes (for a
// password field, whose name Qt withholds, its Accessible.description).
QString name(QQuickItem *item);

// Every shown item below `root` that a person can use (it takes focus from Tab, is clicked, edits text,
// picks a value, or is announced as a control) yet has no name, each described by its type, its own
// objectName and the nearest named items around it.
QStringList unnamed(QQuickItem *root);

// Every text shown in the window (a Text, TextEdit or TextInput that is visible, not transparent, not empty
// and at least partly inside the window and the views that clip it) that no node of the window's accessible
// tree holds in its name, value, description or text, each with where it stands. A node holds a shown text
// when its own item or one around it reads the text within what it says (a button named "Record a take for
// Anna" holds its face "Record"), or when any node of the tree reads exactly that text. Texts below an item
// explicitly left out of the tree (Accessible.ignored) are decoration and are not asked for.
QStringList unheardTexts(QQuickWindow *window);

// Every shown, enabled control below `root` that a screen reader presses or flips (a button, a link, a row,
// a menu entry; a switch or a check box) yet whose accessible node does not offer the Press action (Toggle,
// for a switch or a check box), each described as unnamed() describes it.
QStringList withoutActions(QQuickItem *root);

// Does the accessible `action` on `item`'s node, as a screen reader's bridge does; false when the node
// offers none such.
bool act(QQuickItem *item, const QString &action);
// The same with the Press action.
bool press(QQuickItem *item);

// The accessibility events posted while it lives, as a screen reader's bridge receives them.
class Events {
public:
    Events();
    ~Events();
    Events(const Events &) = delete;
    Events &operator=(const Events &) = delete;

    // Whether a node that tells its appearance to a screen reader (a notification or an alert) was shown
    // reading `text`: the texts such nodes read when they were shown.
    QStringList announced() const;
};

// The items Tab moves through from `start` (a window's content item: the window's first), in order, once
// round. Open popups take their part in it.
QList<QQuickItem *> tabChain(QQuickItem *start);

} // namespace ScreenReader
