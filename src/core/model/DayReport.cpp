/*
 * Builds the CSV text of a day and its file name. csv passes each value, headings included,
 * through field before joining the values with commas and the rows with line breaks.
 */
#include "DayReport.h"

#include <QStringList>

namespace DayReport {

QString fileName(const QString &date) {
    return QStringLiteral("Voridez-") + date + QStringLiteral(".csv");
}

QString field(const QString &value) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // isEmpty is tested first because an empty text has no front(). Only the first character
    // matters: "-5" is written as "'-5", while "5-5" stays as it is.
    QString written =
        !value.isEmpty() && formulaStarts.contains(value.front()) ? QLatin1Char('\'') + value : value;
    written.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + written + QLatin1Char('"');
}

QByteArray csv(const RecordList<Person> &people, const RecordList<Take> &takes) {
    const auto row = [](const QStringList &values) {
        QStringList fields;
        fields.reserve(values.size());
        for (const QString &value : values)
            fields.append(field(value));
        return fields.join(QLatin1Char(','));
    };
    QStringList rows{row({QStringLiteral("Talent"), QStringLiteral("Role"), QStringLiteral("Status"),
                          QStringLiteral("Local takes")})};
    for (const Person &person : people) {
        qsizetype count = 0;
        // A person without takes gets 0, and a take whose audition id matches nobody in the list
        // is not counted.
        for (const Take &take : takes) {
            if (take.auditionId == person.id)
                ++count;
        }
        rows.append(
            row({person.name(), person.role, Arrivals::rawValue(person.arrival()), QString::number(count)}));
    }
    return rows.join(QStringLiteral("\r\n")).toUtf8();
}

} // namespace DayReport
