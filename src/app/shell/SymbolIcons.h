#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <utility>

// The screens name their icons by symbol ("qrcode", "lock.shield", …). This is the one table that turns a
// symbol into a glyph of the application's one outline icon set, bundled as SVG files in the resources, so
// that every icon has the same stroke and the meaning its screen gives it whatever the desktop's icon theme.
// An unknown symbol has no glyph and shows nothing.
//
// In QML: Button { icon.source: SymbolIcons.source("envelope") } (the control draws it in its text colour),
// or SymbolIcon { symbol: "lock.shield"; color: Brand.green } for an icon outside a control.
class SymbolIcons final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The resource folder of the glyphs: <folder><glyph>.svg.
    static inline const QString folder = QStringLiteral(":/icons/");

    using QObject::QObject;

    // Every symbol the screens use with the name of its glyph.
    static const QList<std::pair<QString, QString>> &table();
    // The resource path of a symbol's glyph; empty for a symbol not in the table.
    static QString file(const QString &symbol);

    // An address for the symbol image provider: the glyph drawn in `color` (black when the colour is
    // transparent, for a control that colours its icon itself); empty for an unknown symbol.
    Q_INVOKABLE QUrl source(const QString &symbol, const QColor &color = QColor(Qt::transparent)) const;
};
