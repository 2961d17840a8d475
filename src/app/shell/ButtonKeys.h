#pragma once

#include <QObject>
#include <QPointer>

class QEvent;
class QKeyEvent;
class QQuickItem;

// Return and Enter press the button that has the keyboard, as the desktops' buttons take them; Qt Quick's
// buttons (6.4) take Space alone. One filter on the application covers every button of every window: the
// style's and the plain AbstractButtons of the pages (links, rows, stars, delegates). A button with the
// keyboard also keeps Return from the window's shortcuts, so that Return never does what another control
// says. Check boxes, switches and radio buttons are left as they are: Return goes past them to the sheet's
// primary button. Space stays the template's, after the window's shortcuts: the recording page's Space
// records whatever button has the keyboard. A button that gives Return a meaning of its own (a file dialog's
// entry opens what it names, where a click only picks it) says so with a property `handlesReturn` set true,
// and gets Return and Enter as they come, its own shortcut override included.
class ButtonKeys final : public QObject {
    Q_OBJECT

public:
    // Puts the filter on the running application; later calls do nothing.
    static void install();

    // Whether `event` is Return or Enter alone, which press a button.
    static bool pressesButton(const QKeyEvent &event);
    // Whether `item` is a button that Return presses: an enabled push button, link, delegate or menu entry
    // that has the keyboard and does not handle Return itself.
    static bool takesReturn(const QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ButtonKeys(QObject *parent);

    // The button Return pressed, until Return is let go.
    QPointer<QQuickItem> m_pressed;
};
