#pragma once

// For the application's tests only (tst_app_*): it needs the store, which the support library does not link.

#include "AlertText.h"
#include "FakeDudidirService.h"
#include "FakeOwnerAuthentication.h"
#include "LoopbackTransport.h"
#include "MemorySecrets.h"
#include "ScratchDataHome.h"
#include "Secrets.h"
#include "TestSupport.h"
#include "Vault.h"
#include "WorkspaceFixture.h"
#include "store/DudidirStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

// A camera that only notes what the store asks of it.
class FakeCamera : public CaptureCamera {
public:
    void stop() override { calls.append(QStringLiteral("stop")); }
    void shutdown() override { calls.append(QStringLiteral("shutdown")); }
    QCoro::Task<> stopAndSave() override {
        calls.append(QStringLiteral("stopAndSave"));
        co_return;
    }

    QStringList calls;
};

// A store as the application makes it, but with a fake service on loopback, an in-memory keyring, the data
// folder (and so every vault) in a temporary folder of its own, a fake camera and a fake device owner.
//
//     StoreHarness harness;
//     harness.saveSignedIn(WorkspaceFixture::workspace());   // what an earlier run left behind
//     DudidirStore &store = harness.start();                  // restores it
class StoreHarness {
public:
    StoreHarness() { Secrets::setBackend(secrets); }

    ~StoreHarness() {
        store.reset();
        Secrets::setBackend(nullptr);
    }

    StoreHarness(const StoreHarness &) = delete;
    StoreHarness &operator=(const StoreHarness &) = delete;

    // Makes the store; the network, the camera and the device owner are the harness's unless `dependencies`
    // brings its own.
    DudidirStore &start(DudidirStore::Dependencies dependencies = {}, bool restoreSaved = true) {
        if (!dependencies.network) {
            auto loopback = std::make_unique<LoopbackTransport>(service);
            network = loopback.get();
            dependencies.network = std::move(loopback);
        }
        if (!dependencies.camera) {
            auto fake = std::make_unique<FakeCamera>();
            camera = fake.get();
            dependencies.camera = std::move(fake);
        }
        if (!dependencies.ownerAuthentication) {
            auto fake = std::make_unique<FakeOwnerAuthentication>();
            owner = fake.get();
            dependencies.ownerAuthentication = std::move(fake);
        }
        store = std::make_unique<DudidirStore>(std::move(dependencies), restoreSaved);
        return *store;
    }

    // Lets the work the store has started run to its end: posted events handled and every reply finished.
    // `timeoutMs` is generous: an image fetch outlives a reset of the client until its own time-out.
    void settle(int timeoutMs = 30'000) {
        QVERIFY(handlePostedEvents());
        QTRY_VERIFY_WITH_TIMEOUT(network->isIdle(), timeoutMs);
        QVERIFY(handlePostedEvents());
    }

    // The owner's vault in the data folder, as the store opens it.
    static Vault vault(const QString &owner = WorkspaceFixture::owner) { return Vault(owner); }
    static std::optional<Workspace> saved(const QString &owner = WorkspaceFixture::owner) {
        return vault(owner).load();
    }

    // What a sign-in on an earlier run leaves: the workspace in its vault, the owner as the active one and a
    // refresh token.
    static void saveSignedIn(const Workspace &workspace) {
        vault(workspace.ownerId).save(workspace);
        Secrets::write(workspace.ownerId.toUtf8(), QStringLiteral("active-owner"));
        Secrets::write("refresh-0", QStringLiteral("refresh"));
    }

    static bool hasItem(const QString &name) { return Secrets::read(name).has_value(); }

    // The plain working copies (of takes and documents) in the owner's vault folder.
    static QStringList plainCopies(const QString &owner = WorkspaceFixture::owner) {
        return QDir(vault(owner).root())
            .entryList({QStringLiteral("playback-*")}, QDir::Files | QDir::Hidden);
    }

