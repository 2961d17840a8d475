#pragma once

#include <QString>

#include <exception>

// The sentence the one error alert shows for a failure: the user's sentence of a DudidirError, the sentence
// of a network failure, the readable text of the other platform errors (files, keyring, cryptography, media,
// JSON), and a plain sentence for anything else.
QString alertText(std::exception_ptr error);
