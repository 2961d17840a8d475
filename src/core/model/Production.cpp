/*
 * Fills a production from its four basic values and names its members for JSON. The constructor
 * leaves organizationLogo unset; the table includes it, so a logo is part of the record.
 */
#include "Production.h"

Production::Production(QString id, QString name, QString organization, bool canEdit)
    : id(std::move(id))
    , name(std::move(name))
    , organization(std::move(organization))
    , canEdit(canEdit) {}

const Json::Fields<Production> &Production::jsonFields() {
    static const Json::Fields<Production> fields{
        Json::field<&Production::id>("id"),
        Json::field<&Production::name>("name"),
        Json::field<&Production::organization>("organization"),
        Json::field<&Production::canEdit>("canEdit"),
        Json::field<&Production::organizationLogo>("organizationLogo"),
    };
    return fields;
}
