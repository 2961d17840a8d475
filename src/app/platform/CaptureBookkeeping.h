#pragma once

#include "Person.h"
#include "Take.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <utility>

// What the camera needs of the store around one take: a take and its capture file before recording, the
// finished file afterwards, and the one place where the user sees a failure. The store implements it.
class CaptureBookkeeping {
public:
    virtual ~CaptureBookkeeping() = default;

    // True while a take is being recorded or finished.
    virtual bool isRecording() const = 0;
    // True while a workspace is open.
    virtual bool hasWorkspace() const = 0;
    // Creates the take for the person and the file to record it to; throws when a take cannot start now.
    virtual std::pair<Take, QString> beginCapture(const Person &person, bool addSlates) = 0;
    // Takes over the finished file; reports its own failures and never throws.
    virtual QCoro::Task<> finishCapture(Take take, QString path, bool recovered) = 0;
    // Shows a failure to the user.
    virtual void handle(std::exception_ptr error) = 0;
};
