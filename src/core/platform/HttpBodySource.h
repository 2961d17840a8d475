#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// A request body made while the request goes out, for bodies too large to hold in memory and too costly to
// write out whole first. The transport reads it on its own thread, in order, a piece at a time; the source
// may make its bytes on other threads meanwhile.
class HttpBodySource {
public:
    virtual ~HttpBodySource() = default;

    // The exact length of the body, sent as its Content-Length.
    virtual qint64 size() const = 0;
    // Copies the next bytes, at most `capacity`, into `buffer` and says how many; 0 once all size() bytes
    // have been read, never before. Nothing when no byte is ready yet: the source then calls the function
    // given to whenReady() once there is. Throws to end the exchange with that error: the body is then cut
    // short of its Content-Length, which no server takes as a whole request.
    virtual std::optional<qsizetype> read(char *buffer, qsizetype capacity) = 0;
    // Who to tell that bytes became ready after read() gave nothing. It is called on any thread, and never
    // again once this returns with an empty function.
    virtual void whenReady(std::function<void()> wake) = 0;
};
