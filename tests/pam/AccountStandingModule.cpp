// A PAM module for tests only, never installed: its account step answers for each user what the test's
// service file tells it, so that a test can meet an account whose password has expired and one that has
// expired itself, which the system's own modules only report for real accounts of the machine.
//
//     account required /path/to/pam_voridez_account_standing.so password-expired=alice account-expired=bob
//
// Every other user is in good standing. It has no other step.
#include <security/pam_modules.h>

#include <cstring>

namespace {

// The value of `argument` when it reads "<name>=<value>".
const char *valueOf(const char *argument, const char *name) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0 || argument[length] != '=')
        return nullptr;
    return argument + length + 1;
}

} // namespace

// Declared with C linkage by the header.
int pam_sm_acct_mgmt(pam_handle_t *handle, int, int argc, const char **argv) {
    const void *item = nullptr;
    if (pam_get_item(handle, PAM_USER, &item) != PAM_SUCCESS || !item)
        return PAM_USER_UNKNOWN;
    const char *user = static_cast<const char *>(item);
    for (int i = 0; i < argc; ++i) {
        if (const char *name = valueOf(argv[i], "password-expired"); name && std::strcmp(name, user) == 0)
            return PAM_NEW_AUTHTOK_REQD;
        if (const char *name = valueOf(argv[i], "account-expired"); name && std::strcmp(name, user) == 0)
            return PAM_ACCT_EXPIRED;
    }
    return PAM_SUCCESS;
}
