/*
 * Lays out a short sample text in each listed weight and size and throws the layout away, since
 * only the loading of the fonts is wanted.
 */
#include "WindowFonts.h"

#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>

const QList<WindowFonts::Face> WindowFonts::faces{
    {QFont::Normal, 10},   {QFont::Normal, 12},   {QFont::Normal, 13},   {QFont::Medium, 10},
    {QFont::Medium, 13},   {QFont::DemiBold, 10}, {QFont::DemiBold, 11}, {QFont::DemiBold, 12},
    {QFont::DemiBold, 13}, {QFont::DemiBold, 14}, {QFont::DemiBold, 15}, {QFont::DemiBold, 17},
    {QFont::DemiBold, 20}, {QFont::DemiBold, 30}, {QFont::DemiBold, 36}, {QFont::Bold, 10},
};

void WindowFonts::prepare() {
    for (const Face &face : faces) {
        // Starts from the application's font at each turn, so the faces differ in weight and pixel
        // size alone.
        QFont font = QGuiApplication::font();
        font.setWeight(QFont::Weight(face.weight));
        font.setPixelSize(face.pixelSize);
        QTextLayout line(QStringLiteral("Today 0123456789"), font);
        line.beginLayout();
        line.createLine();
        line.endLayout();
    }
}
