#pragma once

#include <fido.h>

// libfido2, opened when a security key is first looked for rather than when the process starts: with the
// libraries it brings along (udev, CBOR) it would be loaded and relocated before every window, though most
// days never see a key. The functions are those of <fido.h>, without their prefix.
struct Fido2Library {
    decltype(&fido_init) init;
    decltype(&fido_strerr) strerr;
    decltype(&fido_dev_info_new) dev_info_new;
    decltype(&fido_dev_info_free) dev_info_free;
    decltype(&fido_dev_info_manifest) dev_info_manifest;
    decltype(&fido_dev_info_ptr) dev_info_ptr;
    decltype(&fido_dev_info_path) dev_info_path;
    decltype(&fido_dev_new) dev_new;
    decltype(&fido_dev_free) dev_free;
    decltype(&fido_dev_open) dev_open;
    decltype(&fido_dev_close) dev_close;
    decltype(&fido_dev_cancel) dev_cancel;
    decltype(&fido_dev_is_fido2) dev_is_fido2;
    decltype(&fido_dev_has_pin) dev_has_pin;
    decltype(&fido_dev_has_uv) dev_has_uv;
    decltype(&fido_dev_get_assert) dev_get_assert;
    decltype(&fido_assert_new) assert_new;
    decltype(&fido_assert_free) assert_free;
    decltype(&fido_assert_set_rp) assert_set_rp;
    decltype(&fido_assert_set_clientdata_hash) assert_set_clientdata_hash;
    decltype(&fido_assert_set_uv) assert_set_uv;
    decltype(&fido_assert_count) assert_count;
    decltype(&fido_assert_id_ptr) assert_id_ptr;
    decltype(&fido_assert_id_len) assert_id_len;
    decltype(&fido_assert_authdata_ptr) assert_authdata_ptr;
    decltype(&fido_assert_authdata_len) assert_authdata_len;
    decltype(&fido_assert_sig_ptr) assert_sig_ptr;
    decltype(&fido_assert_sig_len) assert_sig_len;
    decltype(&fido_assert_user_id_ptr) assert_user_id_ptr;
    decltype(&fido_assert_user_id_len) assert_user_id_len;

    // The library, opened and started (fido_init) on the first call; null where it cannot be loaded or lacks
    // a function, which leaves the computer without security keys and says why on standard error.
    static const Fido2Library *get();
};
