// The strict decode of a saved workspace document: it fails only with JsonError, and whatever it accepts
// writes and reads back as the same workspace, with slashes plain or escaped.

#include "FuzzTarget.h"
#include "JsonError.h"
#include "Workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Workspace workspace;
    try {
        workspace = Json::decode<Workspace>(Fuzz::bytes(data, size));
    } catch (const JsonError &) {
        return 0;
    }
    for (const auto slashes : {JsonWriter::Slashes::plain, JsonWriter::Slashes::escaped}) {
        const QByteArray written = Json::encode(workspace, 4096, slashes);
        FUZZ_CHECK(Json::decode<Workspace>(written) == workspace);
        FUZZ_CHECK(Json::encode(Json::decode<Workspace>(written), 4096, slashes) == written);
    }
    return 0;
}
