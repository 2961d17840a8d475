#pragma once

#include "platform/ScannerCamera.h"

#include <QFuture>
#include <QImage>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <optional>

// A camera for the check-in scanner that shows a picture (a QR code the test made) as a live source, with the
// ways a real camera refuses or fails. Set the knobs before start(); the scanner reads them on its queue.
class PictureCamera final : public ScannerCamera {
public:
    explicit PictureCamera(QImage picture = {});

    QCoro::Task<bool> requestAccess() override;
    GstElement *makeSource() override;

    QImage picture;
    // The user's answer; with `answer` set the request waits for that future instead.
    bool allowed = true;
    std::optional<QFuture<bool>> answer;
    // No camera is connected.
    bool missing = false;
    // The camera is there but cannot be opened, with this message.
    std::optional<QString> openError;
    // The device is busy (held by a recording) and says so once it is asked for pictures.
    bool busy = false;
    // The running camera fails (as if unplugged) after this many frames.
    std::optional<int> failAfterFrames;
    // With a gate, makeSource() releases `entered` and then waits for the gate to be released once.
    QSemaphore *gate = nullptr;
    QSemaphore entered;

    std::atomic_int sourcesMade = 0;
};
