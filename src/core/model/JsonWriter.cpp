#include "JsonWriter.h"

#include "JsonError.h"

#include <charconv>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <cstring>

namespace {
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789abcdef";

// Two Base64 characters for every 12-bit value: portraits dominate the size of a saved workspace, and looking
// up pairs halves the work of the encoding loop.
struct Base64Pairs {
    char pairs[4096][2];
    constexpr Base64Pairs()
        : pairs() {
        for (int i = 0; i < 4096; ++i) {
            pairs[i][0] = kBase64[i >> 6];
            pairs[i][1] = kBase64[i & 0x3F];
        }
    }
};
constexpr Base64Pairs kBase64Pairs;

// Copies Base64 characters, with a backslash before each "/" when slashes are escaped.
char *copyBase64(char *out, const char *chars, int count, bool escapeSlashes) {
    for (int k = 0; k < count; ++k) {
        if (escapeSlashes && chars[k] == '/')
            *out++ = '\\';
        *out++ = chars[k];
    }
    return out;
}

#if defined(__x86_64__)
// Encodes 12 input bytes into 16 characters per round with SSSE3 shuffles (reading 16 bytes, so it stops 4
// bytes early); returns the number of input bytes consumed, always a multiple of 3, and moves `out` past what
// it wrote.
__attribute__((target("ssse3"))) qsizetype base64Vector(const unsigned char *in, qsizetype n, char *&out,
                                                        bool escapeSlashes) {
    qsizetype i = 0;
    const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m128i shiftTable =
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    for (; i + 16 <= n; i += 12) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        v = _mm_shuffle_epi8(v, spread);
        // Move the four 6-bit fields of every 3-byte group into their own bytes.
        const __m128i high =
            _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
        const __m128i low =
            _mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
        const __m128i indices = _mm_or_si128(high, low);
        // Map 0..63 to the alphabet by adding a per-range offset.
        __m128i range = _mm_subs_epu8(indices, _mm_set1_epi8(51));
        const __m128i letters = _mm_cmpgt_epi8(_mm_set1_epi8(26), indices);
        range = _mm_or_si128(range, _mm_and_si128(letters, _mm_set1_epi8(13)));
        const __m128i text = _mm_add_epi8(_mm_shuffle_epi8(shiftTable, range), indices);
        // Most rounds hold no "/" at all; only those that do are escaped character by character.
        unsigned slashes =
            escapeSlashes ? unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(text, _mm_set1_epi8('/')))) : 0;
        if (slashes != 0) {
            // Copied in whole rounds of 16 from any start, so followed by 16 spare bytes.
            alignas(16) char chars[32];
            _mm_store_si128(reinterpret_cast<__m128i *>(chars), text);
            _mm_store_si128(reinterpret_cast<__m128i *>(chars + 16), _mm_setzero_si128());
            int from = 0;
            while (slashes != 0) {
                const int at = __builtin_ctz(slashes);
                slashes &= slashes - 1;
                std::memcpy(out, chars + from, 16);
                out += at - from;
                *out++ = '\\';
                from = at;
            }
            std::memcpy(out, chars + from, 16);
            out += 16 - from;
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), text);
        out += 16;
    }
    return i;
}

const bool kHasSsse3 = __builtin_cpu_supports("ssse3");

// Stores eight UTF-16 units as eight bytes at `out` and returns a mask of the bytes of the units that cannot
// be written that way (two bits per unit): those outside printable ASCII, quotes, backslashes and `slash`.
inline unsigned plainRun(__m128i units, __m128i slash, __m128i *out) {
    // As signed numbers, units of 0x8000 and more are below 0x20 too.
    __m128i special = _mm_or_si128(_mm_cmplt_epi16(units, _mm_set1_epi16(0x20)),
                                   _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7F)));
    special = _mm_or_si128(special, _mm_cmpeq_epi16(units, _mm_set1_epi16('"')));
    special = _mm_or_si128(special, _mm_cmpeq_epi16(units, _mm_set1_epi16('\\')));
    special = _mm_or_si128(special, _mm_cmpeq_epi16(units, slash));
    _mm_storel_epi64(out, _mm_packus_epi16(units, units));
    return unsigned(_mm_movemask_epi8(special));
}
#endif
} // namespace

JsonWriter::JsonWriter(qsizetype expectedSize, Slashes slashes)
    : m_slashes(slashes) {
    m_buffer.resize(qMax<qsizetype>(expectedSize, 64));
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
}

JsonWriter::JsonWriter(QByteArray &&buffer, Slashes slashes, qsizetype leading)
    : m_buffer(std::move(buffer))
    , m_used(leading)
    , m_slashes(slashes) {
    const qsizetype size = qMax<qsizetype>(m_buffer.capacity(), leading + 64);
    // Memory that another copy still holds is not ours to write into, and resizing it would copy it into a
    // block Qt makes larger than asked: a buffer saved again while a copy lives would double every time.
    if (m_buffer.isDetached())
        m_buffer.resize(size);
    else
        m_buffer = QByteArray(size, Qt::Uninitialized);
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
}

