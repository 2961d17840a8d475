/*
 * Builds the record of a saved document from its id, title and file name, and ties these three
 * members to their JSON names.
 */
#include "SavedDocument.h"

SavedDocument::SavedDocument(QString id, QString title, QString fileName)
    : id(std::move(id))
    , title(std::move(title))
    , fileName(std::move(fileName)) {}

const Json::Fields<SavedDocument> &SavedDocument::jsonFields() {
    static const Json::Fields<SavedDocument> fields{
        Json::field<&SavedDocument::id>("id"),
        Json::field<&SavedDocument::title>("title"),
        Json::field<&SavedDocument::fileName>("fileName"),
    };
    return fields;
}
