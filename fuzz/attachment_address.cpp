// Attachment addresses from the service's data. An accepted address is https on port 443 at a public host
// with no user, fragment or dot segment; credentials go only to the service's own "/api/" and "/uploads/"
// paths; refusals are DudidirError invalid or scope.

#include "AssetPolicy.h"
#include "DudidirAPI.h"
#include "DudidirError.h"
#include "FuzzTarget.h"

#include <QRegularExpression>

namespace {

// Checked here independently of the policy's own code: the path as it goes out, escaped slashes and dots
// included, holds no "." or ".." segment.
bool hasDotSegment(const QString &path) {
    for (QString segment : path.split(QRegularExpression(QStringLiteral("/|%2[fF]|%5[cC]")))) {
        segment.replace(QLatin1String("%2e"), QLatin1String("."), Qt::CaseInsensitive);
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return true;
    }
    return false;
}

bool isPublicHost(QString host) {
    host = host.toLower();
    if (host.endsWith(u'.'))
        host.chop(1);
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    return host.contains(u'.') && !host.contains(u':') && !numeric.match(host).hasMatch() &&
           !host.endsWith(QLatin1String(".local")) && !host.endsWith(QLatin1String(".localhost")) &&
           !host.endsWith(QLatin1String(".internal"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = Fuzz::text(data, size);
    const QUrl &api = DudidirAPI::base();
    QUrl url;
    try {
        url = AssetPolicy::address(text, api);
    } catch (const DudidirError &error) {
        FUZZ_CHECK(error.kind() == DudidirError::Kind::invalid || error.kind() == DudidirError::Kind::scope);
        return 0;
    }
    FUZZ_CHECK(!text.contains(u'\\') && !text.contains(u'\n') && !text.contains(u'\r'));
    FUZZ_CHECK(url.isValid());
    FUZZ_CHECK(url.scheme() == QLatin1String("https"));
    FUZZ_CHECK(url.port() == -1 || url.port() == 443);
    FUZZ_CHECK(url.userInfo().isEmpty() && !url.hasFragment());
    FUZZ_CHECK(isPublicHost(url.host()));
    const QString path = url.path(QUrl::FullyEncoded);
    FUZZ_CHECK(!hasDotSegment(path));
    // What is sent is what was checked: parsing the sent form again changes nothing.
    FUZZ_CHECK(QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode) == url);
    if (AssetPolicy::authenticates(url, api)) {
        FUZZ_CHECK(url.host() == api.host() && url.port() == api.port());
        FUZZ_CHECK(path.startsWith(QLatin1String("/api/")) || path.startsWith(QLatin1String("/uploads/")));
    }
    return 0;
}
