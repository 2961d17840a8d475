/*
 * Opens a library and looks up its symbols, keeping the loader's text for the latest failure.
 */
#include "LoadedLibrary.h"

#include <dlfcn.h>

namespace {

QString lastError() {
    // dlerror() clears its message once read, so each failure is fetched once, right after the
    // failing call.
    const char *text = ::dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

LoadedLibrary::LoadedLibrary(const char *name)
    : m_handle(::dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
    if (!m_handle)
        m_error = lastError();
}

void *LoadedLibrary::symbol(const char *name) {
    if (!m_handle)
        return nullptr;
    void *found = ::dlsym(m_handle, name);
    if (!found)
        m_error = lastError();
    return found;
}
