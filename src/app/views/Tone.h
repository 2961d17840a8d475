#pragma once

#include <QString>

// The colours the screens choose between, by name. The decisions are made in C++ and tested there; QML turns
// a name into the colour with `Brand.tone(name)`, so the colours themselves are defined once, in Brand.
namespace Tone {

inline const QString accent = QStringLiteral("accent");
inline const QString green = QStringLiteral("green");
// sRGB 0.25, 0.4, 0.65.
inline const QString blue = QStringLiteral("blue");
// sRGB 0.5, 0.35, 0.58.
inline const QString purple = QStringLiteral("purple");
// Problems to look at: sRGB 0.9, 0.5, 0.05.
inline const QString orange = QStringLiteral("orange");
// The secondary text colour of the desktop.
inline const QString secondary = QStringLiteral("secondary");

} // namespace Tone
