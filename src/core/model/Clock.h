#pragma once

#include <functional>

// The one source of "now" for rules that read the clock themselves. Times are seconds since 1970.
// Tests replace the source with a fixed or stepping clock.
class Clock {
public:
    static double now();
    static void set(std::function<double()> source);
    static void reset();
};
