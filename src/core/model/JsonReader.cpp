/*
 * Walks one pointer, m_at, forward through borrowed bytes and throws as soon as the text leaves
 * the accepted grammar. A caller opens an object or array, then alternates nextKey or nextElement
 * with reading exactly one value until false comes back, and calls finish last. The value readers
 * go through peek, which skips white space and guarantees a byte to look at. Strings take a fast
 * path that returns a view of the input, and are copied into m_unescaped only when they hold an
 * escape.
 */
#include "JsonReader.h"

#include <QHash>

#include <charconv>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Deeper values than this are left to Qt's parser, which has a nesting limit of its own.
constexpr int kDeepest = 512;

// The first byte from `p` on that is a quote, a backslash, a control character or not ASCII; `end` if none.
const char *special(const char *p, const char *end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // Compared as signed bytes, everything from 0x80 up is below a space as well.
    const __m128i space = _mm_set1_epi8(0x20);
    // Loads 16 bytes only while that many remain, so no read passes the end; the loop below
    // handles the tail.
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                         _mm_cmplt_epi8(v, space));
        // Bit i of the mask stands for byte i, so the count of trailing zeros is the offset of the
        // first hit: hits at bytes 3 and 7 give 0x88 and offset 3.
        if (const int mask = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
            return p;
    }
    return end;
}

bool continuation(const char *p, const char *end, unsigned char low = 0x80, unsigned char high = 0xBF) {
    if (p >= end)
        return false;
    const auto c = static_cast<unsigned char>(*p);
    return c >= low && c <= high;
}

// Past the UTF-8 sequence that starts at `p` with a byte from 0x80 up; nullptr if it is not well formed
// (overlong, a surrogate, beyond U+10FFFF or cut short).
const char *pastSequence(const char *p, const char *end) {
    // The ranges of the lead and second byte do all the checking. 0xC0 and 0xC1 could only start
    // overlong forms; after 0xE0 and 0xF0 a higher minimum excludes overlong ones, after 0xED a
    // lower maximum excludes surrogates, and after 0xF4 it excludes values beyond U+10FFFF.
    const auto lead = static_cast<unsigned char>(*p);
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(p + 1, end) ? p + 2 : nullptr;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(p + 1, end, low, high) && continuation(p + 2, end) ? p + 3 : nullptr;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(p + 1, end, low, high) && continuation(p + 2, end) && continuation(p + 3, end)
                   ? p + 4
                   : nullptr;
    }
    return nullptr;
}

