#include "LazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

[[noreturn]] void fail(const char *soname, const char *what) {
    std::fprintf(stderr, "ORV Voridez cannot go on without %s: %s\n", soname, what ? what : "unknown error");
    std::abort();
}

} // namespace

extern "C" void voridez_lazy_bind(LazyLibrary *library) {
    // The stubs of every library may be called from any thread at once; one binds, the others wait for it.
    static std::mutex binding;
    const std::lock_guard lock(binding);
    if (library->bound)
        return;
    if (!::dlopen(library->soname, RTLD_NOW | RTLD_GLOBAL))
        fail(library->soname, ::dlerror());
    for (std::size_t i = 0; i < library->count; ++i) {
        void *function = ::dlsym(RTLD_DEFAULT, library->names[i]);
        if (!function)
            fail(library->soname, ::dlerror());
        // A stub reads its slot without the lock: the address is written whole.
        __atomic_store_n(&library->slots[i], function, __ATOMIC_RELEASE);
    }
    library->bound = true;
}
