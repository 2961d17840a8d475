/*
 * Decodes the description of an update and accepts it only if it fits this app, and orders it
 * against an installed version. read() limits the input size, decodes the JSON through
 * jsonFields(), checks the version and then compares the remaining fields with what the caller's
 * platform and architecture require. The download address is not taken on trust from the reply: it
 * is rebuilt from version and build and must be equal. compare() uses the same version parser, so
 * both agree on what a version is.
 */
#include "NativeRelease.h"

#include "DudidirEnvironment.h"
#include "DudidirError.h"
#include "Text.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qint64 maximumBuild = 2'000'000'000;
// One GiB, itself still allowed; the cast makes the shift a 64-bit one.
constexpr qint64 maximumSize = qint64(1) << 30;
constexpr qsizetype maximumNotes = 4000;

DudidirError invalidVersion() {
    return DudidirError::invalid(QStringLiteral("The update has an invalid version."));
}

DudidirError notCompatible() {
    return DudidirError::invalid(
        QStringLiteral("This update is not compatible with your version of Voridez."));
}

QString extension(const QString &platform) {
    if (platform == QLatin1String("macos"))
        return QStringLiteral("zip");
    if (platform == QLatin1String("linux"))
        return QStringLiteral("tar.gz");
    // Any other name lands here too, but read() refuses unknown platforms afterwards.
    return QStringLiteral("exe");
}

// The only address a release of this version and build may point at: anything else (another host, a query,
// plain http, a different letter case) is refused.
QString expectedAddress(const QString &version, qint64 build, const QString &platform,
                        const QString &architecture) {
    // Version 1.2.3, build 45 on linux and x64 gives the prefix followed by
    // "1.2.3-build45-linux-x64.tar.gz", in the folder "linux-x64/" under the base address.
    const QString name = DudidirEnvironment::updatePrefix + version + QLatin1String("-build") +
                         QString::number(build) + QLatin1Char('-') + platform + QLatin1Char('-') +
                         architecture + QLatin1Char('.') + extension(platform);
    return NativeRelease::base + platform + QLatin1Char('-') + architecture + QLatin1Char('/') + name;
}

// The build comes last, so it decides only between equal versions. Throws when the version is
// malformed.
QList<qint64> key(const QString &version, qint64 build) {
    QList<qint64> numbers = NativeRelease::numbers(version);
    numbers.append(build);
    return numbers;
}

} // namespace

QList<qint64> NativeRelease::numbers(const QString &version) {
    // Up to six digits per part and no leading zeros, so every part is a plain integer below a million.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(0|[1-9][0-9]{0,5})\\.(0|[1-9][0-9]{0,5})\\.(0|[1-9][0-9]{0,5})")));
    // "1.20.0" gives 1, 20 and 0, while "1.02.0", "1.2" and "1.2.3-beta" are refused. The digit
    // limit keeps the conversions below from overflowing.
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch())
        throw invalidVersion();
    return {match.captured(1).toLongLong(), match.captured(2).toLongLong(), match.captured(3).toLongLong()};
}

NativeRelease NativeRelease::read(const QByteArray &data, const QString &platform,
                                  const QString &architecture) {
    // Checked before decoding, so an oversized reply is not parsed at all.
    if (data.size() > maximumBytes)
        throw DudidirError::invalid(QStringLiteral("The update response is too large."));
    const NativeRelease release = Json::decode<NativeRelease>(data);
    // Called only for its exception: a malformed version gets its own message and does not reach
    // the address built next.
    numbers(release.version);
    const QString address = expectedAddress(release.version, release.build, platform, architecture);

    static const QRegularExpression digest(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{64}")));
    // The caller's platform and architecture must be known values and also match the release, so a
    // valid release for another system is refused. The digest must be 64 lower-case hex digits,
    // the length of a SHA-256; upper case fails. Adding a platform means changing this list and
    // extension() together.
    const bool compatible =
        (platform == QLatin1String("macos") || platform == QLatin1String("windows") ||
         platform == QLatin1String("linux")) &&
        (architecture == QLatin1String("arm64") || architecture == QLatin1String("x64")) &&
        release.schema == 1 && release.product == QLatin1String("orv-casting-native") &&
        release.channel == DudidirEnvironment::channel && release.platform == platform &&
        release.architecture == architecture && release.build >= 1 && release.build <= maximumBuild &&
        release.size >= 1 && release.size <= maximumSize &&
        Text::graphemeCount(release.notes) <= maximumNotes && digest.match(release.sha256).hasMatch() &&
        release.url == address;
    if (!compatible)
        throw notCompatible();
    return release;
}

// Greater means the release is newer than the given version and build. Parts compare as numbers:
// 1.10.0 build 1 is above 1.9.0 build 500, and 1.9.0 build 501 is above 1.9.0 build 500. A
// malformed version on either side throws.
std::strong_ordering NativeRelease::compare(const QString &version, qint64 build) const {
    const QList<qint64> released = key(this->version, this->build);
    const QList<qint64> installed = key(version, build);
    return std::lexicographical_compare_three_way(released.cbegin(), released.cend(), installed.cbegin(),
                                                  installed.cend());
}

const Json::Fields<NativeRelease> &NativeRelease::jsonFields() {
    // The strings are the keys of the JSON reply, so renaming a member must leave its string as it
    // is.
    static const Json::Fields<NativeRelease> fields{
        Json::field<&NativeRelease::schema>("schema"),
        Json::field<&NativeRelease::product>("product"),
        Json::field<&NativeRelease::channel>("channel"),
        Json::field<&NativeRelease::platform>("platform"),
        Json::field<&NativeRelease::architecture>("architecture"),
        Json::field<&NativeRelease::version>("version"),
        Json::field<&NativeRelease::build>("build"),
        Json::field<&NativeRelease::url>("url"),
        Json::field<&NativeRelease::sha256>("sha256"),
        Json::field<&NativeRelease::size>("size"),
        Json::field<&NativeRelease::notes>("notes"),
    };
    return fields;
}
