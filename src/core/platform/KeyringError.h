#pragma once

#include <stdexcept>
#include <string>

// A keyring that could not answer: no Secret Service on the bus, a locked collection, a refused store, any
// D-Bus error. `status` is the failing call's error code (a GError code for the Secret Service).
class KeyringError : public std::runtime_error {
public:
    KeyringError(int status, const std::string &message)
        : std::runtime_error(message)
        , m_status(status) {}

    int status() const { return m_status; }

private:
    int m_status;
};
