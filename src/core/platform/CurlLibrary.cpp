/*
 * Loads libcurl at run time and hands out one table of its functions for the whole process. The
 * first get() runs open(), which loads the library, looks up each function by name and then starts
 * it; a failure at any step ends the process through qFatal, so callers never receive a partly
 * filled table.
 */
#include "CurlLibrary.h"

#include <QLibrary>
#include <QtGlobal>

namespace {

// The pointer type comes from the field passed in, so the cast follows the signature in curl.h.
// Nothing checks that the name belongs to that field.
template <class Function> void resolve(QLibrary &library, const char *name, Function &function) {
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        qFatal("The HTTP library has no %s.", name);
}

CurlLibrary open() {
    // Never unloaded: exchanges run until the process ends.
    QLibrary library(QStringLiteral("curl"), 4);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        qFatal("The HTTP library could not be loaded: %s", qPrintable(library.errorString()));
    CurlLibrary curl{};
    resolve(library, "curl_global_init", curl.global_init);
    resolve(library, "curl_easy_init", curl.easy_init);
    resolve(library, "curl_easy_setopt", curl.easy_setopt);
    resolve(library, "curl_easy_getinfo", curl.easy_getinfo);
    resolve(library, "curl_easy_pause", curl.easy_pause);
    resolve(library, "curl_easy_strerror", curl.easy_strerror);
    resolve(library, "curl_easy_cleanup", curl.easy_cleanup);
    resolve(library, "curl_multi_init", curl.multi_init);
    resolve(library, "curl_multi_setopt", curl.multi_setopt);
    resolve(library, "curl_multi_add_handle", curl.multi_add_handle);
    resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle);
    resolve(library, "curl_multi_socket_action", curl.multi_socket_action);
    resolve(library, "curl_multi_info_read", curl.multi_info_read);
    resolve(library, "curl_multi_cleanup", curl.multi_cleanup);
    resolve(library, "curl_slist_append", curl.slist_append);
    resolve(library, "curl_slist_free_all", curl.slist_free_all);
    // Runs before the table is returned, hence before a caller can create a handle.
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        qFatal("The HTTP library could not start.");
    return curl;
}

} // namespace

const CurlLibrary &CurlLibrary::get() {
    // C++ initialises this once, even when several threads arrive together.
    static const CurlLibrary library = open();
    return library;
}
