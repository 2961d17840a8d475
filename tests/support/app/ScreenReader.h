#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QQuickItem;

// What a screen reader and the keyboard find in a window. Qt's accessibility is switched on before the QML
// is made, as it is when a screen reader runs (where the platform has a screen reader's bridge), and a
// control's name is what the screen reader reads: its Accessible.name, or the text it shows.
//
//   ScreenReader::activate();                      // before the page is loaded
//   QmlPage page;
//   page.loadWindow("Main");
//   QCOMPARE(ScreenReader::unnamed(page.window()->contentItem()), QStringList());
//   QVERIFY(ScreenReader::tabChain(page.window()->contentItem()).contains(page.find("openRoom")));
namespace ScreenReader {

void activate();

// The name a screen reader reads for the item: its Accessible.name, or the text the control exposes.
QString name(QQuickItem *item);

// Every shown item below `root` that a person can use (it takes focus from Tab, is clicked, edits text,
// picks a value, or is announced as a control) yet has no name, each described by its type, its own
// objectName and the nearest named items around it.
QStringList unnamed(QQuickItem *root);

// The items Tab moves through from `start` (a window's content item: the window's first), in order, once
// round. Open popups take their part in it.
QList<QQuickItem *> tabChain(QQuickItem *start);

} // namespace ScreenReader
