/*
 * Steps back over trailing line breaks, so "A1\r\n" shrinks from length 4 to 2.
 */
#include "KeyboardScanner.h"

namespace KeyboardScanner {

QString code(const QString &typed) {
    qsizetype end = typed.size();
    while (end > 0 && (typed.at(end - 1) == u'\r' || typed.at(end - 1) == u'\n'))
        --end;
    return typed.left(end);
}

} // namespace KeyboardScanner
