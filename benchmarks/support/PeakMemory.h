#pragma once

#include <QtGlobal>

// The resident memory of this process, read from /proc/self/status, so that a benchmark can report what one
// phase of its work needed.
namespace PeakMemory {

// Resident bytes now.
qint64 resident();
// Starts a fresh peak and returns the resident bytes now.
qint64 reset();
// The largest resident set since the last reset, in bytes.
qint64 peak();

} // namespace PeakMemory
