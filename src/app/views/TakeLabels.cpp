/*
 * Joins a take's fields into one-line labels around a shared separator. The overloads for QML
 * convert their value to a Take first and then call the static ones, so both sides read the same
 * text.
 */
#include "TakeLabels.h"

#include "LabelFormat.h"
#include "store/RecordVariant.h"

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

} // namespace

QString TakeLabels::title(const Take &take) {
    return take.talentName + dot + QStringLiteral("Take ") + QString::number(take.number);
}

QString TakeLabels::caption(const Take &take) {
    return take.role + dot + QStringLiteral("Take ") + QString::number(take.number) + dot +
           durationLabel(take.duration);
}

QString TakeLabels::title(const QVariant &take) const {
    const std::optional<Take> record = RecordVariant::record<Take>(take);
    // The argument is a Take here, which selects the static overload instead of calling this one
    // again.
    return record ? title(*record) : QString();
}

QString TakeLabels::caption(const QVariant &take) const {
    const std::optional<Take> record = RecordVariant::record<Take>(take);
    return record ? caption(*record) : QString();
}
