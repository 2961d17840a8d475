#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target defines. libFuzzer calls it with each input it makes; the replay test
// (FuzzReplay.cpp) calls it with every stored seed and every input that once broke a target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace Fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as text, the way text from outside reaches the system: decoded as UTF-8.
inline QString text(const uint8_t *data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A promise of the rule under test does not hold for this input: stop, so that the fuzzer keeps the input and
// the replay test fails.
[[noreturn]] inline void broken(const char *promise, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: promise broken: %s\n", file, line, promise);
    std::abort();
}

} // namespace Fuzz

#define FUZZ_CHECK(promise) ((promise) ? void() : Fuzz::broken(#promise, __FILE__, __LINE__))
