#pragma once

#include <QImage>
#include <QString>

// A check-in code's QR image as a camera sees it held up on a sheet of paper: dark modules on a white page
// with margins. Show it to the scanner through a PictureCamera.
QImage shownCode(const QString &code);
