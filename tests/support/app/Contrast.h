#pragma once

#include <QColor>

// WCAG 2's contrast between colours, as the contrast tests measure what the application draws.
namespace Contrast {

// `top` (which may be translucent) drawn over the opaque `below`, as the scene graph blends it.
QColor over(const QColor &top, const QColor &below);

// The relative luminance of an sRGB colour.
double luminance(const QColor &colour);

// The contrast ratio of two opaque colours, from 1 to 21.
double ratio(const QColor &a, const QColor &b);

} // namespace Contrast
