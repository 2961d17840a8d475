#pragma once

#include "CancellationToken.h"
#include "ScannerCamera.h"
#include "ScannerSession.h"
#include "SerialQueue.h"
#include "VideoPreview.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Reads check-in QR codes with the default camera for the scan sheet. It owns its own capture pipeline,
// separate from the recording camera, with a live preview for the sheet and a serial queue on which the
// pipeline is configured, started and stopped and camera frames are examined. It knows nothing of people or
// check-in rules: each new code goes to the closure given to start(), on the main thread. The sheet makes one
// scanner per presentation, starts it when shown and stops it when it goes away.
class CheckInScanner final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(VideoPreview *preview READ preview CONSTANT)

public:
    using Found = std::function<void(const QString &code)>;

    static inline const QString accessRefused =
        QStringLiteral("Allow Camera in System Settings to scan, or use a USB scanner in the code field.");
    static inline const QString noCamera = QStringLiteral("Connect a camera, or use a USB scanner.");

    // Without a camera the scanner uses the machine's default one; tests give their own.
    explicit CheckInScanner(std::shared_ptr<ScannerCamera> camera = nullptr, QObject *parent = nullptr);
    // Releases the camera, waiting for the queue to stop the pipeline.
    ~CheckInScanner() override;

    // Asks for camera access, then configures and starts the pipeline; never throws: a failure ends in
    // `problem`, success sets `ready`. `found` is called on the main thread once for each new code until
    // stop(). A stop() while this waits makes it give up, or undo a pipeline that started meanwhile.
    QCoro::Task<> start(Found found);
    // Stops the camera and drops codes still on their way; any number of times, at any moment.
    Q_INVOKABLE void stop();

    // The last failure of a start (or of the running camera), for the sheet; a start never clears it.
    QString problem() const { return m_problem; }
    // True while the camera runs and frames are examined.
    bool ready() const { return m_ready; }
    VideoPreview *preview() { return &m_preview; }

signals:
    void problemChanged();
    void readyChanged();
    // The queue has stopped the pipeline after a stop(); the camera is free again.
    void stopped();

private:
    void setProblem(const QString &problem);
    void setReady(bool ready);
    void deliver(const QString &code);
    void fail(const QString &problem);

    const std::shared_ptr<ScannerCamera> m_camera;
    VideoPreview m_preview;
    SerialQueue m_queue;
    ScannerSession m_session;
    int m_epoch = 0;
    QString m_problem;
    bool m_ready = false;
    Found m_found;
    CancellationToken m_cancel;
};