// The character a one-letter escape (after the backslash) stands for; 0 for any other letter.
char escaped(char letter) {
    switch (letter) {
    case '"':
    case '\\':
    case '/':
        return letter;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0;
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a code point with surrogate pairs already combined. U+20AC takes the three-byte branch
// and becomes E2 82 AC.
void appendUtf8(QByteArray &out, char32_t code) {
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

// Keeps pointers into the text and no copy, so the bytes must outlive the reader and the views it
// hands out.
JsonReader::JsonReader(QByteArrayView text)
    : m_at(text.data())
    , m_end(text.data() + text.size()) {}

void JsonReader::decline() {
    throw Declined{};
}

void JsonReader::skipSpace() {
    while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
        ++m_at;
}

char JsonReader::peekPastSpace() {
    skipSpace();
    if (m_at == m_end)
        decline();
    return *m_at;
}

void JsonReader::open(char bracket) {
    if (peek() != bracket)
        decline();
    ++m_at;
    m_opened = true;
}

void JsonReader::beginObject() {
    open('{');
}

void JsonReader::beginArray() {
    open('[');
}

// One flag serves every nesting level, as it is cleared before a nested value can be read. In
// [1,2] the first call finds no comma and needs none, the second reads the comma, and the third
// meets the bracket. A bracket right after a comma is refused by the read of the value or key that
// follows.
bool JsonReader::another(char closing) {
    const char c = peek();
    if (c == closing) {
        ++m_at;
        // Closing an empty container must clear the flag too, or the enclosing one would accept
        // its next element without a comma, as in [[] 1].
        m_opened = false;
        return false;
    }
    if (!m_opened) {
        if (c != ',')
            decline();
        ++m_at;
    }
    m_opened = false;
    return true;
}

bool JsonReader::nextKey(QByteArrayView &key) {
    if (!another('}'))
        return false;
    stringText(key);
    if (peek() != ':')
        decline();
    ++m_at;
    return true;
}

bool JsonReader::nextElement() {
    return another(']');
}

bool JsonReader::null() {
    if (peek() != 'n')
        return false;
    // No other JSON value starts with n, so anything but the full word is a fault.
    if (m_end - m_at < 4 || std::memcmp(m_at, "null", 4) != 0)
        decline();
    m_at += 4;
    return true;
}

bool JsonReader::boolean() {
    const char c = peek();
    if (c == 't' && m_end - m_at >= 4 && std::memcmp(m_at, "true", 4) == 0) {
        m_at += 4;
        return true;
    }
    if (c == 'f' && m_end - m_at >= 5 && std::memcmp(m_at, "false", 5) == 0) {
        m_at += 5;
        return false;
    }
    decline();
}

// Checks the JSON grammar by hand before converting, because from_chars alone would also take
// forms such as inf or leading zeros.
double JsonReader::number() {
    peek();
    const char *const start = m_at;
    const char *p = m_at;
    const auto digits = [&] {
        const char *const first = p;
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
        return p > first;
    };
    if (p < m_end && *p == '-')
        ++p;
    // A leading zero stands alone: for 01 the number ends after the 0, and the stray 1 is refused
    // by whatever is read next.
    if (p < m_end && *p == '0')
        ++p;
    else if (p == m_end || *p < '1' || *p > '9' || !digits())
        decline();
    if (p < m_end && *p == '.') {
        ++p;
        if (!digits())
            decline();
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (!digits())
            decline();
    }
    double value = 0;
    const auto [end, error] = std::from_chars(start, p, value);
    // A value outside the range of a double, such as 1e999, is reported as an error here and
    // declined.
    if (error != std::errc() || end != p)
        decline();
    m_at = p;
    // Qt keeps a whole number as an integer, which has no negative zero.
    return value == 0 ? 0.0 : value;
}

const char *JsonReader::plainText(const char *from, bool &ascii) const {
    for (const char *p = from;;) {
        p = special(p, m_end);
        if (p == m_end)
            decline();
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\')
            return p;
        if (c < 0x20)
            decline();
        p = pastSequence(p, m_end);
        if (!p)
            decline();
        // The flag is only ever cleared, so it stays right across the several stretches of a
        // string with escapes.
        ascii = false;
    }
}

const char *JsonReader::unescape(const char *at, bool &ascii) {
    if (m_end - at < 2)
        decline();
    if (const char plain = escaped(at[1])) {
        m_unescaped.append(plain);
        return at + 2;
    }
    if (at[1] != 'u')
        decline();
    const auto unit = [this](const char *p) {
        if (m_end - p < 6 || p[0] != '\\' || p[1] != 'u')
            decline();
        char32_t value = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = hexDigit(p[i]);
            if (digit < 0)
                decline();
            value = value << 4 | char32_t(digit);
        }
        return value;
    };
    char32_t code = unit(at);
    const char *next = at + 6;
    if (code >= 0xDC00 && code <= 0xDFFF)
        decline();
    // A high surrogate must be followed at once by an escaped low one. D83D and DE00 give 0x10000
    // + 0xF400 + 0x200 = 0x1F600.
    if (code >= 0xD800 && code <= 0xDBFF) {
        const char32_t low = unit(next);
        if (low < 0xDC00 || low > 0xDFFF)
            decline();
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        next += 6;
    }
    if (code >= 0x80)
        ascii = false;
    appendUtf8(m_unescaped, code);
    return next;
}

bool JsonReader::stringText(QByteArrayView &text) {
    if (peek() != '"')
        decline();
    const char *start = m_at + 1;
    bool ascii = true;
    const char *p = plainText(start, ascii);
    if (*p == '"') {
        // Without escapes the view points into the input itself and nothing is copied.
        text = QByteArrayView(start, p - start);
        m_at = p + 1;
        return ascii;
    }
    m_unescaped.clear();
    for (;;) {
        m_unescaped.append(start, p - start);
        if (*p == '"')
            break;
        start = unescape(p, ascii);
        p = plainText(start, ascii);
    }
    // This view points into the shared buffer, so the next string with an escape overwrites it.
    text = QByteArrayView(m_unescaped);
    m_at = p + 1;
    return ascii;
}

QString JsonReader::string() {
    QByteArrayView text;
    if (!stringText(text))
        return QString::fromUtf8(text);
    if (text.isEmpty() || text.size() > kRepeatedLength)
        return QString::fromLatin1(text);
    // Short values repeat across records (a status, a role, a room, a time): the same text shares one string.
    QString &kept = m_repeated[qHash(text) % m_repeated.size()];
    // Different texts can fall into one of the 256 slots, so the text itself is compared and the
    // newcomer replaces the old one.
    if (kept.size() != text.size() || QLatin1String(text) != kept)
        kept = QString::fromLatin1(text);
    return kept;
}

QByteArray JsonReader::asciiString() {
    QByteArrayView text;
    if (!stringText(text))
        decline();
    return text.toByteArray();
}

// Recurses once per nesting level, and the depth limit bounds the stack used. Skipped values pass
// the same checks as values that are read, so a fault inside an unknown key still declines the
// document.
void JsonReader::skipValue(int depth) {
    if (depth > kDeepest)
        decline();
    QByteArrayView text;
    switch (peek()) {
    case '{':
        beginObject();
        while (nextKey(text))
            skipValue(depth + 1);
        break;
    case '[':
        beginArray();
        while (nextElement())
            skipValue(depth + 1);
        break;
    case '"':
        stringText(text);
        break;
    case 't':
    case 'f':
        boolean();
        break;
    case 'n':
        null();
        break;
    default:
        // Any other first byte is taken for a number, which declines unless it is a digit or a
        // minus sign.
        number();
    }
}

void JsonReader::skip() {
    skipValue(0);
}

void JsonReader::finish() {
    skipSpace();
    if (m_at != m_end)
        decline();
}
