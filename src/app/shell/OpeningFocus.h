#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Where the keyboard starts in a sheet or dialog as it opens: in its first field, where one can be typed
// into; else on its primary button, which Return then presses; else on its first control. Fields and controls
// count as Tab would reach them: shown, enabled and taking Tab.
class OpeningFocus final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The item below `sheet` that takes the keyboard, `primary` being its primary button (null without one);
    // null when nothing there takes it. While a dialog is drawn over the sheet, that dialog, where the
    // keyboard goes back to its control.
    Q_INVOKABLE QQuickItem *item(QQuickItem *sheet, QQuickItem *primary) const;
};
