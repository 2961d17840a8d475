#pragma once

#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

// One running web sign-in session: a window that shows the web app's sign-in page and reports the callback
// address it returns to.
class BrowserSession {
public:
    // Called once when the session ends by itself: with the callback address, or with an error (none given
    // means the user cancelled). It may be called on any thread.
    using Completion = std::function<void(const std::optional<QUrl> &address, std::exception_ptr error)>;

    virtual ~BrowserSession() = default;

    // Shows the session; false when it could not be shown (the completion is then never called).
    virtual bool start() = 0;
    // Closes the session without calling the completion.
    virtual void cancel() = 0;
};
