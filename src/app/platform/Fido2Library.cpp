/*
 * Loads libfido2 at run time and fills a table of function pointers from it. The first get() runs
 * open(), which resolves every function, initialises the library and returns the table; later
 * calls reuse that result. The table is complete or absent, so callers test get() for null and no
 * single pointer.
 */
#include "Fido2Library.h"

#include <QDebug>
#include <QLibrary>

#include <optional>

namespace {

// Deduces the pointer type from the field it fills, so each field keeps the signature declared in
// fido.h. The first call also loads the library.
template <class Function> bool resolve(QLibrary &library, const char *name, Function &function) {
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

std::optional<Fido2Library> open() {
    // Never unloaded: a key found stays in use until the process ends.
    QLibrary library(QStringLiteral("fido2"), 1);
    // The QLibrary object is local to this function, while the pointers taken from it stay in use
    // after it is gone.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    Fido2Library fido{};
    // The chain ends at the first missing function, and the partly filled table is then dropped.
    const bool complete =
        resolve(library, "fido_init", fido.init) && resolve(library, "fido_strerr", fido.strerr) &&
        resolve(library, "fido_dev_info_new", fido.dev_info_new) &&
        resolve(library, "fido_dev_info_free", fido.dev_info_free) &&
        resolve(library, "fido_dev_info_manifest", fido.dev_info_manifest) &&
        resolve(library, "fido_dev_info_ptr", fido.dev_info_ptr) &&
        resolve(library, "fido_dev_info_path", fido.dev_info_path) &&
        resolve(library, "fido_dev_new", fido.dev_new) && resolve(library, "fido_dev_free", fido.dev_free) &&
        resolve(library, "fido_dev_open", fido.dev_open) &&
        resolve(library, "fido_dev_close", fido.dev_close) &&
        resolve(library, "fido_dev_cancel", fido.dev_cancel) &&
        resolve(library, "fido_dev_is_fido2", fido.dev_is_fido2) &&
        resolve(library, "fido_dev_has_pin", fido.dev_has_pin) &&
        resolve(library, "fido_dev_has_uv", fido.dev_has_uv) &&
        resolve(library, "fido_dev_get_assert", fido.dev_get_assert) &&
        resolve(library, "fido_assert_new", fido.assert_new) &&
        resolve(library, "fido_assert_free", fido.assert_free) &&
        resolve(library, "fido_assert_set_rp", fido.assert_set_rp) &&
        resolve(library, "fido_assert_set_clientdata_hash", fido.assert_set_clientdata_hash) &&
        resolve(library, "fido_assert_set_uv", fido.assert_set_uv) &&
        resolve(library, "fido_assert_count", fido.assert_count) &&
        resolve(library, "fido_assert_id_ptr", fido.assert_id_ptr) &&
        resolve(library, "fido_assert_id_len", fido.assert_id_len) &&
        resolve(library, "fido_assert_authdata_ptr", fido.assert_authdata_ptr) &&
        resolve(library, "fido_assert_authdata_len", fido.assert_authdata_len) &&
        resolve(library, "fido_assert_sig_ptr", fido.assert_sig_ptr) &&
        resolve(library, "fido_assert_sig_len", fido.assert_sig_len) &&
        resolve(library, "fido_assert_user_id_ptr", fido.assert_user_id_ptr) &&
        resolve(library, "fido_assert_user_id_len", fido.assert_user_id_len);
    if (!complete) {
        qWarning().noquote() << "Security keys cannot be used: libfido2 could not be loaded:"
                             << library.errorString();
        return std::nullopt;
    }
    // Runs before the table is handed out, so no caller reaches libfido2 uninitialised.
    fido.init(0);
    return fido;
}

} // namespace

const Fido2Library *Fido2Library::get() {
    // Initialised once even when threads race here. A failure is kept too: there is no second
    // attempt, and the warning appears once.
    static const std::optional<Fido2Library> library = open();
    return library ? &*library : nullptr;
}
