#include "SymbolIcons.h"

#include <QHash>
#include <QIcon>
#include <QStandardPaths>

const QList<std::pair<QString, QString>> &SymbolIcons::table() {
    // Monochrome action and status icons where the theme has them, so that a colour can be laid over them.
    static const QList<std::pair<QString, QString>> symbols = {
        {"arrow.clockwise", "view-refresh-symbolic"},
        {"arrow.counterclockwise", "edit-undo-symbolic"},
        {"arrow.down.to.line", "go-bottom-symbolic"},
        {"arrow.triangle.2.circlepath", "emblem-synchronizing-symbolic"},
        {"arrow.up.right", "go-jump-symbolic"},
        {"backward.end", "media-skip-backward-symbolic"},
        {"building.2", "go-home-symbolic"},
        {"building.2.crop.circle", "go-home-symbolic"},
        {"calendar", "view-calendar"},
        {"calendar.badge.plus", "appointment-new-symbolic"},
        {"chart.bar.xaxis", "office-chart-bar"},
        {"checkmark", "object-select-symbolic"},
        {"checkmark.circle", "emblem-ok-symbolic"},
        {"checkmark.circle.fill", "emblem-ok-symbolic"},
        {"checkmark.seal", "view-certificate"},
        {"chevron.left", "go-previous-symbolic"},
        {"chevron.right", "go-next-symbolic"},
        {"circle", "draw-circle"},
        {"clock", "clock"},
        {"display.2", "view-presentation-symbolic"},
        {"doc.richtext", "document-preview"},
        {"doc.text", "emblem-documents-symbolic"},
        {"ellipsis", "view-more-horizontal-symbolic"},
        {"envelope", "mail-unread-symbolic"},
        {"exclamationmark.triangle", "dialog-warning-symbolic"},
        {"externaldrive.badge.checkmark", "drive-harddisk-symbolic"},
        {"film", "emblem-videos-symbolic"},
        {"film.stack", "folder-videos-symbolic"},
        {"forward.end", "media-skip-forward-symbolic"},
        {"gobackward.5", "media-seek-backward-symbolic"},
        {"goforward.5", "media-seek-forward-symbolic"},
        {"hand.tap", "tool-pointer"},
        {"hand.wave", "hand"},
        {"internaldrive", "drive-harddisk-symbolic"},
        {"list.clipboard", "view-tasks-all-symbolic"},
        {"lock", "changes-prevent-symbolic"},
        {"lock.fill", "system-lock-screen-symbolic"},
        {"lock.shield", "security-high-symbolic"},
        {"macbook", "computer-symbolic"},
        {"mappin.and.ellipse", "mark-location-symbolic"},
        {"minus.circle", "list-remove-symbolic"},
        {"movieclapper", "camera-video-symbolic"},
        {"paperplane", "mail-send-symbolic"},
        {"pause.fill", "media-playback-pause-symbolic"},
        {"person.2", "group"},
        {"person.2.fill", "group"},
        {"person.3", "group"},
        {"person.badge.clock", "user-away-symbolic"},
        {"person.badge.key", "channel-secure-symbolic"},
        {"person.crop.circle", "user-identity"},
        {"person.crop.circle.badge.exclamationmark", "user-busy-symbolic"},
        {"person.crop.rectangle", "im-user"},
        {"person.text.rectangle", "user-properties"},
        {"play.circle", "media-playback-start-symbolic"},
        {"play.fill", "media-playback-start-symbolic"},
        {"play.rectangle", "system-run-symbolic"},
        {"qrcode", "view-barcode-qr"},
        {"qrcode.viewfinder", "view-barcode-qr"},
        {"record.circle", "media-record-symbolic"},
        {"record.circle.fill", "media-record-symbolic"},
        {"rectangle.portrait.and.arrow.right", "system-log-out"},
        {"rectangle.split.2x1", "view-dual-symbolic"},
        {"repeat", "media-playlist-repeat-symbolic"},
        {"speaker.slash", "audio-volume-muted-symbolic"},
        {"speaker.wave.2", "audio-volume-high-symbolic"},
        {"square.grid.2x2", "view-grid-symbolic"},
        {"star", "non-starred-symbolic"},
        {"star.fill", "starred-symbolic"},
        {"stop.fill", "media-playback-stop-symbolic"},
        {"testtube.2", "special-effects-symbolic"},
        {"text.bubble", "comment-symbolic"},
        {"video", "camera-video-symbolic"},
        {"video.fill", "camera-video-symbolic"},
        {"viewfinder", "camera-photo-symbolic"},
        {"waveform", "view-media-visualization"},
    };
    return symbols;
}

QString SymbolIcons::themeName(const QString &symbol) {
    static const QHash<QString, QString> lookup = [] {
        QHash<QString, QString> names;
        for (const auto &[symbol, name] : table())
            names.insert(symbol, name);
        return names;
    }();
    return lookup.value(symbol);
}

void SymbolIcons::useDesktopTheme() {
    // Some platforms (offscreen among them) search no icon folders of their own; the freedesktop places are
    // the data folders' "icons".
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &folder : dataFolders) {
        const QString icons = folder + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(fallbackTheme);
    // Without a desktop theme (a bare window manager, the offscreen platform) Qt looks only in hicolor, which
    // holds application icons and no actions.
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == QLatin1String("hicolor"))
        QIcon::setThemeName(fallbackTheme);
}

QString SymbolIcons::name(const QString &symbol) const {
    return themeName(symbol);
}

QUrl SymbolIcons::source(const QString &symbol, const QColor &color) const {
    const QString icon = themeName(symbol);
    if (icon.isEmpty())
        return {};
    const QRgb tint = color.isValid() ? color.rgba() : 0;
    return QUrl(QStringLiteral("image://symbol/%1/%2").arg(tint, 8, 16, QLatin1Char('0')).arg(icon));
}
