#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <utility>

// The screens name their icons by symbol ("qrcode", "lock.shield", …). This is the one table that turns a
// symbol into a freedesktop icon name, so icons come from the desktop's own icon theme, with Breeze behind it
// for names the desktop's theme lacks. An unknown symbol has no icon name and shows nothing.
//
// In QML: Button { icon.name: SymbolIcons.name("envelope") }, or Image { source: SymbolIcons.source(
// "lock.shield", Brand.green) } for an icon outside a control, drawn in one colour.
class SymbolIcons final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The theme behind the desktop's own.
    static inline const QString fallbackTheme = QStringLiteral("breeze");

    using QObject::QObject;

    // Every symbol the screens use with its icon name.
    static const QList<std::pair<QString, QString>> &table();
    // The icon name of a symbol; empty for a symbol not in the table.
    static QString themeName(const QString &symbol);
    // Puts Breeze behind the desktop's icon theme, and in front where the platform names no theme of its own.
    static void useDesktopTheme();

    Q_INVOKABLE QString name(const QString &symbol) const;
    // An address for the symbol image provider: the icon recoloured to `color` (kept as drawn when the colour
    // is transparent); empty for an unknown symbol.
    Q_INVOKABLE QUrl source(const QString &symbol, const QColor &color = QColor(Qt::transparent)) const;
};
