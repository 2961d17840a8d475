#pragma once

#include <QString>

// USB barcode scanners are keyboards to the system: they type the code into the focused field and end it with
// Enter (a carriage return, a line feed or both, depending on the scanner's setup). Pasted codes often end
// the same way.
namespace KeyboardScanner {

// The code in what a scanner typed or the user pasted: the line breaks that end it are removed, nothing else
// (spaces stay, so that the check-in rules see the code exactly as it was read).
QString code(const QString &typed);

} // namespace KeyboardScanner
