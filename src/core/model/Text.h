#pragma once

#include <QString>

#include <optional>

// Text helpers shared by the rules. "Characters" in limits are user-perceived characters (grapheme clusters),
// never UTF-16 units.
namespace Text {

qsizetype graphemeCount(const QString &text);
// The first `count` grapheme clusters of `text` (all of it when shorter).
QString leftGraphemes(const QString &text, qsizetype count);
QString firstGrapheme(const QString &text);
// Removes spaces, tabs and other space separators (not line breaks) from both ends.
QString trimHorizontalSpace(const QString &text);
// Percent escapes decoded as UTF-8; nothing when the decoded bytes are not UTF-8. Malformed escapes are kept
// as they stand.
std::optional<QString> percentDecoded(QStringView encoded);
// A count in decimal digits and the words that agree with it: `one` for exactly one, `many` otherwise (zero
// included), so that `counted(n, "item remains", "items remain")` reads right for every n.
QString counted(qint64 count, const QString &one, const QString &many);
// A new random UUID in canonical upper-case text without braces.
QString newUuid();

} // namespace Text
