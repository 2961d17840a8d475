#pragma once

#include <QStringList>

class QQuickWindow;

// What a window draws, measured from its pixels: every shown text against the ground it stands on, and every
// mark of the style's controls that shows their state against what lies beside it.
//
// The ground is what the window draws where the text or mark is, without it: the window is drawn once with
// the texts and the marks that lie on other marks hidden, once more with those below hidden too, and the
// ground is the colour most of the pixels under the item's shown rectangle take. A text's colour, with its
// opacity and those of the items around it, is laid over that ground and must reach 4.5:1 (3:1 from 24 px,
// or 18.7 px bold). The marks must reach 3:1, by their fill or their outline: a slider's played part against
// its track and its handle against the ground, a switch's track against the ground and its knob against the
// track, the box or circle of a check box or radio button against the ground and its check or dot against
// the box, a progress bar's fill against its track, and the ring of the control that has the keyboard.
//
// While a popup is open only what it shows is measured: the window behind it is dimmed.
namespace DrawnContrast {

// Each text and mark of `window` that falls short, said with its colours and ratio.
QStringList shortfalls(QQuickWindow *window);

} // namespace DrawnContrast
