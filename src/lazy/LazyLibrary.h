#pragma once

#include <cstddef>

// A shared library whose functions the program calls through stubs of their own names rather than through the
// dynamic linker: the library is loaded when the first of them is called, not when the program starts. The
// stubs and this description of them are made by the build from a list of the functions used (src/lazy); each
// stub jumps through its slot, which until then leads to the binding below.
struct LazyLibrary {
    // The library's file name as the dynamic linker looks it up ("libpam.so.0").
    const char *soname;
    // The functions' names, and the slots the stubs jump through, in the same order.
    const char *const *names;
    void **slots;
    std::size_t count;
    // Set once every slot leads to the library's own function.
    bool bound;
};

// Loads `library` and points every slot at its function; returns at once when that was done before. The
// library is loaded into the program's global scope and each function looked up there, so that a library
// preloaded in front of it (a test's stand-in) is called as it would be if the program were linked with it.
// A library or function that is missing ends the program with a message, as the dynamic linker would have at
// its start.
extern "C" __attribute__((visibility("hidden"))) void voridez_lazy_bind(LazyLibrary *library);
