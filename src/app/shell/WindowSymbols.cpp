/*
 * Lists glyphs with their sizes and has SymbolImageProvider draw each one ahead of its first use.
 */
#include "WindowSymbols.h"

#include "SymbolIcons.h"
#include "SymbolImageProvider.h"

#include <QSize>

// The status strip's symbol and the Today page's checks have one glyph for each state.
const QList<WindowSymbols::Glyph> WindowSymbols::glyphs{
    {"testtube.2", 28},
    {"lock.shield", 28},
    {"checkmark.circle.fill", 28},
    {"circle", 28},
    {"internaldrive", 28},
    {"internaldrive", 24},
    {"record.circle", 24},
    {"calendar.badge.plus", 64},
    {"film", 34},
    {"checkmark.circle", 34},
    {"person.2", 34},
    {"calendar", 34},
    {"calendar", 30},
    {"video", 30},
    {"qrcode", 30},
    {"arrow.up.right", 30},
    {"arrow.down.to.line", 30},
    {"person.crop.circle", 30},
    {"arrow.triangle.2.circlepath", 30},
    {"hand.tap", 30},
    {"list.clipboard", 30},
    {"display.2", 30},
    {"doc.text", 30},
    {"chart.bar.xaxis", 30},
    {"checkmark.seal", 30},
    {"star", 30},
    {"rectangle.split.2x1", 30},
    {"film.stack", 30},
    {"person.3", 30},
    {"building.2", 30},
    {"square.grid.2x2", 30},
    {"rectangle.portrait.and.arrow.right", 30},
};

// The returned images are dropped, because glyph() keeps its own. It keeps them by file and exact
// size, so a side listed here helps only requests for that same side: "internaldrive" stands
// twice, for 28 and for 24.
void WindowSymbols::prepare() {
    for (const Glyph &glyph : glyphs)
        SymbolImageProvider::glyph(SymbolIcons::file(glyph.symbol), QSize(glyph.side, glyph.side));
}
