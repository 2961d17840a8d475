#pragma once

#include <QObject>

class QEvent;
class QQuickItem;

// Keeps the control that has the keyboard in sight. When focus moves by the keyboard (or by the program) to a
// control that lies outside what its scrolled view shows, the view scrolls just far enough to show it with a
// margin, as the desktops' scrolled windows do; a control already in sight leaves the view where it is. A
// click never scrolls: what is clicked is in sight. One filter on the application covers every window.
class FocusInSight final : public QObject {
    Q_OBJECT

public:
    // The room kept between a control brought into sight and the view's edge.
    static constexpr double margin = 12;

    // Puts the filter on the running application; later calls do nothing.
    static void install();

    // How far a view `viewSize` long must scroll along one axis so that the span [start, end), in the view's
    // own coordinates, is in sight with `margin` around it where there is room for it; a span longer than the
    // view stays where it is while part of it is in sight, else its start is brought in.
    static double scrollFor(double start, double end, double viewSize, double margin);

    // Scrolls every view around `item`, the innermost first, so that `item` is in sight.
    static void bringIntoSight(QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusInSight(QObject *parent);
};
