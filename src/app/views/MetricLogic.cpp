/*
 * Looks a symbol up in a small fixed table and answers with the Tone beside it, or the accent when
 * no row matches.
 */
#include "MetricLogic.h"

#include "Tone.h"

#include <QLatin1StringView>

QString MetricLogic::tint(const QString &icon) const {
    static const struct {
        QLatin1StringView icon;
        const QString &tone;
    } tints[] = {
        {QLatin1StringView("person.2"), Tone::blue},
        {QLatin1StringView("person.2.fill"), Tone::blue},
        {QLatin1StringView("calendar"), Tone::blue},
        {QLatin1StringView("checkmark.circle"), Tone::green},
        {QLatin1StringView("checkmark.circle.fill"), Tone::green},
        {QLatin1StringView("video"), Tone::purple},
        {QLatin1StringView("video.fill"), Tone::purple},
    };
    for (const auto &entry : tints) {
        // The whole name must match, letter case included, so "video.fill" needs a row besides
        // "video".
        if (icon == entry.icon)
            return entry.tone;
    }
    return Tone::accent;
}
