#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Looks for a QR code in camera frames, at most one frame every 0.4 seconds, and lets each new code through
// once: a code held in front of the camera is delivered a single time, and again only after another code was
// delivered in between. It belongs to the scanner's queue and is never touched from another thread.
class QRFrames {
public:
    // Seconds between two examined frames.
    static constexpr double interval = 0.4;
    // Longest code passed on, in user-perceived characters.
    static constexpr qsizetype longestCode = 512;

    // The code to deliver for a frame that arrived at `now` (seconds on a clock that never goes back), or
    // none when the frame is dropped: it came less than `interval` after the last examined frame, has no
    // picture, shows no QR code or one without text, or its code is too long or the one delivered last.
    std::optional<QString> examine(double now, const QImage &frame);

    // The text of the first QR code in a picture, or none.
    static std::optional<QString> detect(const QImage &frame);

private:
    std::optional<double> m_lastScan;
    QString m_lastCode;
};
