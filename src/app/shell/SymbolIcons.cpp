/*
 * Turns the symbol names used by the screens into glyph files and image addresses. The table is
 * the single source: file() builds a hash from it once and answers from that, and source() asks
 * file() whether a symbol exists before it writes an address. The address carries only the colour
 * and the symbol, not the file, so SymbolImageProvider calls file() again when the image is
 * requested.
 */
#include "SymbolIcons.h"

#include <QHash>

// Built at the first call and kept until the program ends, so the reference stays valid. Several
// symbols may share a glyph ("lock" and "lock.fill" both give "lock"), so a glyph does not lead
// back to one symbol. A symbol should stand here once: file() fills a hash from these pairs, where
// a later pair would replace an earlier one.
const QList<std::pair<QString, QString>> &SymbolIcons::table() {
    // Glyphs of one outline family (Lucide, in icons/ with its licence). Where the family has no filled form
    // the outline stands for both, but for the favourite's star, whose filled form says "chosen".
    static const QList<std::pair<QString, QString>> symbols = {
        {"arrow.clockwise", "rotate-cw"},
        {"arrow.counterclockwise", "rotate-ccw"},
        {"arrow.down.circle", "download"},
        {"arrow.down.to.line", "arrow-down-to-line"},
        {"arrow.triangle.2.circlepath", "refresh-cw"},
        {"arrow.up", "arrow-up"},
        {"arrow.up.right", "arrow-up-right"},
        {"backward.end", "skip-back"},
        {"building.2", "building-2"},
        {"building.2.crop.circle", "building"},
        {"calendar", "calendar"},
        {"calendar.badge.plus", "calendar-plus"},
        {"character.cursor.ibeam", "text-cursor-input"},
        {"chart.bar.xaxis", "chart-column"},
        {"checkmark", "check"},
        {"checkmark.circle", "circle-check"},
        {"checkmark.circle.fill", "circle-check"},
        {"checkmark.seal", "badge-check"},
        {"chevron.left", "chevron-left"},
        {"chevron.right", "chevron-right"},
        {"circle", "circle"},
        {"clock", "clock"},
        {"desktopcomputer", "computer"},
        {"display.2", "monitor"},
        {"doc", "file"},
        {"doc.richtext", "scroll-text"},
        {"doc.text", "file-text"},
        {"ellipsis", "ellipsis"},
        {"envelope", "mail"},
        {"exclamationmark.triangle", "triangle-alert"},
        {"externaldrive", "hard-drive"},
        {"externaldrive.badge.checkmark", "hard-drive"},
        {"film", "film"},
        {"film.stack", "clapperboard"},
        {"folder", "folder"},
        {"forward.end", "skip-forward"},
        {"gobackward.5", "rotate-ccw"},
        {"goforward.5", "rotate-cw"},
        {"hand.tap", "pointer"},
        {"house", "house"},
        {"internaldrive", "hard-drive"},
        {"list.clipboard", "clipboard-list"},
        {"lock", "lock"},
        {"lock.fill", "lock"},
        {"lock.shield", "shield-check"},
        {"macbook", "laptop"},
        {"mappin.and.ellipse", "map-pin"},
        {"minus.circle", "circle-minus"},
        {"movieclapper", "clapperboard"},
        {"paperplane", "send"},
        {"pause.fill", "pause"},
        {"person.2", "users"},
        {"person.2.fill", "users"},
        {"person.3", "users"},
        {"person.badge.clock", "user-round-clock"},
        {"person.badge.key", "user-key"},
        {"person.crop.circle", "circle-user"},
        {"person.crop.circle.badge.exclamationmark", "user-round-exclamation-point"},
        {"person.crop.rectangle", "square-user"},
        {"person.text.rectangle", "id-card"},
        {"photo", "image"},
        {"play.circle", "circle-play"},
        {"play.fill", "play"},
        {"play.rectangle", "square-play"},
        {"qrcode", "qr-code"},
        {"qrcode.viewfinder", "scan-qr-code"},
        {"record.circle", "circle-dot"},
        {"record.circle.fill", "circle-dot"},
        {"rectangle.portrait.and.arrow.right", "log-out"},
        {"rectangle.split.2x1", "columns-2"},
        {"repeat", "repeat"},
        {"speaker.slash", "volume-x"},
        {"speaker.wave.2", "volume-2"},
        {"square.grid.2x2", "layout-grid"},
        {"star", "star"},
        {"star.fill", "star-fill"},
        {"stop.fill", "square"},
        {"testtube.2", "test-tube-diagonal"},
        {"text.bubble", "message-square-text"},
        {"video", "video"},
        {"video.fill", "video"},
        {"viewfinder", "scan"},
        {"waveform", "audio-waveform"},
    };
    return symbols;
}

QString SymbolIcons::file(const QString &symbol) {
    // Filled by the first caller; the language makes other threads wait for that, which matters
    // because WindowSymbols::prepare() comes here from a worker thread while the window's own
    // thread may ask too.
    static const QHash<QString, QString> lookup = [] {
        QHash<QString, QString> files;
        // For example, "lock.shield" is stored with ":/icons/shield-check.svg".
        for (const auto &[symbol, glyph] : table())
            files.insert(symbol, folder + glyph + QStringLiteral(".svg"));
        return files;
    }();
    // An unknown symbol yields an empty string, which source() and the image provider both take as
    // "no glyph".
    return lookup.value(symbol);
}

QUrl SymbolIcons::source(const QString &symbol, const QColor &color) const {
    if (file(symbol).isEmpty())
        return {};
    // An invalid colour becomes 0, the same as transparent; the provider reads an alpha of 0 as
    // black.
    const QRgb tint = color.isValid() ? color.rgba() : 0;
    return QUrl(QStringLiteral("image://symbol/%1/%2").arg(tint, 8, 16, QLatin1Char('0')).arg(symbol));
}
