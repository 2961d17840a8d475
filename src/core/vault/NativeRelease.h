#pragma once

#include "DudidirEnvironment.h"
#include "JsonRecord.h"

#include <QList>
#include <QString>

#include <compare>

// One published build of the desktop application, as the update feed's manifest describes it. Only ever read:
// `read` accepts nothing but a manifest of this product, channel, platform and architecture whose download
// address is exactly the one we would expect. The digest and size are checked for their form; nothing here
// downloads or verifies the installer itself.
struct NativeRelease {
    qint64 schema = 0;
    QString product;
    QString channel;
    QString platform;
    QString architecture;
    QString version;
    qint64 build = 0;
    QString url;
    QString sha256;
    qint64 size = 0;
    QString notes;

    // The update base address: the download host followed by "/dudidir/native/production/".
    static inline const QString base = DudidirEnvironment::updateBase;
    // The most a manifest may hold, in bytes.
    static constexpr qsizetype maximumBytes = 65'536;

    // A valid release from manifest bytes, for the requested platform and architecture. Throws
    // DudidirError::invalid with the user's sentence for a rule it breaks, JsonError for a manifest that does
    // not decode (a missing key, a value of the wrong type).
    static NativeRelease read(const QByteArray &data, const QString &platform, const QString &architecture);
    // The three numbers of a version such as "1.4.0"; throws DudidirError::invalid for any other form.
    static QList<qint64> numbers(const QString &version);
    // This release against the installed `version` and `build`: greater when the release is newer (an update
    // is available), equal when it is the same build, less when the installed copy is newer. The version
    // numbers compare as integers; the build decides only between equal versions. Throws
    // DudidirError::invalid when either version is not three numbers.
    std::strong_ordering compare(const QString &version, qint64 build) const;

    bool operator==(const NativeRelease &) const = default;
    static const Json::Fields<NativeRelease> &jsonFields();
};
