#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>

class JsonListCache;

// Writes compact JSON straight into one growing buffer. Workspaces with portraits reach ~100 MB and are saved
// on every change, so this avoids building an intermediate document. Separators follow the last byte
// written: a value or key that follows anything but an opening bracket or a colon gets a comma.
class JsonWriter {
public:
    // How "/" stands in strings: as it is, or escaped as "\/" (the form of the sealed workspace file).
    // Readers take either.
    enum class Slashes { plain, escaped };

    explicit JsonWriter(qsizetype expectedSize = 4096, Slashes slashes = Slashes::plain);
    // Writes into `buffer`, reusing the memory it already holds, after `leading` bytes of room that are left
    // to the caller (what they hold is not the writer's concern; take() returns them first).
    explicit JsonWriter(QByteArray &&buffer, Slashes slashes = Slashes::plain, qsizetype leading = 0);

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

    // JSON text written before, as one value.
    void raw(QByteArrayView text);
    // How much has been written, and what was written since `from`.
    qsizetype size() const { return m_used; }
    QByteArrayView writtenSince(qsizetype from) const {
        return QByteArrayView(m_buffer.constData() + from, m_used - from);
    }
    // Where large lists of this document may take their text from, and keep it for the next (see
    // JsonListCache); none by default. The cache must hold the text of this writer's way with slashes.
    void setListCache(JsonListCache *cache) { m_listCache = cache; }
    JsonListCache *listCache() const { return m_listCache; }
    Slashes slashes() const { return m_slashes; }
    // Whether long lists are written on several threads at once (see JsonListSplitter); the bytes are the
    // same either way. On by default.
    void setSplitsLists(bool splits) { m_splitsLists = splits; }
    bool splitsLists() const { return m_splitsLists; }

    // The bytes written; the buffer keeps its capacity for the next use.
    QByteArray take();

private:
    // Room for `extra` more bytes; where they go.
    char *reserve(qsizetype extra) {
        if (m_used + extra > m_capacity)
            grow(extra);
        return m_data + m_used;
    }
    void grow(qsizetype extra);
    void separate() {
        if (m_comma)
            put(',');
    }
    void put(char c) {
        *reserve(1) = c;
        ++m_used;
    }

    QByteArray m_buffer;
    // The buffer's bytes and size, kept apart: every value checks them.
    char *m_data = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    // Whether the next value or key needs a comma: the last byte written is neither an opening bracket nor
    // a colon.
    bool m_comma = false;
    Slashes m_slashes;
    JsonListCache *m_listCache = nullptr;
    bool m_splitsLists = true;
};
