/*
 * Checks the password of the user running the process against PAM. authenticate() gets the
 * password from the prompt and hands it to check() on a background task, where PAM calls
 * converse() back for the answers. The conversation reaches the password through a pointer, so the
 * password has to outlive the transaction. isAvailable() starts a transaction with the same
 * service and ends it without asking anything.
 */
#include "PamOwnerAuthentication.h"

#include "BackgroundTask.h"
#include "OwnerPasswordPrompt.h"

#include <QFileInfo>

#include <security/pam_appl.h>

#include <pwd.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

// What the conversation answers with.
struct Answer {
    const QByteArray *password;
};

// PAM asks through this on the worker thread. Hidden prompts get the password; messages need no answer; a
// visible prompt (a user name or a code) cannot be answered from a password dialog.
int converse(int count, const struct pam_message **messages, struct pam_response **responses, void *data) {
    // isAvailable() passes no data, so a conversation begun from there would end here with an
    // error.
    if (count <= 0 || !messages || !responses || !data)
        return PAM_CONV_ERR;
    const QByteArray &password = *static_cast<const Answer *>(data)->password;
    // PAM frees the replies with free(), hence calloc and strndup. The zeroed entries also let
    // fail() tell which replies were filled.
    auto *replies =
        static_cast<struct pam_response *>(std::calloc(size_t(count), sizeof(struct pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    // On an error PAM does not take over the replies, so the copies of the password made so far
    // are wiped and freed here.
    const auto fail = [&](int code) {
        for (int i = 0; i < count; ++i) {
            if (replies[i].resp) {
                explicit_bzero(replies[i].resp, std::strlen(replies[i].resp));
                std::free(replies[i].resp);
            }
        }
        std::free(replies);
        return code;
    };
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            replies[i].resp = strndup(password.constData(), size_t(password.size()));
            if (!replies[i].resp)
                return fail(PAM_BUF_ERR);
            break;
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            break;
        default:
            return fail(PAM_CONV_ERR);
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

// Ends a PAM transaction however the check leaves.
class Transaction {
public:
    Transaction(const QString &service, const QString &user, const struct pam_conv *conversation)
        : m_status(
              pam_start(service.toUtf8().constData(), user.toUtf8().constData(), conversation, &m_handle)) {}
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction() {
        if (m_handle)
            pam_end(m_handle, m_status);
    }

    bool started() const { return m_status == PAM_SUCCESS && m_handle; }
    pam_handle_t *handle() const { return m_handle; }
    // Keeps the latest status, because pam_end() in the destructor has to be given it.
    int run(int status) { return m_status = status; }

private:
    // Must stay declared before m_status: members are initialized in this order, and pam_start()
    // writes the handle while m_status is being initialized.
    pam_handle_t *m_handle = nullptr;
    int m_status;
};

} // namespace

const QStringList PamOwnerAuthentication::systemFolders{QStringLiteral("/etc/pam.d"),
                                                        QStringLiteral("/usr/lib/pam.d")};

PamOwnerAuthentication::PamOwnerAuthentication(OwnerPasswordPrompt &prompt, QString service)
    : m_prompt(prompt)
    , m_service(service.isEmpty() ? serviceName() : std::move(service)) {}

QString PamOwnerAuthentication::serviceName(const QStringList &folders) {
    // The first folder with a file for the application's own service decides; without one, PAM's
    // fallback service "other" is used.
    for (const QString &folder : folders) {
        if (QFileInfo(folder + QLatin1Char('/') + ownService).isFile())
            return ownService;
    }
    return QStringLiteral("other");
}

QString PamOwnerAuthentication::currentUser() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() returns -1 when the system sets no limit; 16384 bytes are the starting size then.
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd *found = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles, from 16384 to 32768 and so on,
    // until it does.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return found && found->pw_name ? QString::fromLocal8Bit(found->pw_name) : QString();
}

bool PamOwnerAuthentication::check(const QString &service, const QString &user, QByteArray password) {
    Answer answer{&password};
    const struct pam_conv conversation { &converse, &answer };
    bool completed = false;
    {
        // The inner block ends the transaction before the password it points to is overwritten
        // below.
        Transaction transaction(service, user, &conversation);
        if (transaction.started() && transaction.run(pam_authenticate(
                                         transaction.handle(), PAM_DISALLOW_NULL_AUTHTOK)) == PAM_SUCCESS) {
            // The password was right; an expired password still proves who the owner is.
            const int account =
                transaction.run(pam_acct_mgmt(transaction.handle(), PAM_DISALLOW_NULL_AUTHTOK));
            completed = account == PAM_SUCCESS || account == PAM_NEW_AUTHTOK_REQD;
            // An expired password was accepted above, so the transaction is closed with success as
            // well.
            if (account == PAM_NEW_AUTHTOK_REQD)
                transaction.run(PAM_SUCCESS);
        }
    }
    explicit_bzero(password.data(), size_t(password.size()));
    return completed;
}

bool PamOwnerAuthentication::isAvailable() {
    const QString user = currentUser();
    if (user.isEmpty())
        return false;
    // Nothing is asked: the transaction only has to start with the service's configuration.
    const struct pam_conv conversation { &converse, nullptr };
    return Transaction(m_service, user, &conversation).started();
}

QCoro::Task<bool> PamOwnerAuthentication::authenticate(QString reason) {
    // Only these are used once the dialog has answered: the store may be gone by then.
    const QString service = m_service;
    // An empty name means the user has no entry to check against, so the owner is not asked at
    // all.
    const QString user = currentUser();
    if (user.isEmpty())
        co_return false;
    std::optional<QString> typed = co_await m_prompt.ask(std::move(reason));
    if (!typed)
        co_return false;
    QByteArray password = typed->toUtf8();
    // The typed text is overwritten once its UTF-8 form has been made, before the wait for the
    // check begins.
    typed->fill(QChar(0));
    // The lambda is mutable so that it can move its captured password into check(), which
    // overwrites its parameter. The check runs in the background because PAM may block for seconds
    // after a wrong password.
    auto check = runInBackground([service, user, password = std::move(password)]() mutable {
        return PamOwnerAuthentication::check(service, user, std::move(password));
    });
    co_return co_await check;
}
