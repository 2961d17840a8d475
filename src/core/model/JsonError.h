#pragma once

#include <QString>

#include <stdexcept>

// A stored document that is not valid keyed JSON: malformed text, a missing required key, a null or a value
// of the wrong type. Decoding stops at the first fault and the caller keeps nothing.
class JsonError : public std::runtime_error {
public:
    explicit JsonError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
};
