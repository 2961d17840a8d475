/*
 * Supplies the current time from a replaceable source; while none is set, now reads the system
 * clock.
 */
#include "Clock.h"

#include <chrono>

namespace {
std::function<double()> &source() {
    static std::function<double()> current;
    return current;
}

double systemNow() {
    using namespace std::chrono;
    // Dividing by a double keeps the fraction: 1500000 microseconds become 1.5 seconds.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1e6;
}
} // namespace

double Clock::now() {
    const auto &current = source();
    return current ? current() : systemNow();
}

void Clock::set(std::function<double()> replacement) {
    source() = std::move(replacement);
}

void Clock::reset() {
    source() = nullptr;
}
