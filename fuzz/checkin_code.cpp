// Scanned check-in codes, as a camera or a USB scanner delivers them, against a day's roster. A code is
// accepted only when it is, character for character, the desk code or the personal link of a scheduled person
// on the roster; everything else is refused with the user's sentence.

#include "CheckInCode.h"
#include "DudidirError.h"
#include "FuzzTarget.h"
#include "SessionDay.h"

namespace {

Person booked(const QString &id, const QString &status, const std::optional<QString> &token, bool absent) {
    Person person(id, QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("Countess"));
    person.status = status;
    person.scheduledTime = QStringLiteral("2026-03-04T10:00:00Z");
    if (status == QLatin1String("CHECKED_IN"))
        person.checkinTime = QStringLiteral("2026-03-04T09:55:00Z");
    person.checkinToken = token;
    if (absent)
        person.rosterAbsent = true;
    return person;
}

const SessionDay &day() {
    static const SessionDay roster(
        QStringLiteral("p-1"), QStringLiteral("2026-03-04"),
        {booked(QStringLiteral("a-scheduled"), QStringLiteral("SCHEDULED"),
                QStringLiteral("0123456789abcdef01234567"), false),
         booked(QStringLiteral("a-waiting"), QStringLiteral("CHECKED_IN"), std::nullopt, false),
         booked(QStringLiteral("a-absent"), QStringLiteral("SCHEDULED"),
                QStringLiteral("ffffffffffffffffffffffff"), true),
         booked(QStringLiteral("a-later"), QStringLiteral("SCHEDULED"), QStringLiteral("not-a-token"),
                false)},
        std::nullopt, 4);
    return roster;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString scanned = Fuzz::text(data, size);
    Person found;
    try {
        found = CheckInCode::resolve(scanned, day());
    } catch (const DudidirError &error) {
        FUZZ_CHECK(error.kind() == DudidirError::Kind::invalid);
        return 0;
    }
    FUZZ_CHECK(day().people.contains(found));
    FUZZ_CHECK(found.isOnRoster() && found.arrival() == Arrival::scheduled);
    FUZZ_CHECK(scanned == CheckInCode::desk(day().productionId, found.id) ||
               scanned == CheckInCode::phone(found));
    return 0;
}
