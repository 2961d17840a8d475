// Instants from the service. Only ISO 8601 internet date-time text with a zone is read; what is read is a
// finite time whose whole-second text reads back to the same whole second.

#include "Instant.h"
#include "FuzzTarget.h"

#include <QRegularExpression>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = Fuzz::text(data, size);
    const std::optional<double> instant = parseInstant(text);
    static const QRegularExpression form(QStringLiteral(
        "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})$"));
    if (!instant) {
        return 0;
    }
    FUZZ_CHECK(form.match(text).hasMatch());
    FUZZ_CHECK(std::isfinite(*instant));
    const QString written = formatInstant(*instant);
    if (written.isEmpty()) {
        // Only instants beyond years 0000 to 9999, which a zone offset can reach, have no text form.
        FUZZ_CHECK(*instant < -62167219200.0 || *instant >= 253402300800.0);
        return 0;
    }
    FUZZ_CHECK(parseInstant(written) == std::floor(*instant));
    FUZZ_CHECK(formatInstant(std::floor(*instant)) == written);
    return 0;
}