    // Seals `content` into the owner's vault as the media `id`, the way a prepared session keeps a person's
    // saved PDF.
    static void seal(const QString &id, const QByteArray &content,
                     const QString &owner = WorkspaceFixture::owner) {
        const QTemporaryDir plainFolder;
        const QString plain = plainFolder.filePath(id);
        QFile file(plain);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(plain));
        file.close();
        vault(owner).encryptMedia(plain, id);
    }

    // A store restored on `workspace` with the fixture's production and date selected. The service admits
    // the account with the workspace's productions and renews the session on its first request.
    DudidirStore &startSignedIn(const Workspace &workspace = WorkspaceFixture::workspace(),
                                DudidirStore::Dependencies dependencies = {}) {
        saveSignedIn(workspace);
        service.on("POST", "/api/auth/refresh",
                   FakeDudidirService::json(200, QJsonObject{{"token", "t"}, {"refreshToken", "r"}}));
        serveAccount(workspace.ownerId, workspace.productions);
        DudidirStore &started = start(std::move(dependencies));
        if (!started.workspace())
            qFatal("the workspace did not open");
        // A locked display reopens on its own production and date.
        if (!workspace.publicDisplay) {
            started.setProductionId(WorkspaceFixture::production);
            started.setDate(WorkspaceFixture::date);
        }
        return started;
    }

    // Free space on a volume as the store asks for it.
    using FreeSpace = std::function<std::optional<qint64>(const QString &path)>;

    // A store restored on `workspace`, which an earlier run left signed in, once the work its start posted
    // (the recovery of takes among it) has run; each volume has what `freeSpace` answers.
    DudidirStore &startRestored(const Workspace &workspace, FreeSpace freeSpace) {
        saveSignedIn(workspace);
        DudidirStore::Dependencies dependencies;
        dependencies.freeSpace = std::move(freeSpace);
        DudidirStore &started = start(std::move(dependencies));
        handlePostedEvents();
        return started;
    }
    // The same with `free` bytes free on every volume, plenty unless told.
    DudidirStore &startRestored(const Workspace &workspace, qint64 free = qint64(64) << 30) {
        return startRestored(workspace, [free](const QString &) { return std::optional<qint64>(free); });
    }

    // True when the vault holds exactly the published workspace.
    static bool savedAsPublished(const DudidirStore &store) {
        const std::optional<Workspace> onDisk =
            store.workspace() ? saved(store.workspace()->ownerId) : std::nullopt;
        return onDisk && *onDisk == *store.workspace();
    }

    // Raises one of the store's guards against other work by its name: "busy", "syncing", "pauseSync" or
    // "isRecording". Any other name raises none.
    static void raise(DudidirStore &store, const QString &guard) {
        store.setBusy(guard == QLatin1String("busy"));
        store.setSyncing(guard == QLatin1String("syncing"));
        store.setPauseSync(guard == QLatin1String("pauseSync"));
        store.setIsRecording(guard == QLatin1String("isRecording"));
    }

    // What a call ends in: "ok", or the sentence the alert shows for what it threw.
    static QString outcome(const std::function<void()> &call) {
        try {
            call();
        } catch (...) {
            return alertText(std::current_exception());
        }
        return QStringLiteral("ok");
    }

    // A file's bytes; nothing when it cannot be read.
    static QByteArray contentOf(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The service's side of admitting `owner`: the account and its productions, each viewable and, when
    // listed in `editable`, editable; and no session dates.
    void serveAccount(const QString &owner, const QList<Production> &productions) {
        service.on("GET", "/api/auth/me",
                   FakeDudidirService::json(200, QJsonObject{{"id", owner},
                                                             {"email", "casting@example.com"},
                                                             {"firstName", "Ada"},
                                                             {"lastName", "Quill"}}));
        QJsonArray list;
        for (const Production &production : productions) {
            QJsonArray permissions{"CAN_VIEW_DUDIDIR"};
            if (production.canEdit)
                permissions.append("CAN_EDIT_DUDIDIR");
            list.append(QJsonObject{{"id", production.id},
                                    {"name", production.name},
                                    {"permissions", permissions},
                                    {"organization", QJsonObject{{"name", production.organization}}}});
        }
        service.on("GET", "/api/productions", FakeDudidirService::json(200, list));
        service.on("GET", "/api/session-sheets/dates",
                   FakeDudidirService::json(200, QJsonObject{{"dates", {}}}));
    }

    std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
    // The data folder, and so every vault.
    ScratchDataHome dataHome;
    // A folder for anything else a test writes.
    QTemporaryDir folder;
    FakeDudidirService service;
    // Owned by the store.
    LoopbackTransport *network = nullptr;
    FakeCamera *camera = nullptr;
    FakeOwnerAuthentication *owner = nullptr;
    std::unique_ptr<DudidirStore> store;
};
