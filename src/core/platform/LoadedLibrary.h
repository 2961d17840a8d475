#pragma once

#include <QString>

// A system library opened when a feature first needs it rather than when the process starts, so that it and
// the libraries it brings along are not loaded and relocated before the window can show. It is never closed:
// what was taken from it may be in use until the process ends.
class LoadedLibrary {
public:
    // Opens the library by its file name (its soname); isOpen() tells whether that worked.
    explicit LoadedLibrary(const char *name);

    bool isOpen() const { return m_handle != nullptr; }
    // Why the library or the last function asked for could not be had, in the dynamic loader's words.
    const QString &error() const { return m_error; }

    // Sets `function` to the library's function of that name; false, with the function null, when the
    // library is not open or has no such function.
    template <class Function> bool resolve(const char *name, Function &function) {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

private:
    void *symbol(const char *name);

    void *m_handle = nullptr;
    QString m_error;
};
