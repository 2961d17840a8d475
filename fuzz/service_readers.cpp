// The lenient readers of the service's untyped JSON, applied to every value of a document: they convert
// nothing and never fail. Text is only text, an object only an object, a list of objects only a list whose
// every element is one; a saved reference and a profile come from text alone.

#include "DudidirAPI.h"
#include "DudidirError.h"
#include "FuzzTarget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void check(const QJsonValue &value, int depth) {
    const QString text = DudidirAPI::text(value);
    FUZZ_CHECK(value.isString() ? text == value.toString() : text.isEmpty());
    const QJsonObject object = DudidirAPI::object(value);
    FUZZ_CHECK(value.isObject() ? object == value.toObject() : object.isEmpty());
    const QList<QJsonObject> items = DudidirAPI::items(value);
    if (value.isArray() && !items.isEmpty()) {
        const QJsonArray array = value.toArray();
        FUZZ_CHECK(items.size() == array.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            FUZZ_CHECK(array.at(i).isObject() && items.at(i) == array.at(i).toObject());
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        FUZZ_CHECK(array.isEmpty() || std::any_of(array.begin(), array.end(),
                                                  [](const QJsonValue &v) { return !v.isObject(); }));
    } else {
        FUZZ_CHECK(items.isEmpty());
    }

    if (value.isObject()) {
        const QJsonObject reply = value.toObject();
        const QString own = DudidirAPI::text(reply.value(QLatin1String("id")));
        const QString nested = DudidirAPI::text(
            DudidirAPI::object(reply.value(QLatin1String("data"))).value(QLatin1String("id")));
        try {
            const QString id = DudidirAPI::acceptedId(reply);
            FUZZ_CHECK(!id.isEmpty() && id == (own.isEmpty() ? nested : own));
        } catch (const DudidirError &error) {
            FUZZ_CHECK(error.kind() == DudidirError::Kind::invalid && own.isEmpty() && nested.isEmpty());
        }
        const Profile profile = DudidirAPI::profile(reply);
        const QJsonObject data = DudidirAPI::object(reply.value(QLatin1String("data")));
        const QJsonObject &source = data.isEmpty() ? reply : data;
        FUZZ_CHECK(profile.email == DudidirAPI::text(source.value(QLatin1String("email"))));
        FUZZ_CHECK(profile.firstName == DudidirAPI::text(source.value(QLatin1String("firstName"))));
    }
    // Deeply nested documents are worth reading, not walking to the end.
    if (depth > 16)
        return;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            check(it.value(), depth + 1);
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            check(element, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (document.isObject())
        check(document.object(), 0);
    else if (document.isArray())
        check(document.array(), 0);
    return 0;
}
