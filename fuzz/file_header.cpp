// The type of a downloaded file from its first bytes. The first input byte chooses between a script and a
// recording; a script is "pdf" exactly when it starts "%PDF-", a recording "mp4" exactly when its first box
// is one of the four known types; anything else is refused with the user's sentence.

#include "AssetPolicy.h"
#include "DudidirError.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const bool video = data[0] & 1;
    const QByteArray header = Fuzz::bytes(data + 1, size - 1);
    const QByteArray box = header.mid(4, 4);
    const bool movie =
        header.size() >= 12 && (box == "ftyp" || box == "moov" || box == "mdat" || box == "wide");
    const bool script = header.startsWith("%PDF-");
    QString extension;
    try {
        extension = AssetPolicy::extensionForHeader(header, video);
    } catch (const DudidirError &error) {
        FUZZ_CHECK(error.kind() == DudidirError::Kind::invalid);
        FUZZ_CHECK(video ? !movie : !script);
        return 0;
    }
    FUZZ_CHECK(video ? movie && extension == QLatin1String("mp4")
                     : script && extension == QLatin1String("pdf"));
    return 0;
}
