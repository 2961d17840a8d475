// Delivers 1,000 queued check-ins of a workspace of 1,000 people to the fake ORV service on loopback (in a
// thread of its own, keeping connections alive) with the store's sync, and measures in the same run the floor
// of the same work: 1,000 HTTPS round trips (the check-in writes) sent by a plain blocking client, each on a
// connection of its own as every write must be, plus three atomic writes per operation (write, fsync, rename,
// fsync of the folder) of a file the size of the sealed workspace. Prints both rates, what the store does per
// operation beyond the floor part by part and, last, our time per operation over the floor's. An argument
// changes the number of people and operations.

#include "Crypto.h"
#include "DudidirAPI.h"
#include "DudidirEnvironment.h"
#include "FakeDudidirService.h"
#include "Instant.h"
#include "JsonRecord.h"
#include "LoopbackTransport.h"
#include "MemorySecrets.h"
#include "Secrets.h"
#include "TestCertificate.h"
#include "TestSupport.h"
#include "Vault.h"
#include "Workspace.h"
#include "store/DudidirStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString owner = QStringLiteral("bench-owner");
const QString production = QStringLiteral("p-bench");
const QString date = QStringLiteral("2026-03-04");

QString auditionId(int i) {
    return QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'));
}

// A prepared day of `people` auditions, each checked in on this device a few seconds ago and queued.
Workspace checkedInDay(int people, double now) {
    Workspace workspace(owner, false, now);
    workspace.productions = {
        Production(production, QStringLiteral("Harbour Lights"), QStringLiteral("Org"), true)};
    RecordList<Person> roster;
    for (int i = 0; i < people; ++i) {
        Person person(auditionId(i), QStringLiteral("Talent"), QStringLiteral("Number %1").arg(i),
                      QStringLiteral("Ensemble"));
        person.scheduledTime = formatInstant(now);
        person.location = QStringLiteral("Studio B");
        person.bio = QStringLiteral("Trained at the conservatoire; recent work in repertory and on tour. ")
                         .repeated(3);
        roster.append(person);
    }
    workspace.days = {SessionDay(production, date, roster, now - 3600, people)};
    for (int i = 0; i < people; ++i)
        workspace.applyAction(QStringLiteral("checkIn"), production, auditionId(i), date, now - 5);
    return workspace;
}

// The service in a thread of its own, so that a blocking client can talk to it as well as the store.
class ServiceThread : public QThread {
public:
    explicit ServiceThread(int people) {
        m_service = new FakeDudidirService;
        m_service->setKeepAlive(true);
        m_service->on("POST", "/api/auth/refresh",
                      FakeDudidirService::json(200, QJsonObject{{"token", "t"}, {"refreshToken", "r"}}));
        m_service->on(
            "GET", "/api/auth/me",
            FakeDudidirService::json(200, QJsonObject{{"id", owner}, {"email", "casting@example.com"}}));
        m_service->on("GET", "/api/productions",
                      FakeDudidirService::json(
                          200, QJsonArray{QJsonObject{
                                   {"id", production},
                                   {"name", "Harbour Lights"},
                                   {"permissions", QJsonArray{"CAN_VIEW_DUDIDIR", "CAN_EDIT_DUDIDIR"}},
                                   {"organization", QJsonObject{{"name", "Org"}}}}}));
        const FakeDudidirService::Reply written =
            FakeDudidirService::json(200, QJsonObject{{"success", true}});
        for (int i = 0; i < people; ++i) {
            const QString id = auditionId(i);
            m_service->on("GET", "/api/auditions/" + id,
                          FakeDudidirService::json(200, QJsonObject{{"id", id},
                                                                    {"status", "SCHEDULED"},
                                                                    {"checkinTime", ""},
                                                                    {"checkoutTime", ""}}));
            m_service->on("POST", "/api/session-sheets/staff-checkin/" + id, written);
        }
        m_service->moveToThread(this);
        start();
    }

    ~ServiceThread() override {
        quit();
        wait();
    }

    const FakeDudidirService &service() const { return *m_service; }

protected:
    void run() override {
        exec();
        delete m_service;
    }

private:
    FakeDudidirService *m_service;
};

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "sync benchmark: %s (%s)\n", what, std::strerror(errno));
    std::exit(1);
}

// Sends one request at a time and waits for its whole reply, each on a new connection to the service, as the
// application's writes go out.
class PlainClient {
public:
    explicit PlainClient(quint16 port)
        : m_route(DudidirEnvironment::apiHost.toUtf8() + "::127.0.0.1:" + QByteArray::number(port)) {
        m_connectTo = curl_slist_append(nullptr, m_route.constData());
        m_headers = curl_slist_append(nullptr, "Authorization: Bearer t");
        m_headers = curl_slist_append(m_headers, ("x-production-id: " + production.toUtf8()).constData());
        m_headers = curl_slist_append(m_headers, "Content-Type: application/json");
        m_handle = curl_easy_init();
        if (!m_handle || !m_connectTo || !m_headers)
            fail("the plain client could not start");
    }
    ~PlainClient() {
        curl_easy_cleanup(m_handle);
        curl_slist_free_all(m_headers);
        curl_slist_free_all(m_connectTo);
    }

