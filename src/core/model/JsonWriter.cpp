#include "JsonWriter.h"

#include "JsonError.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789abcdef";
} // namespace

JsonWriter::JsonWriter(qsizetype expectedSize)
{
    m_buffer.resize(qMax<qsizetype>(expectedSize, 64));
}

char *JsonWriter::reserve(qsizetype extra)
{
    if (m_used + extra > m_buffer.size())
        m_buffer.resize(qMax(m_buffer.size() * 2, m_used + extra));
    return m_buffer.data() + m_used;
}

void JsonWriter::separate()
{
    if (m_used == 0)
        return;
    const char last = m_buffer.constData()[m_used - 1];
    if (last != '{' && last != '[' && last != ':')
        put(',');
}

void JsonWriter::beginObject()
{
    separate();
    put('{');
}

void JsonWriter::endObject()
{
    put('}');
}

void JsonWriter::beginArray()
{
    separate();
    put('[');
}

void JsonWriter::endArray()
{
    put(']');
}

void JsonWriter::key(QLatin1String name)
{
    separate();
    char *out = reserve(name.size() + 3);
    *out++ = '"';
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    *out++ = '"';
    *out++ = ':';
    m_used += name.size() + 3;
}

void JsonWriter::string(const QString &text)
{
    separate();
    // At most six bytes per UTF-16 unit (a \u00XX escape), plus the quotes.
    char *const start = reserve(text.size() * 6 + 2);
    char *out = start;
    *out++ = '"';
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = in + text.size();
    while (in < end) {
        char32_t c = *in++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *out++ = char(c);
                continue;
            }
            *out++ = '\\';
            switch (c) {
            case '"': *out++ = '"'; break;
            case '\\': *out++ = '\\'; break;
            case '\n': *out++ = 'n'; break;
            case '\r': *out++ = 'r'; break;
            case '\t': *out++ = 't'; break;
            case '\b': *out++ = 'b'; break;
            case '\f': *out++ = 'f'; break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[c >> 4];
                *out++ = kHex[c & 0xF];
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && in < end && *in >= 0xDC00 && *in <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (*in++ - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD; // a lone surrogate cannot be written as UTF-8
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    *out++ = '"';
    m_used += out - start;
}

void JsonWriter::boolean(bool value)
{
    separate();
    const char *text = value ? "true" : "false";
    const qsizetype length = value ? 4 : 5;
    std::memcpy(reserve(length), text, length);
    m_used += length;
}

void JsonWriter::integer(qint64 value)
{
    separate();
    char *out = reserve(24);
    m_used += std::to_chars(out, out + 24, value).ptr - out;
}

void JsonWriter::number(double value)
{
    if (!std::isfinite(value))
        throw JsonError(QStringLiteral("A number that is not finite cannot be written as JSON."));
    separate();
    char *out = reserve(32);
    // The shortest text that reads back to the same double.
    m_used += std::to_chars(out, out + 32, value).ptr - out;
}

void JsonWriter::base64(const QByteArray &bytes)
{
    separate();
    const qsizetype n = bytes.size();
    char *const start = reserve((n + 2) / 3 * 4 + 2);
    char *out = start;
    *out++ = '"';
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        out[0] = kBase64[v >> 18];
        out[1] = kBase64[(v >> 12) & 0x3F];
        out[2] = kBase64[(v >> 6) & 0x3F];
        out[3] = kBase64[v & 0x3F];
        out += 4;
    }
    if (const qsizetype rest = n - i; rest > 0) {
        const quint32 v = (quint32(in[i]) << 16) | (rest == 2 ? quint32(in[i + 1]) << 8 : 0);
        *out++ = kBase64[v >> 18];
        *out++ = kBase64[(v >> 12) & 0x3F];
        *out++ = rest == 2 ? kBase64[(v >> 6) & 0x3F] : '=';
        *out++ = '=';
    }
    *out++ = '"';
    m_used += out - start;
}

QByteArray JsonWriter::take()
{
    m_buffer.truncate(m_used);
    m_used = 0;
    return std::exchange(m_buffer, {});
}