void JsonWriter::grow(qsizetype extra) {
    m_buffer.resize(qMax(m_capacity * 2, m_used + extra));
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
}

void JsonWriter::beginObject() {
    separate();
    put('{');
    m_comma = false;
}

void JsonWriter::endObject() {
    put('}');
    m_comma = true;
}

void JsonWriter::beginArray() {
    separate();
    put('[');
    m_comma = false;
}

void JsonWriter::endArray() {
    put(']');
    m_comma = true;
}

void JsonWriter::key(QLatin1String name) {
    separate();
    char *out = reserve(name.size() + 3);
    *out++ = '"';
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    *out++ = '"';
    *out++ = ':';
    m_used += name.size() + 3;
    m_comma = false;
}

void JsonWriter::string(const QString &text) {
    separate();
    // At most six bytes per UTF-16 unit (a \u00XX escape), plus the quotes.
    char *const start = reserve(text.size() * 6 + 2);
    char *out = start;
    *out++ = '"';
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = in + text.size();
    const char16_t slash = m_slashes == Slashes::escaped ? u'/' : u'"';
#if defined(__x86_64__)
    const __m128i slashes = _mm_set1_epi16(short(slash));
#endif
    while (in < end) {
#if defined(__x86_64__)
        // Eight units at a time while they need no escaping; the first that does is left to the loop below.
        // The room reserved holds the eight bytes stored even where fewer of them count.
        if (end - in >= 8) {
            const unsigned special = plainRun(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)), slashes,
                                              reinterpret_cast<__m128i *>(out));
            const int plain = special == 0 ? 8 : __builtin_ctz(special) / 2;
            in += plain;
            out += plain;
            if (plain == 8)
                continue;
        }
#endif
        char32_t c = *in++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\' && c != slash) {
                *out++ = char(c);
                continue;
            }
            *out++ = '\\';
            switch (c) {
            case '"':
                *out++ = '"';
                break;
            case '/':
                *out++ = '/';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            case '\b':
                *out++ = 'b';
                break;
            case '\f':
                *out++ = 'f';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[c >> 4];
                *out++ = kHex[c & 0xF];
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && in < end && *in >= 0xDC00 && *in <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (*in++ - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone surrogate has no UTF-8 form; as an escape it reads back as the same text.
            *out++ = '\\';
            *out++ = 'u';
            for (int shift = 12; shift >= 0; shift -= 4)
                *out++ = kHex[(c >> shift) & 0xF];
            continue;
        }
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
    m_comma = true;
}

void JsonWriter::boolean(bool value) {
    separate();
    const char *text = value ? "true" : "false";
    const qsizetype length = value ? 4 : 5;
    std::memcpy(reserve(length), text, length);
    m_used += length;
    m_comma = true;
}

void JsonWriter::integer(qint64 value) {
    separate();
    char *out = reserve(24);
    m_used += std::to_chars(out, out + 24, value).ptr - out;
    m_comma = true;
}

void JsonWriter::number(double value) {
    if (!std::isfinite(value))
        throw JsonError(QStringLiteral("A number that is not finite cannot be written as JSON."));
    separate();
    char *out = reserve(32);
    // The shortest text that reads back to the same double.
    m_used += std::to_chars(out, out + 32, value).ptr - out;
    m_comma = true;
}

void JsonWriter::base64(const QByteArray &bytes) {
    separate();
    const qsizetype n = bytes.size();
    const bool escape = m_slashes == Slashes::escaped;
    // Escaping at most doubles the text; the vector loop's escaping may write up to 16 bytes past its end.
    char *const start = reserve((n + 2) / 3 * 4 * (escape ? 2 : 1) + 2 + (escape ? 16 : 0));
    char *out = start;
    *out++ = '"';
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    qsizetype i = 0;
#if defined(__x86_64__)
    if (kHasSsse3)
        i = base64Vector(in, n, out, escape);
#endif
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        char group[4];
        std::memcpy(group, kBase64Pairs.pairs[v >> 12], 2);
        std::memcpy(group + 2, kBase64Pairs.pairs[v & 0xFFF], 2);
        out = copyBase64(out, group, 4, escape);
    }
    if (const qsizetype rest = n - i; rest > 0) {
        const quint32 v = (quint32(in[i]) << 16) | (rest == 2 ? quint32(in[i + 1]) << 8 : 0);
        const char group[4] = {kBase64[v >> 18], kBase64[(v >> 12) & 0x3F],
                               rest == 2 ? kBase64[(v >> 6) & 0x3F] : '=', '='};
        out = copyBase64(out, group, 4, escape);
    }
    *out++ = '"';
    m_used += out - start;
    m_comma = true;
}

void JsonWriter::raw(QByteArrayView text) {
    separate();
    std::memcpy(reserve(text.size()), text.data(), size_t(text.size()));
    m_used += text.size();
    if (!text.isEmpty()) {
        const char last = text.back();
        m_comma = last != '{' && last != '[' && last != ':';
    }
}

QByteArray JsonWriter::take() {
    m_buffer.truncate(m_used);
    m_used = 0;
    m_comma = false;
    m_data = nullptr;
    m_capacity = 0;
    return std::exchange(m_buffer, {});
}