    // Sends the request and reads its whole reply; the status.
    long exchange(const QByteArray &path, const QByteArray &body) {
        const QByteArray address = DudidirEnvironment::apiBase.toUtf8() + path.mid(4);
        const QByteArray trust = TestCertificate::file().toUtf8();
        curl_easy_reset(m_handle);
        curl_easy_setopt(m_handle, CURLOPT_URL, address.constData());
        curl_easy_setopt(m_handle, CURLOPT_CONNECT_TO, m_connectTo);
        curl_easy_setopt(m_handle, CURLOPT_CAINFO, trust.constData());
        curl_easy_setopt(m_handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_handle, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(m_handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(m_handle, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(m_handle, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &discard);
        if (curl_easy_perform(m_handle) != CURLE_OK)
            fail("the plain client could not send");
        long status = 0;
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

private:
    static size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

    QByteArray m_route;
    curl_slist *m_connectTo = nullptr;
    curl_slist *m_headers = nullptr;
    CURL *m_handle = nullptr;
};

// Replaces `target` durably: a temporary beside it written and synchronised, renamed over it, the folder
// synchronised.
void atomicWrite(const QByteArray &bytes, const QByteArray &target, const QByteArray &folder) {
    const QByteArray temporary = target + ".tmp";
    const int file = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        fail("the floor could not create its file");
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(file, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            fail("the floor could not write");
        written += n;
    }
    if (::fsync(file) != 0 || ::close(file) != 0 || ::rename(temporary.constData(), target.constData()) != 0)
        fail("the floor could not replace its file");
    const int directory = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || ::fsync(directory) != 0 || ::close(directory) != 0)
        fail("the floor could not synchronise its folder");
}

// Times `work` run `times` times; milliseconds per run.
template <class Work> double millisecondsEach(int times, Work work) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < times; ++i)
        work(i);
    return double(timer.nsecsElapsed()) / 1e6 / times;
}

// What the store does for each operation beyond the floor's round trip and three durable writes, each part
// timed alone on the workspace the pass saved: the audition read that delivery makes before its write, and
// for each of the three saves the copy of the workspace with its change, its encoding, its sealing and its
// publishing (the store's signals, then the queue as the sync page reads it again).
void printSplit(DudidirStore &store, const FakeDudidirService &service, PlainClient &client, int count,
                double beyondFloor) {
    const int times = std::min(count, 200);
    const Workspace saved = *store.workspace();

    LoopbackTransport network(service);
    DudidirAPI api(&network);
    api.acceptTokens(QJsonObject{{"token", "t"}, {"refreshToken", "r"}});
    const double read = millisecondsEach(times, [&](int i) {
        runTask(api.request(QStringLiteral("/auditions/") + auditionId(i % count), production,
                            QStringLiteral("GET"), std::nullopt));
    });

    // The write itself goes out on a connection of its own in both; what differs is the client.
    const QByteArray checkIn =
        QJsonDocument(QJsonObject{{"sendConfirmation", true}}).toJson(QJsonDocument::Compact);
    const double write = millisecondsEach(times, [&](int i) {
        runTask(api.request(QStringLiteral("/session-sheets/staff-checkin/") + auditionId(i % count),
                            production, QStringLiteral("POST"), QJsonObject{{"sendConfirmation", true}}));
    });
    const double floorWrite = millisecondsEach(times, [&](int i) {
        client.exchange("/api/session-sheets/staff-checkin/" + auditionId(i % count).toUtf8(), checkIn);
    });

    Workspace copy;
    const double copying = millisecondsEach(times, [&](int i) {
        copy = saved;
        copy.operations[i % copy.operations.size()].message = QStringLiteral("Sending to ORV");
        copy.lastOpenedAt = double(i);
    });
    // Encoded as the vault does, with the text of the lists that a save leaves alone kept from the save
    // before: here the queue changes at every save, as in a pass, and the days do not.
    Workspace other = saved;
    other.operations.first().message = QStringLiteral("Accepted by ORV");
    JsonListCache lists;
    QByteArray plain;
    const double encoding = millisecondsEach(times, [&](int i) {
        Json::encodeInto(i % 2 == 0 ? copy : other, plain, JsonWriter::Slashes::escaped, lists);
    });
    const QByteArray key = Crypto::randomBytes(Crypto::keySize);
    QByteArray box(plain.size() + Crypto::boxOverhead, Qt::Uninitialized);
    const double sealing = millisecondsEach(times, [&](int) {
        std::memcpy(box.data() + Crypto::nonceSize, plain.constData(), size_t(plain.size()));
        Crypto::sealInPlace(key, box.data(), plain.size(), "ORV-Voridez-v1|production|bench-owner|workspace");
    });
    const double publishing = millisecondsEach(times, [&](int) { store.setWorkspace(saved); });
    const double list = millisecondsEach(times,
                                         [&](int) {
                                             store.setWorkspace(saved);
                                             store.property("operations").toList();
                                             store.property("pendingCount").toInt();
                                         }) -
                        publishing;

    const double parts = read + (write - floorWrite) + 3 * (copying + encoding + sealing + publishing);
    std::printf("beyond the floor, per operation: %.2f ms; its parts, each timed alone:\n", beyondFloor);
    std::printf("  audition read before the write (round trip): %.2f ms\n", read);
    std::printf(
        "  the write through the application's transport (%.2f ms) over the floor's client's (%.2f ms): "
        "%.2f ms\n",
        write, floorWrite, write - floorWrite);
    std::printf("  copying the workspace with its change, 3x: %.2f ms\n", 3 * copying);
    std::printf("  encoding the workspace (%lld bytes), 3x: %.2f ms\n", static_cast<long long>(plain.size()),
                3 * encoding);
    std::printf("  sealing it, 3x: %.2f ms\n", 3 * sealing);
    std::printf("  publishing it (the store's signals), 3x: %.2f ms\n", 3 * publishing);
    std::printf("  the rest (scheduling, the client's own work, …): %.2f ms\n", beyondFloor - parts);
    std::printf(
        "  not in this run, as no page shows the queue: the sync page's %lld-operation list read again "
        "after each publishing, 3x: %.2f ms\n",
        static_cast<long long>(saved.operations.size()), 3 * list);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    if (count <= 0)
        fail("the number of operations must be positive");

    // Everything on disk lies in one temporary folder of the same volume: the vaults' data folder and the
    // floor's file.
    QTemporaryDir folder;
    if (!folder.isValid())
        fail("no temporary folder");
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    const auto secrets = std::make_shared<MemorySecrets>();
    Secrets::setBackend(secrets);

    ServiceThread service(count);
    const double now = double(QDateTime::currentSecsSinceEpoch());
    {
        const Workspace day = checkedInDay(count, now);
        Vault(owner).save(day);
    }
    Secrets::write(owner.toUtf8(), QStringLiteral("active-owner"));
    Secrets::write("refresh-0", QStringLiteral("refresh"));
    const QString workspaceFile = Vault(owner).root() + QStringLiteral("/workspace.aes");
    const qint64 sealedSize = QFileInfo(workspaceFile).size();

    // The floor: one round trip and three durable writes of the same size per operation. It runs in two
    // halves, before and after our pass, so that a disk that grows busier or quieter meanwhile weighs on
    // both.
    QByteArray sealed(sealedSize, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(sealed.data()), sealed.size() / 4);
    const QByteArray floorFolder = folder.path().toUtf8();
    const QByteArray floorFile = floorFolder + "/floor.aes";
    const QByteArray checkIn =
        QJsonDocument(QJsonObject{{"sendConfirmation", true}}).toJson(QJsonDocument::Compact);
    PlainClient client(service.service().port());
    const auto floor = [&](int from, int to) {
        QElapsedTimer timer;
        timer.start();
        for (int i = from; i < to; ++i) {
            atomicWrite(sealed, floorFile, floorFolder);
            atomicWrite(sealed, floorFile, floorFolder);
            const QByteArray path = "/api/session-sheets/staff-checkin/" + auditionId(i).toUtf8();
            if (client.exchange(path, checkIn) != 200)
                fail("the floor's write was refused");
            atomicWrite(sealed, floorFile, floorFolder);
        }
        return timer.nsecsElapsed();
    };
    qint64 floorNs = floor(0, count / 2);

    // Ours: the store restores the saved workspace and syncs it. Each delivery also reads the audition
    // before it writes, as delivery must.
    DudidirStore::Dependencies dependencies;
    dependencies.network = std::make_unique<LoopbackTransport>(service.service());
    DudidirStore store(std::move(dependencies), true);
    if (!store.workspace())
        fail("the store did not open the workspace");
    QElapsedTimer timer;
    timer.start();
    runTask(store.sync(false));
    const qint64 syncNs = timer.nsecsElapsed();
    floorNs += floor(count / 2, count);
    if (store.pendingCount() != 0 || store.error()) {
        std::fprintf(stderr, "sync benchmark: %d operations left, alert: %s\n", store.pendingCount(),
                     qPrintable(store.error().value_or(QString())));
        for (const Operation &operation : store.workspace()->operations) {
            if (operation.state != Delivery::accepted)
                std::fprintf(stderr, "  %s: %s\n", qPrintable(operation.auditionId),
                             qPrintable(operation.message));
        }
        return 1;
    }

    const auto perOperation = [count](qint64 ns) { return double(ns) / 1e6 / count; };
    std::printf("operations %d, people %d, sealed workspace %lld bytes\n", count, count,
                static_cast<long long>(sealedSize));
    std::printf("sync: %.1f operations/s (%.2f ms per operation, admission included)\n",
                count / (double(syncNs) / 1e9), perOperation(syncNs));
    std::printf("floor: %.1f operations/s (%.2f ms per operation)\n", count / (double(floorNs) / 1e9),
                perOperation(floorNs));
    printSplit(store, service.service(), client, count, perOperation(syncNs) - perOperation(floorNs));
    std::printf("sync_vs_floor %.2f\n", double(syncNs) / double(floorNs));
    Secrets::setBackend(nullptr);
    return 0;
}
