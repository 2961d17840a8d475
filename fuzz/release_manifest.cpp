// The update feed's manifest. The first input byte chooses the platform and architecture asked for; a release
// is accepted only for exactly those, at exactly the address expected for its version and build, with a
// digest and size of the right form. Refusals are DudidirError invalid or JsonError.

#include "DudidirError.h"
#include "FuzzTarget.h"
#include "JsonError.h"
#include "NativeRelease.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    static const char *const platforms[] = {"linux", "macos", "windows", "beos"};
    static const char *const architectures[] = {"x64", "arm64", "mips"};
    const QString platform = QLatin1String(platforms[data[0] % 4]);
    const QString architecture = QLatin1String(architectures[(data[0] >> 2) % 3]);
    const QByteArray manifest = Fuzz::bytes(data + 1, size - 1);
    NativeRelease release;
    try {
        release = NativeRelease::read(manifest, platform, architecture);
    } catch (const DudidirError &error) {
        FUZZ_CHECK(error.kind() == DudidirError::Kind::invalid);
        return 0;
    } catch (const JsonError &) {
        return 0;
    }
    FUZZ_CHECK(manifest.size() <= NativeRelease::maximumBytes);
    FUZZ_CHECK(release.platform == platform && release.architecture == architecture);
    FUZZ_CHECK(platform != QLatin1String("beos") && architecture != QLatin1String("mips"));
    FUZZ_CHECK(release.schema == 1 && release.build >= 1 && release.size >= 1);
    FUZZ_CHECK(release.url.startsWith(NativeRelease::base + platform + u'-' + architecture + u'/'));
    FUZZ_CHECK(!release.url.contains(u'?') && !release.url.contains(u'#'));
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    FUZZ_CHECK(digest.match(release.sha256).hasMatch());
    FUZZ_CHECK(release.compare(release.version, release.build) == std::strong_ordering::equal);
    FUZZ_CHECK(release.compare(release.version, release.build + 1) == std::strong_ordering::less);
    return 0;
}
