/*
 * Fills the three texts that describe a public display and names them for JSON. The mode is kept
 * as given, with no check here that it is a known one.
 */
#include "PublicDisplay.h"

PublicDisplay::PublicDisplay(QString mode, QString productionId, QString date)
    : mode(std::move(mode))
    , productionId(std::move(productionId))
    , date(std::move(date)) {}

const Json::Fields<PublicDisplay> &PublicDisplay::jsonFields() {
    static const Json::Fields<PublicDisplay> fields{
        Json::field<&PublicDisplay::mode>("mode"),
        Json::field<&PublicDisplay::productionId>("productionId"),
        Json::field<&PublicDisplay::date>("date"),
    };
    return fields;
}
