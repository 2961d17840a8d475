#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>

// Writes compact JSON straight into one growing buffer. Workspaces with portraits reach ~100 MB and are saved
// on every change, so this avoids building an intermediate document. Separators are placed from the last byte
// written: a value or key that follows anything but an opening bracket or a colon gets a comma.
class JsonWriter {
public:
    // How "/" stands in strings: as it is, or escaped as "\/" (the form of the sealed workspace file).
    // Readers take either.
    enum class Slashes { plain, escaped };

    explicit JsonWriter(qsizetype expectedSize = 4096, Slashes slashes = Slashes::plain);
    // Writes into `buffer`, reusing the memory it already holds.
    explicit JsonWriter(QByteArray &&buffer, Slashes slashes = Slashes::plain);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Writes `"name":`; the name must need no escaping (record field names do not).
    void key(QLatin1String name);

    void string(const QString &text);
    void boolean(bool value);
    void integer(qint64 value);
    // Throws JsonError for NaN and infinities, which JSON cannot hold.
    void number(double value);
    // Padded standard Base64 in a JSON string.
    void base64(const QByteArray &bytes);

    // The bytes written; the buffer keeps its capacity for the next use.
    QByteArray take();

private:
    char *reserve(qsizetype extra);
    void separate();
    void put(char c) {
        *reserve(1) = c;
        ++m_used;
    }

    QByteArray m_buffer;
    qsizetype m_used = 0;
    Slashes m_slashes;
};
