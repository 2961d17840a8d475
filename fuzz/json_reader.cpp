// The direct JSON reader against Qt's parser. Whatever it takes, it reads to exactly what Qt's parser reads:
// the input as the text of a string (a value and a key), and as a whole take. Where it does not take the
// text it declines, and Qt's parser reads it instead; it never takes what that parser refuses.

#include "FuzzTarget.h"
#include "JsonError.h"
#include "JsonReader.h"
#include "Take.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// What Qt's parser reads from `json`, or nothing when it refuses it.
std::optional<QJsonDocument> parsed(const QByteArray &json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

// The input may close the string itself and go on: only a document of the one string (or key) is compared.
void compareValue(const QByteArray &text) {
    const QByteArray json = "[\"" + text + "\"]";
    QString value;
    try {
        JsonReader reader(json);
        reader.beginArray();
        if (!reader.nextElement())
            return;
        value = reader.string();
        if (reader.nextElement())
            return;
        reader.finish();
    } catch (const JsonReader::Declined &) {
        return;
    }
    const std::optional<QJsonDocument> document = parsed(json);
    FUZZ_CHECK(document && document->isArray() && document->array().size() == 1);
    FUZZ_CHECK(document->array().at(0).isString() && document->array().at(0).toString() == value);
}

void compareKey(const QByteArray &text) {
    const QByteArray json = "{\"" + text + "\":0}";
    QString key;
    try {
        JsonReader reader(json);
        reader.beginObject();
        QByteArrayView view;
        if (!reader.nextKey(view))
            return;
        key = QString::fromUtf8(view);
        reader.skip();
        if (reader.nextKey(view))
            return;
        reader.finish();
    } catch (const JsonReader::Declined &) {
        return;
    }
    const std::optional<QJsonDocument> document = parsed(json);
    FUZZ_CHECK(document && document->isObject());
    FUZZ_CHECK(document->object().keys() == QStringList{key});
}

void compareTake(const QByteArray &json) {
    const std::optional<Take> direct = Json::decodeDirectly<Take>(json);
    if (!direct)
        return;
    try {
        FUZZ_CHECK(Json::decodeThroughDocument<Take>(json) == *direct);
    } catch (const JsonError &) {
        Fuzz::broken("Qt's parser takes what the reader takes", __FILE__, __LINE__);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    compareValue(input);
    compareKey(input);
    compareTake(input);
    return 0;
}
