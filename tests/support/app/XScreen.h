#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// What the screen of the X server the test draws on shows, as the tests of the real program look at it.
namespace XScreen {

// What the screen shows now.
QImage shown();

// What the screen of another X server shows now, read from the file it keeps its screen in (an X window dump
// of 24-bit colour, as Xvfb -fbdir writes); null when the file cannot be read as one.
QImage framebuffer(const QString &path);

// The part of `image` that windows cover: everything that is not the black root window.
QRect covered(const QImage &image);

// Whether two pictures of one window look alike: compared at an eighth of their size, so that the edges of
// text (which each renderer smooths in its own way) do not count, nearly every point must match.
bool alike(const QImage &one, const QImage &other);

// The right half of the sign-in screen, where every way in is; the artwork on the left moves.
QImage waysIn(const QImage &window);

} // namespace XScreen
