#include "Fido2Library.h"

#include "LoadedLibrary.h"

#include <QDebug>

#include <optional>

namespace {

std::optional<Fido2Library> open() {
    LoadedLibrary library("libfido2.so.1");
    Fido2Library fido{};
    const bool complete =
        library.resolve("fido_init", fido.init) && library.resolve("fido_strerr", fido.strerr) &&
        library.resolve("fido_dev_info_new", fido.dev_info_new) &&
        library.resolve("fido_dev_info_free", fido.dev_info_free) &&
        library.resolve("fido_dev_info_manifest", fido.dev_info_manifest) &&
        library.resolve("fido_dev_info_ptr", fido.dev_info_ptr) &&
        library.resolve("fido_dev_info_path", fido.dev_info_path) &&
        library.resolve("fido_dev_new", fido.dev_new) && library.resolve("fido_dev_free", fido.dev_free) &&
        library.resolve("fido_dev_open", fido.dev_open) &&
        library.resolve("fido_dev_close", fido.dev_close) &&
        library.resolve("fido_dev_cancel", fido.dev_cancel) &&
        library.resolve("fido_dev_is_fido2", fido.dev_is_fido2) &&
        library.resolve("fido_dev_has_pin", fido.dev_has_pin) &&
        library.resolve("fido_dev_has_uv", fido.dev_has_uv) &&
        library.resolve("fido_dev_get_assert", fido.dev_get_assert) &&
        library.resolve("fido_assert_new", fido.assert_new) &&
        library.resolve("fido_assert_free", fido.assert_free) &&
        library.resolve("fido_assert_set_rp", fido.assert_set_rp) &&
        library.resolve("fido_assert_set_clientdata_hash", fido.assert_set_clientdata_hash) &&
        library.resolve("fido_assert_set_uv", fido.assert_set_uv) &&
        library.resolve("fido_assert_count", fido.assert_count) &&
        library.resolve("fido_assert_id_ptr", fido.assert_id_ptr) &&
        library.resolve("fido_assert_id_len", fido.assert_id_len) &&
        library.resolve("fido_assert_authdata_ptr", fido.assert_authdata_ptr) &&
        library.resolve("fido_assert_authdata_len", fido.assert_authdata_len) &&
        library.resolve("fido_assert_sig_ptr", fido.assert_sig_ptr) &&
        library.resolve("fido_assert_sig_len", fido.assert_sig_len) &&
        library.resolve("fido_assert_user_id_ptr", fido.assert_user_id_ptr) &&
        library.resolve("fido_assert_user_id_len", fido.assert_user_id_len);
    if (!complete) {
        qWarning().noquote() << "Security keys cannot be used: libfido2 could not be loaded:"
                             << library.error();
        return std::nullopt;
    }
    fido.init(0);
    return fido;
}

} // namespace

const Fido2Library *Fido2Library::get() {
    static const std::optional<Fido2Library> library = open();
    return library ? &*library : nullptr;
}
