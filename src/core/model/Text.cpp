/*
 * Counts, cuts, trims and decodes text for the rest of the model. Lengths and cuts step from one
 * grapheme boundary to the next, so a letter and its combining accent stay together.
 */
#include "Text.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QUuid>

namespace {
bool isHorizontalSpace(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}
} // namespace

namespace Text {

qsizetype graphemeCount(const QString &text) {
    if (text.isEmpty())
        return 0;
    // The finder starts at 0, so each boundary it reaches closes one cluster: "e", a combining
    // accent and "x" give boundaries 2 and 3, hence a count of 2.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leftGraphemes(const QString &text, qsizetype count) {
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // No boundary is left, so the text has fewer clusters than asked for.
        if (next == -1)
            return text;
        position = next;
    }
    return text.left(position);
}

QString firstGrapheme(const QString &text) {
    return leftGraphemes(text, 1);
}

QString trimHorizontalSpace(const QString &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    // Text made only of spaces has already brought begin up to end, so this loop stops at once and
    // the result is empty.
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> percentDecoded(QStringView encoded) {
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call: "%C3%A9" decodes, "%C3" alone does not.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArray::fromPercentEncoding(encoded.toUtf8()));
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString counted(qint64 count, const QString &one, const QString &many) {
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace Text
