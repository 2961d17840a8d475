// Seals and restores one large file through the vault and compares the throughput with floors measured in the
// same run, on the same bytes: a plain write + fsync into the same folder, and AES-256-GCM in memory.
//
// usage: vault_media [size in MiB, default 1024] [folder, default the current folder] [rounds, default 3]
// The last line is `seal_vs_disk_floor X.XX` (seal throughput / write+fsync throughput).

#include "Crypto.h"
#include "FileDescriptor.h"
#include "PeakMemory.h"
#include "Posix.h"
#include "Vault.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype block = Vault::chunkSize;

double megabytesPerSecond(qint64 bytes, qint64 nanoseconds) {
    return (double(bytes) / 1e6) / (double(nanoseconds) / 1e9);
}

double peakGrowthMegabytes(qint64 baseBytes) {
    return double(PeakMemory::peak() - baseBytes) / 1048576.0;
}

// Writes `total` bytes, one block at a time, then synchronises once: the disk's own floor.
void writeAndSync(const QString &path, qint64 total, const QByteArray &pattern) {
    FileDescriptor file(Posix::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600));
    if (!file.isOpen())
        qFatal("cannot create %s", qPrintable(path));
    for (qint64 written = 0; written < total; written += pattern.size()) {
        const qsizetype size = qsizetype(std::min<qint64>(pattern.size(), total - written));
        if (!Posix::writeAll(file.get(), QByteArrayView(pattern.constData(), size)))
            qFatal("write failed");
    }
    if (::fsync(file.get()) != 0)
        qFatal("fsync failed");
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const qint64 mebibytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const QString parent = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(".");
    const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
    const qint64 total = mebibytes * 1024 * 1024;

    QTemporaryDir scratch(parent + QStringLiteral("/vault_media-XXXXXX"));
    if (!scratch.isValid())
        qFatal("cannot create a folder in %s", qPrintable(parent));
    const QByteArray key = Crypto::randomBytes(Crypto::keySize);
    const Vault vault(QStringLiteral("benchmark-owner"), scratch.filePath(QStringLiteral("root")), key);
    const QString source = vault.root() + QStringLiteral("/source.bin");
    const QString output = vault.root() + QStringLiteral("/restored.bin");
    const QString floorFile = vault.root() + QStringLiteral("/floor.bin");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    const QByteArray pattern = Crypto::randomBytes(block);
    writeAndSync(source, total, pattern);
    std::printf("bytes %lld (%lld MiB) in %s\n", static_cast<long long>(total),
                static_cast<long long>(mebibytes), qPrintable(vault.root()));

    // The machine may be busy with other work: every figure is the best of several interleaved rounds, so the
    // floors and our own figures see the same conditions.
    double diskFloor = 0, cryptoFloor = 0, seal = 0, restore = 0, sealGrowth = 0, restoreGrowth = 0;
    QElapsedTimer timer;
    QByteArray box;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        writeAndSync(floorFile, total, pattern);
        diskFloor = std::max(diskFloor, megabytesPerSecond(total, timer.nsecsElapsed()));
        QFile::remove(floorFile);

        box.resize(block + Crypto::boxOverhead);
        std::copy_n(pattern.constData(), block, box.data() + Crypto::nonceSize);
        timer.restart();
        for (qint64 done = 0; done < total; done += block)
            Crypto::sealInPlace(key, box.data(), qsizetype(std::min<qint64>(block, total - done)), "aad");
        cryptoFloor = std::max(cryptoFloor, megabytesPerSecond(total, timer.nsecsElapsed()));
        box = QByteArray();

        vault.removeMedia(id);
        qint64 base = PeakMemory::reset();
        timer.restart();
        vault.encryptMedia(source, id);
        seal = std::max(seal, megabytesPerSecond(total, timer.nsecsElapsed()));
        sealGrowth = std::max(sealGrowth, peakGrowthMegabytes(base));

        QFile::remove(output);
        base = PeakMemory::reset();
        timer.restart();
        vault.decryptMedia(id, output);
        restore = std::max(restore, megabytesPerSecond(total, timer.nsecsElapsed()));
        restoreGrowth = std::max(restoreGrowth, peakGrowthMegabytes(base));
        QFile::remove(output);
    }
    std::printf("floor_write_fsync_MBps %.1f\n", diskFloor);
    std::printf("floor_aes_gcm_MBps %.1f\n", cryptoFloor);
    std::printf("seal_MBps %.1f\n", seal);
    std::printf("seal_peak_memory_growth_MB %.1f\n", sealGrowth);
    std::printf("restore_MBps %.1f\n", restore);
    std::printf("restore_peak_memory_growth_MB %.1f\n", restoreGrowth);

    std::printf("seal_vs_crypto_floor %.2f\n", seal / cryptoFloor);
    std::printf("restore_vs_disk_floor %.2f\n", restore / diskFloor);
    std::printf("seal_vs_disk_floor %.2f\n", seal / diskFloor);
    return 0;
}
