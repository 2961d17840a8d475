#pragma once

#include <QImage>
#include <QRect>

// What the screen of the X server the test draws on shows, as the tests of the real program look at it.
namespace XScreen {

// What the screen shows now.
QImage shown();

// The part of `image` that windows cover: everything that is not the black root window.
QRect covered(const QImage &image);

// Whether two pictures of one window look alike: compared at an eighth of their size, so that the edges of
// text (which each renderer smooths in its own way) do not count, nearly every point must match.
bool alike(const QImage &one, const QImage &other);

// The right half of the sign-in screen, where every way in is; the artwork on the left moves.
QImage waysIn(const QImage &window);

} // namespace XScreen
