#pragma once

#include <curl/curl.h>

// The HTTP library, opened when the first exchange needs it rather than when the process starts: with the
// libraries it brings along it is a fifth of what the application would otherwise load, and relocate, before
// its window can show, while a restored workspace opens without the network. The functions are those of
// <curl/curl.h>, without their prefix.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_pause) easy_pause;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_setopt) multi_setopt;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_socket_action) multi_socket_action;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;

    // The library, opened and started (curl_global_init) on the first call; a process without it, or where it
    // cannot start, ends with a message, as one that could not load it at start would.
    static const CurlLibrary &get();
};
