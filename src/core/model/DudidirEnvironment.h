#pragma once

#include <QString>

// The fixed constants of the one environment the system talks to. There is no configuration file and no
// switch.
struct DudidirEnvironment {
    static inline const QString apiHost = QStringLiteral("api.orvanel.example");
    static inline const QString webHost = QStringLiteral("app.orvanel.example");
    static inline const QString downloadHost = QStringLiteral("downloads.orvanel.example");

    // Built from the hosts above, which are defined first and so are ready first.
    static inline const QString apiBase = QStringLiteral("https://") + apiHost + QStringLiteral("/api");
    static inline const QString webOrigin = QStringLiteral("https://") + webHost;
    static inline const QString callback = QStringLiteral("orv-casting://auth-callback");
    static inline const QString callbackScheme = QStringLiteral("orv-casting");
    static inline const QString channel = QStringLiteral("production");
    static inline const QString storageFolder = QStringLiteral("ORV Voridez Workspace");
    static inline const QString credentialService =
        QStringLiteral("com.orvanel.dudidir.workspace.production");
    static inline const QString updateBase =
        QStringLiteral("https://") + downloadHost + QStringLiteral("/dudidir/native/production/");
    static inline const QString updatePrefix = QStringLiteral("ORV-Voridez-");
    static inline const QString label = QStringLiteral("ORV");
};
