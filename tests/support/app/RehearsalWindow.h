#pragma once

#include "AppWindow.h"

#include <QQuickItem>
#include <QString>

// The whole window offscreen, signed out or signed in on the fixture's workspace, where the rehearsal
// workspace can be opened. No camera reads codes here: the scan sheet says so.
struct RehearsalWindow : AppWindow {
    explicit RehearsalWindow(bool signedIn = false);

    // Opens the fictional day of the rehearsal with its first person chosen.
    void openRehearsal();

    // Adds an evaluation whose sending was cut off for the first person and shows the sync page, where it
    // waits to be resolved; its operation's id.
    QString showInterruptedDelivery();

    // Escape, and what it leaves drawn.
    void escape();
    // Types `text` (plain ASCII) where the keyboard is.
    void type(const QString &text);

    // The first shown item whose objectName is `name`, or starts with it when it ends in "*".
    QQuickItem *find(const QString &name) const;
};
