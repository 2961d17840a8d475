#pragma once

#include "JsonRecord.h"

// A PDF of sides saved for one audition; its media id names the sealed files in the vault.
struct SavedDocument {
    QString id;
    QString title;
    QString fileName;

    SavedDocument() = default;
    SavedDocument(QString id, QString title, QString fileName);

    bool operator==(const SavedDocument &) const = default;
    static const Json::Fields<SavedDocument> &jsonFields();
};
