#pragma once

#include <QColor>
#include <QList>
#include <QPalette>

// The desktops' palettes the application is drawn on, built here rather than taken from the session the tests
// run in: the light one of Qt's own platforms, GNOME's Adwaita-dark (as Qt's GTK theme gives it) and KDE's
// Breeze Dark (as Qt's KDE theme reads it from kdeglobals).
struct DesktopPalette {
    const char *name;
    QColor window;
    QColor base;
    QColor text;
    // The buttons' colour, which Qt's Basic style draws some parts with.
    QColor button;
    bool dark;

    // Every role of the palette from the colours above, nothing left to the running desktop.
    QPalette palette() const;

    static const QList<DesktopPalette> &all();

    // A test's rows, one a desktop, in the column "desktop" (an index into all()).
    static void addRows();
    // Makes the palette at `desktop` the application's, for the window made next; that palette.
    static const DesktopPalette &use(int desktop);
    // The same for the running row's "desktop".
    static const DesktopPalette &useRow();
};
