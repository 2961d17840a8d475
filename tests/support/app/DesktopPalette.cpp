/*
 * Holds a fixed table of desktop colours and turns an entry into the application's palette. A data
 * function calls addRows(), which stores each entry's index; the test function then calls
 * useRow(), which fetches that index and hands it to use(). The palette set is application-wide
 * and stays until another is set.
 */
#include "DesktopPalette.h"

#include <QGuiApplication>
#include <QTest>

QPalette DesktopPalette::palette() const {
    // Qt derives the shades (light, mid, dark, shadow) from the button's colour.
    QPalette palette(button, window);
    // These calls come after the constructor because they replace the colours it worked out for
    // the same roles.
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::ToolTipBase})
        palette.setColor(role, base);
    palette.setColor(QPalette::AlternateBase, window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, text);
    return palette;
}

const QList<DesktopPalette> &DesktopPalette::all() {
    // Built on the first call and kept until the process ends, so the references that use() and
    // useRow() return stay valid.
    static const QList<DesktopPalette> palettes{
        {"light", QColor(0xEF, 0xEF, 0xEF), QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00),
         QColor(0xEF, 0xEF, 0xEF), false},
        {"GNOME Adwaita-dark", QColor(0x32, 0x32, 0x32), QColor(0x24, 0x24, 0x24), QColor(0xF0, 0xF0, 0xF0),
         QColor(0x32, 0x32, 0x32), true},
        {"KDE Breeze Dark", QColor(0x20, 0x23, 0x26), QColor(0x14, 0x16, 0x18), QColor(0xFC, 0xFC, 0xFC),
         QColor(0x29, 0x2C, 0x30), true},
    };
    return palettes;
}

void DesktopPalette::addRows() {
    QTest::addColumn<int>("desktop");
    for (qsizetype at = 0; at < all().size(); ++at)
        QTest::addRow("%s", all()[at].name) << int(at);
}

const DesktopPalette &DesktopPalette::use(int desktop) {
    QGuiApplication::setPalette(all()[desktop].palette());
    return all()[desktop];
}

const DesktopPalette &DesktopPalette::useRow() {
    // Needs the column that addRows() made, with the same name and type.
    QFETCH(int, desktop);
    return use(desktop);
}
