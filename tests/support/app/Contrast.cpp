/*
 * Blends colours and computes their contrast; ratio() compares the luminance() of each, and a
 * translucent colour has to go through over() first, since luminance() ignores alpha.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

QColor Contrast::over(const QColor &top, const QColor &below) {
    const double a = top.alphaF();
    // Black at alpha 0.5 over white gives 0.5 in each channel, and the result is opaque.
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

double Contrast::luminance(const QColor &colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double Contrast::ratio(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter: black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
