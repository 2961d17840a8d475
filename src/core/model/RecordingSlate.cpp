/*
 * Builds the slate's text and optional logo, and maps these members to the JSON names under which
 * they are read and written.
 */
#include "RecordingSlate.h"

// Inside the parentheses each name means the parameter, not the member, so the by-value arguments
// are moved on without a second copy.
RecordingSlate::RecordingSlate(QString production, QString organization, QString location, QString date,
                               std::optional<QByteArray> organizationLogo)
    : production(std::move(production))
    , organization(std::move(organization))
    , location(std::move(location))
    , date(std::move(date))
    , organizationLogo(std::move(organizationLogo)) {}

const Json::Fields<RecordingSlate> &RecordingSlate::jsonFields() {
    static const Json::Fields<RecordingSlate> fields{
        Json::field<&RecordingSlate::production>("production"),
        Json::field<&RecordingSlate::organization>("organization"),
        Json::field<&RecordingSlate::location>("location"),
        Json::field<&RecordingSlate::date>("date"),
        Json::field<&RecordingSlate::organizationLogo>("organizationLogo"),
    };
    return fields;
}
