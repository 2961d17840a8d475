#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// Reads JSON text straight from its bytes, value by value, so that records are filled without building a
// document first (a workspace of 10,000 people is restored at every start). It takes strict JSON only, in the
// form our own writer produces and a little beyond; anything else (and every fault) throws `Declined`, and
// the caller then reads the text with Qt's parser, which takes the rest and names what is wrong. Whatever it
// takes it reads to the same values as Qt's parser would.
class JsonReader {
public:
    struct Declined {};
    explicit JsonReader(QByteArrayView text);

    // Opens the object or array that comes next.
    void beginObject();
    void beginArray();
    // The next key of the open object, with its colon read; false, with the object closed, at its end. The
    // key's view holds until the next string is read.
    bool nextKey(QByteArrayView &key);
    // Whether another element of the open array follows; false, with the array closed, at its end.
    bool nextElement();

    // Reads `null` if it comes next.
    bool null();
    // Whether a string comes next.
    bool stringNext() { return peek() == '"'; }
    QString string();
    // A string that may hold only ASCII, as bytes (Base64 text).
    QByteArray asciiString();
    bool boolean();
    double number();
    // Reads past the next value, whatever it is.
    void skip();
    // Nothing but white space may follow the document.
    void finish();

private:
    [[noreturn]] static void decline();
    void open(char bracket);
    // Reads the comma before the next key or element of the open object or array; false, with it closed, at
    // its `closing` bracket.
    bool another(char closing);
    // The next byte after white space, not read yet.
    char peek() {
        if (m_at<m_end &&static_cast<unsigned char>(*m_at)> ' ')
            return *m_at;
        return peekPastSpace();
    }
    char peekPastSpace();
    void skipSpace();
    // Reads past the string's text that starts at `from` up to its first quote or backslash, checking its
    // UTF-8; clears `ascii` if it holds anything else.
    const char *plainText(const char *from, bool &ascii) const;
    // Appends what the escape at `at` stands for to m_unescaped; returns where the text goes on.
    const char *unescape(const char *at, bool &ascii);
    // Reads the string's text up to its closing quote, unescaped into UTF-8 where it holds escapes; returns
    // whether it is all ASCII.
    bool stringText(QByteArrayView &text);
    void skipValue(int depth);

    const char *m_at;
    const char *m_end;
    // Whether the object or array just opened has had no key or element yet.
    bool m_opened = false;
    // The unescaped text of the last string that held escapes.
    QByteArray m_unescaped;
    // The latest short ASCII strings read, by the hash of their text.
    static constexpr qsizetype kRepeatedLength = 32;
    std::array<QString, 256> m_repeated;
};
