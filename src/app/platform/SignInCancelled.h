#pragma once

#include <exception>

// The user (or a guard) ended a sign-in prompt before it produced anything. The store shows a cancellation
// notice for it instead of an error.
class SignInCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "The sign-in was cancelled."; }
};
