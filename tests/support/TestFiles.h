#pragma once

#include <QByteArray>
#include <QString>

// A file's bytes as the tests read and plant them, past the code under test.

// The whole file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);
// Replaces the file's content in place (the same file, truncated); fails the test when it cannot.
void putFile(const QString &path, const QByteArray &bytes);
