/*
 * Exercises an encrypted vault on real files in a temporary folder: workspace documents, sealed
 * media, stills, capture receipts and exports. Expected bytes are built apart from the vault, with
 * the same key and associated text, so a change of the file format shows even when saving and
 * loading still agree with each other. The program also serves as its own child process: main()
 * looks for a role in the environment and then either works on a vault another process watches, or
 * runs the tests. Key, temporary folder and private data folder last for the whole run, while the
 * secrets store is renewed for each test. Folders inside the temporary one outlive a test, so
 * tests pick their own folder names or fresh take ids.
 */
#include "Crypto.h"
#include "CryptoError.h"
#include "DudidirError.h"
#include "DurableSteps.h"
#include "FileDescriptor.h"
#include "FileError.h"
#include "FileSizeLimit.h"
#include "JsonError.h"
#include "MemorySecrets.h"
#include "Posix.h"
#include "ScratchDataHome.h"
#include "Secrets.h"
#include "TestFiles.h"
#include "UnconfirmedSave.h"
#include "Vault.h"
#include "VaultLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Both the documents from generation() and the vaults that save them carry this owner. A vault
// refuses to save a document of another owner, so the two have to agree.
const QString owner = QStringLiteral("owner-7F3A");

// The mask drops the file type and keeps the permission, set-id and sticky bits, so a folder
// compares as plain 0700. A path that cannot be read gives 0, which matches none of the modes
// expected here, so a missing file fails the comparison.
mode_t modeOf(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Hidden and system entries are listed too, so that a temporary left behind shows up even under a
// dot name. Sorting by name lets the result be compared with a fixed list. A folder that does not
// exist gives the same empty list as an empty one.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Seals the way the vault's file format says, independently of the vault's own code.
QByteArray sealAs(const QByteArray &key, const QString &sealOwner, const QString &purpose,
                  const QByteArray &plain) {
    // The associated text is not stored in the file but has to match on opening. For the workspace
    // of the usual owner it reads "ORV-Voridez-v1|production|owner-7F3A|workspace".
    return Crypto::seal(key, plain,
                        (QStringLiteral("ORV-Voridez-v1|production|") + sealOwner + "|" + purpose).toUtf8());
}

// The generator fills whole 32-bit words, and the loop sets the one to three bytes left over,
// which would otherwise stay uninitialised. For 4'194'305 bytes it fills 1'048'576 words and the
// loop writes the single byte at index 4'194'304; for size 1 it fills none and the loop does it
// all.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(i);
    return bytes;
}

// A document whose contents follow from `generation`, so a loaded file can be checked for being whole.
Workspace generation(qint64 number) {
    // The number travels in the document and comes back as `verifiedAt`, from which a test can
    // rebuild the whole expected document. The number of takes is the remainder by 40, so it rises
    // and falls: 39 gives 39 takes, 40 gives none, 78 gives 38.
    Workspace workspace(owner, false, double(number));
    for (qint64 i = 0; i < number % 40; ++i) {
        Take take;
        take.id = QStringLiteral("take-%1-%2").arg(number).arg(i);
        take.productionId = QStringLiteral("P1");
        take.number = int(i);
        // A version 5 UUID is computed from its input, so the same take id yields the same name
        // each time. A random one would make two calls with the same number unequal and defeat the
        // comparisons.
        take.encryptedName = QUuid::createUuidV5(QUuid(), take.id).toString(QUuid::WithoutBraces).toUpper();
        workspace.takes.append(take);
    }
    return workspace;
}

// Everything but the id, the server id made from it and the state is fixed. Attempts, the started
// flag and the message are set to values a test can recognise, so that a load which alters more of
// an operation than it should is noticed.
Operation operation(const QString &id, Delivery state) {
    Operation op;
    op.id = id;
    op.ownerId = owner;
    op.productionId = QStringLiteral("P1");
    op.kind = QStringLiteral("checkIn");
    op.entityId = QStringLiteral("A1");
    op.createdAt = 100;
    op.state = state;
    op.attempts = 2;
    op.writeStarted = true;
    op.message = QStringLiteral("Sending to ORV");
    op.serverId = QStringLiteral("S-") + id;
    return op;
}

// True when the call is refused with the identifier sentence.
bool refused(const std::function<void()> &call) {
    // A call that returns normally and one that fails with another sentence both give false.
    // Exceptions of other types pass through and fail the test that made the call.
    try {
        call();
    } catch (const DudidirError &error) {
        return error.errorDescription() == QStringLiteral("Invalid local media identifier.");
    }
    return false;
}

// The child side of the crash test: saves ever newer documents until it is killed, and says so once the
// first save is complete.
int saveUntilKilled(const QString &root, const QByteArray &key) {
    // The vault stays open for the life of the process, so its hold on the folder ends only when
    // the process is killed.
    const Vault vault(owner, root, key);
    vault.save(generation(1));
    std::printf("saved\n");
    // Output to a pipe is buffered, and the loop below never ends. Without the flush the line
    // would stay in this process and the parent would wait for it until its timeout.
    std::fflush(stdout);
    // There is no way out of this loop except an exception or the kill. Numbers rise by one, so
    // whichever document the parent finds names the save it came from.
    for (qint64 number = 2;; ++number)
        vault.save(generation(number));
}

// The child side of the one-writer test: opens the vault and saves the next generation, printing "saved",
// or prints why it could not.
int openAndSave(const QString &root, const QByteArray &key) {
    // The exit code is 0 for a refusal as well, so the parent has to read the outcome from the
    // printed line. Generation 8 follows the 7 that the parent saved, which tells the two writers
    // apart in the file.
    try {
        const Vault vault(owner, root, key);
        vault.save(generation(8));
        std::printf("saved\n");
    } catch (const DudidirError &error) {
        std::printf("%s\n", error.errorDescription().toUtf8().constData());
    }
    return 0;
}

} // namespace

// Qt Test runs initTestCase() once before the tests and init() and cleanup() around each data row.
// What a row leaves on disk is still there for the next one, since the temporary folder goes only
// with this object.
class TstVault : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Drawn once per run and used for all vaults opened with an explicit root, so that another
    // vault, another owner or a child process can work on the same files under the same key.
    QByteArray m_key;
    // Shared with the Secrets front end: the test keeps its own pointer to look up what a vault
    // stored or to make the keyring fail.
    std::shared_ptr<MemorySecrets> m_secrets;
    // Vaults opened by owner alone live under the data folder: here a private one, never the user's.
    std::unique_ptr<ScratchDataHome> m_dataHome;
    mode_t m_umask = 0;

    QString rootOf(const QString &name) const { return m_dir.filePath(name); }
    // This test as a child process that works on the vault at `root` with this test's key; `role` names
    // what it does there (see main()).
    void startChild(QProcess &child, const char *role, const QString &root) const {
        // The child starts from the full environment of this process, so that it finds its
        // libraries the same way, and gets two variables on top. The key goes as hexadecimal text
        // because an environment value cannot hold a zero byte, which a random key may contain.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(role), root);
        environment.insert(QStringLiteral("VORIDEZ_SAVE_LOOP_KEY"), QString::fromLatin1(m_key.toHex()));
        child.setProcessEnvironment(environment);
        // Returns without waiting for the child. The caller has to read its output or wait for its
        // end, and has to keep the QProcess alive until then.
        child.start(QCoreApplication::applicationFilePath(), {});
    }
    // Each call opens another Vault; two calls with the same name give two vaults on one folder,
    // which one process may hold together.
    Vault vault(const QString &name = QStringLiteral("vault")) const {
        return Vault(owner, rootOf(name), m_key);
    }

private slots:
    void initTestCase() {
        // Every mode below must hold even when the process would let anyone read its files.
        m_umask = ::umask(0);
        QVERIFY(m_dir.isValid());
        // The length that the constructor with an explicit root accepts; badKeyOrOwnerIsOutOfScope
        // shows 16 and 33 bytes refused.
        m_key = Crypto::randomBytes(32);
        m_dataHome = std::make_unique<ScratchDataHome>();
        QVERIFY2(m_dataHome->isActive(), "no private data folder: the test would write into the user's own");
        // The slash is part of the comparison so that a sibling folder whose name merely begins
        // with the same letters does not count as being inside the private one.
        QVERIFY(Vault::storageFolder().startsWith(m_dataHome->path() + '/'));
    }

    void cleanupTestCase() {
        m_dataHome.reset();
        ::umask(m_umask);
    }

    // A new store for each row keeps a failure set by one test from reaching the next, and lets a
    // test count the items its own vaults created.
    void init() {
        m_secrets = std::make_shared<MemorySecrets>();
        Secrets::setBackend(m_secrets);
    }

    void cleanup() { Secrets::setBackend(nullptr); }

    // The third row pins the encoding: the text has three characters but four UTF-8 bytes, 5A 6F
    // C3 AB, and the digest is taken over those bytes. Hashing another encoding of the name would
    // give a different digest, and with it a different folder for the owner.
    void hashIsLowerCaseSha256_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QString()
                               << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << "abc"
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        QTest::newRow("utf-8") << QStringLiteral("Zo\u00EB")
                               << "c6a12698582fc1104ea24107a2d7268145ff06ef859707729d01fd060897f067";
    }

    void hashIsLowerCaseSha256() {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(Vault::hash(text), digest);
        // The hash names the owner's folder and key entry, so two owners that differ only in
        // letter case must not share them.
        QVERIFY(Vault::hash(QStringLiteral("Owner")) != Vault::hash(QStringLiteral("owner")));
    }

    // Published AES-256-GCM vectors (zero key and nonce), laid out as the sealed file format: nonce,
    // ciphertext, tag.
    void boxesMatchPublishedVectors_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("ciphertextAndTag");
        // With no plaintext there is no ciphertext, and the value is the 16-byte tag alone. In the
        // next row the first 16 bytes are ciphertext and the last 16 the tag.
        QTest::newRow("empty") << QByteArray() << QByteArray::fromHex("530f8afbc74536b9a963b4f1c4cb738b");
        QTest::newRow("one block") << QByteArray(16, '\0')
                                   << QByteArray::fromHex("cea7403d4d606b6e074ec5d3baf39d18"
                                                          "d0d1c8a799996bf0265b98b5d48ab919");
    }

    void boxesMatchPublishedVectors() {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, ciphertextAndTag);
        const QByteArray key(32, '\0');
        // Not const, because openInPlace() takes a writable pointer to the bytes. That is also why
        // open(), which needs the box intact, is tried first.
        QByteArray box = QByteArray(12, '\0') + ciphertextAndTag;
        QCOMPARE(Crypto::open(key, box, {}), plain);
        QCOMPARE(Crypto::openInPlace(key, box.data(), box.size(), {}).toByteArray(), plain);

        // Our own boxes of the same plaintext open the same way, and a different associated text refuses
        // them.
        const QByteArray sealed = Crypto::seal(key, plain, "purpose");
        // Sealing adds 28 bytes whatever the length of the text: a 12-byte nonce in front and a
        // 16-byte tag behind. The file size checks further down rest on the same number.
        QCOMPARE(sealed.size(), plain.size() + 28);
        QCOMPARE(Crypto::open(key, sealed, "purpose"), plain);
        QVERIFY_THROWS_EXCEPTION(CryptoError, Crypto::open(key, sealed, "purpose2"));
    }

    void openingAnOwnerCreatesFolderAndKeyOnce() {
        // A random part in the name means that neither folder nor key can exist already, so the
        // first opening has to create both.
        const QString newOwner = QStringLiteral("new-owner-") + QUuid::createUuid().toString();
        const Vault first(newOwner);
        QCOMPARE(first.root(), Vault::storageFolder() + "/" + Vault::hash(newOwner));
        QVERIFY(Vault::storageFolder().endsWith(QStringLiteral("/ORV Voridez Workspace")));
        QCOMPARE(modeOf(first.root()), mode_t(0700));
        // A vault without a workspace file loads as an empty optional and not as an error.
        QCOMPARE(first.load(), std::nullopt);

        // The key is looked up under the exact service and account names. Keys already stored in a
        // keyring are found by these texts, so a change to either would leave existing vaults
        // without their key.
        const auto key = m_secrets->lookup(QStringLiteral("com.orvanel.dudidir.workspace.production"),
                                           QStringLiteral("vault-") + Vault::hash(newOwner));
        QVERIFY(key);
        QCOMPARE(key->size(), 32);

        // The second opening finds the same key and reads what the first one saved.
        Workspace workspace(newOwner, false, 1000);
        // The document is made for the new owner and not taken from generation(), whose owner this
        // vault would refuse.
        first.save(workspace);
        const Vault second(newOwner);
        QCOMPARE(second.root(), first.root());
        QCOMPARE(second.load(), workspace);
        // One item after two openings shows that the second vault reused the stored key. A second
        // key would also have made the load above fail.
        QCOMPARE(m_secrets->items().size(), 1);
    }

    void keyringFailureCreatesNothing() {
        const QString newOwner = QStringLiteral("locked-owner");
        // The code comes back inside the sentence below, in brackets. The key is asked for before
        // anything is made on disk: the check at the end finds no folder for this owner.
        m_secrets->failWith(-25308);
        try {
            Vault vault(newOwner);
            QFAIL("opened without a key");
        } catch (const DudidirError &error) {
            QCOMPARE(error.errorDescription(),
                     QStringLiteral("The system keyring could not unlock this workspace (-25308)."));
        }
        QVERIFY(!QFileInfo::exists(Vault::storageFolder() + "/" + Vault::hash(newOwner)));
    }

    // One length below 32 and one above it, then a valid length with no owner, so that each row
    // has exactly one thing wrong.
    void badKeyOrOwnerIsOutOfScope_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("keySize");
        QTest::newRow("16-byte key") << owner << 16;
        QTest::newRow("33-byte key") << owner << 33;
        QTest::newRow("empty owner") << QString() << 32;
    }

    void badKeyOrOwnerIsOutOfScope() {
        QFETCH(QString, who);
        QFETCH(int, keySize);
        const QString root = rootOf(QStringLiteral("refused"));
        try {
            // The constructor itself has to refuse, before it makes the folder: the root is
            // checked to be absent afterwards.
            Vault(who, root, QByteArray(keySize, 'k'));
            QFAIL("accepted");
        } catch (const DudidirError &error) {
            QCOMPARE(error.kind(), DudidirError::Kind::scope);
        }
        QVERIFY(!QFileInfo::exists(root));
        // The constructor that takes only an owner must refuse an empty one too. The braces
        // matter: written with round brackets, the statement could be read as the declaration of a
        // variable named `who`.
        if (who.isEmpty())
            QVERIFY_THROWS_EXCEPTION(DudidirError, Vault{who});
    }

    // Checks the saved file byte for byte against a document encoded and opened without the
    // vault's help, so that files already written stay readable after a change.
    void savedWorkspaceIsTheSealedSortedJson() {
        const Vault v = vault(QStringLiteral("format"));
        QCOMPARE(modeOf(v.root()), mode_t(0700));
        Workspace workspace = generation(3);
        workspace.operations.append(operation(QStringLiteral("O1"), Delivery::pending));
        // Slashes in text and in Base64 are written escaped ("\/").
        workspace.takes[0].role = QStringLiteral("Mother/Queen");
        // Six bytes of 0xFF are 48 one-bits, which Base64 splits into eight groups of six. Each
        // group is 63, written as "/", so the encoded photo is eight slashes and exercises the
        // escaping in every position.
        workspace.profile.photoData = QByteArray(6, '\xff');
        v.save(workspace);

        const QString path = v.root() + "/workspace.aes";
        const QByteArray first = fileBytes(path);
        const QByteArray json = Json::encode(workspace, 4096, JsonWriter::Slashes::escaped);
        QVERIFY(json.contains("\"role\":\"Mother\\/Queen\""));
        QVERIFY(json.contains("\"\\/\\/\\/\\/\\/\\/\\/\\/\""));
        // Works on a copy, since replace() changes its object and `json` is needed again below.
        // With the escaped pairs taken out, a slash that remains would be one written bare.
        QVERIFY(!QByteArray(json).replace("\\/", "").contains('/'));
        QCOMPARE(first.size(), json.size() + 28);
        QCOMPARE(modeOf(path), mode_t(0600));
        const QByteArray aad =
            QByteArrayLiteral("ORV-Voridez-v1|production|") + owner.toUtf8() + "|workspace";
        QCOMPARE(Crypto::open(m_key, first, aad), json);

        // A fresh nonce every time the workspace is written whole (by a vault that saved nothing yet); both
        // files load.
        Vault(v).save(workspace);
        // The same document under the same key must give different bytes, because GCM loses its
        // protection when a nonce is used twice with one key.
        const QByteArray second = fileBytes(path);
        QVERIFY(second != first);
        QCOMPARE(v.load(), workspace);
        // The older file still opens, since the nonce it was sealed with stands at its own
        // beginning.
        putFile(path, first);
        QCOMPARE(v.load(), workspace);
        // A file whose slashes stand unescaped reads the same.
        putFile(path, sealAs(m_key, owner, QStringLiteral("workspace"), Json::encode(workspace)));
        QCOMPARE(v.load(), workspace);
        // The list is complete, so no temporary remains. The previous file comes from the second
        // save; after a single save there are only the lock and the workspace, as
        // aVaultIsWrittenByOneProcessAtATime() checks.
        QCOMPARE(entries(v.root()),
                 (QStringList{QStringLiteral("lock"), QStringLiteral("workspace-previous.aes"),
                              QStringLiteral("workspace.aes")}));
    }

    // A vault reads into the memory its saves write from: loads and saves in turn, growing and shrinking, and
    // a damaged file among them, each read back what was written last, in this vault and in another.
    void loadsAndSavesInTurnReadBackTheLatest() {
        // Two vaults on one folder, each with its own memory, so that what one writes must reach
        // the other through the file.
        const Vault v = vault(QStringLiteral("turns"));
        const Vault other = vault(QStringLiteral("turns"));
        const QString path = v.root() + "/workspace.aes";
        // The rounds have 39, 1, 78, 0 and 119 operations and 39, 1, 38, 0 and 39 takes. Text left
        // over from a longer document would spoil a shorter one that follows it in the same
        // memory.
        for (const qint64 number : {39, 1, 78, 0, 119}) {
            Workspace workspace = generation(number);
            for (int i = 0; i < number; ++i)
                workspace.operations.append(operation(QStringLiteral("O%1").arg(i), Delivery::pending));
            v.save(workspace);
            QCOMPARE(other.load(), workspace);
            QCOMPARE(v.load(), workspace);
            const QByteArray saved = fileBytes(path);
            // Without its last byte the file lacks part of the tag, so it can no longer be
            // authenticated.
            putFile(path, saved.left(saved.size() - 1));
            // With the previous generation in place the load would fall back to it instead of
            // failing. The result is not checked, because in the first round there may be no such
            // file yet.
            QFile::remove(v.root() + "/workspace-previous.aes");
            QVERIFY_THROWS_EXCEPTION(CryptoError, v.load());
            // The failed load may have left anything in the memory that saves write from; the file
            // written now must be whole all the same.
            v.save(workspace);
            QCOMPARE(other.load(), workspace);
            // The vault `v` last wrote a different document, so it has to read the file again and
            // not answer from what it remembers.
            other.save(generation(number + 1));
            QCOMPARE(v.load(), generation(number + 1));
        }
    }

    // In `flip` and `truncate`, -1 means that the damage is not done. Offset 40 lies past the
    // 12-byte nonce, in the ciphertext. 27 bytes is one short of the smallest possible box, and 28
    // bytes is the size of a box with empty contents, which must still fail its tag.
    void damagedWorkspaceFailsAsCryptographyAndStays_data() {
        QTest::addColumn<int>("flip");
        QTest::addColumn<int>("truncate");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("nonce byte") << 0 << -1 << false;
        QTest::newRow("ciphertext byte") << 40 << -1 << false;
        QTest::newRow("tag byte") << -2 << -1 << false;
        QTest::newRow("27 bytes") << -1 << 27 << false;
        QTest::newRow("28 bytes") << -1 << 28 << false;
        QTest::newRow("other owner's folder") << -1 << -1 << true;
    }

    void damagedWorkspaceFailsAsCryptographyAndStays() {
        QFETCH(int, flip);
        QFETCH(int, truncate);
        QFETCH(bool, otherOwner);
        const Vault v = vault(QStringLiteral("damaged"));
        // Rows share the folder and the one before left a damaged file there, so each begins with
        // a new save.
        v.save(generation(5));
        QByteArray bytes = fileBytes(v.root() + "/workspace.aes");
        if (flip != -1) {
            // Since -1 is taken, negative values count from the end starting at -2: in a file of
            // 500 bytes, -2 gives 500 - 2 + 1 = 499, the last byte.
            const int at = flip >= 0 ? flip : int(bytes.size()) + flip + 1;
            bytes[at] = char(bytes[at] ^ 0x01);
        }
        if (truncate >= 0)
            bytes.truncate(truncate);

        // Another owner under the same key: the owner is bound through the associated data alone.
        const Vault target = otherOwner ? Vault(QStringLiteral("someone-else"), rootOf("other"), m_key) : v;
        const QString path = target.root() + "/workspace.aes";
        putFile(path, bytes);
        QVERIFY_THROWS_EXCEPTION(CryptoError, target.load());
        // A load that fails must not delete, move or rewrite the file, so that its bytes remain
        // for a later attempt.
        QCOMPARE(fileBytes(path), bytes);
    }

    void foreignOrNewerDocumentsAreOutOfScope() {
        const Vault v = vault(QStringLiteral("scope"));
        Workspace newer = generation(1);
        // A save accepts the higher version and only the load turns it away.
        newer.version = 2;
        v.save(newer);
        QVERIFY_THROWS_EXCEPTION(DudidirError, v.load());

        // A document of another owner sealed under this owner's binding.
        const QString path = v.root() + "/workspace.aes";
        Workspace foreign(QStringLiteral("intruder"), false, 5);
        // The seal is right for this vault, so decryption succeeds and the refusal has to come
        // from the owner named inside the document. damagedWorkspaceFailsAsCryptographyAndStays
        // covers the opposite case, where the seal itself names someone else.
        putFile(path, sealAs(m_key, owner, QStringLiteral("workspace"), Json::encode(foreign)));
        try {
            v.load();
            QFAIL("loaded");
        } catch (const DudidirError &error) {
            QCOMPARE(error.kind(), DudidirError::Kind::scope);
        }

        // Saving it is refused and the file stays.
        const QByteArray before = fileBytes(path);
        // The owner is compared before anything is written, so the refused document does not touch
        // the file already there.
        QVERIFY_THROWS_EXCEPTION(DudidirError, v.save(foreign));
        QCOMPARE(fileBytes(path), before);

        // Properly sealed and of a known version, but with its other fields absent: this has to
        // surface as a JSON error and not as a cryptographic one.
        putFile(path, sealAs(m_key, owner, QStringLiteral("workspace"), "{\"version\":1}"));
        QVERIFY_THROWS_EXCEPTION(JsonError, v.load());
    }

    // An operation still marked as sending was cut off with its outcome unknown, so a load turns
    // it back to pending with a message asking to verify it. Accepted operations and those needing
    // attention come back unchanged.
    void loadingRecoversInterruptedDeliveries() {
        const Vault v = vault(QStringLiteral("recovery"));
        Workspace workspace = generation(2);
        workspace.operations = {operation(QStringLiteral("O1"), Delivery::sending),
                                operation(QStringLiteral("O2"), Delivery::accepted),
                                operation(QStringLiteral("O3"), Delivery::attention)};
        v.save(workspace);
        const QByteArray stored = fileBytes(v.root() + "/workspace.aes");

        const Workspace loaded = *v.load();
        // The expected value starts from the saved operation and changes two fields, so attempts,
        // the started flag and the server id must survive the recovery. They are what a later
        // check with the server can go by.
        Operation recovered = workspace.operations[0];
        recovered.state = Delivery::pending;
        recovered.message = QStringLiteral("Interrupted \u00B7 verify with ORV before retrying");
        QCOMPARE(loaded.operations[0], recovered);
        QCOMPARE(loaded.operations[1], workspace.operations[1]);
        QCOMPARE(loaded.operations[2], workspace.operations[2]);
        // The file itself is not rewritten by a load.
        QCOMPARE(fileBytes(v.root() + "/workspace.aes"), stored);
    }

    void atomicWriteReplacesWithPrivateModes() {
        const QString folder = rootOf(QStringLiteral("atomic"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + "/file";
        putFile(target, "old content");
        // The old file gets mode 0644. The write must end with 0600, so the mode may not be
        // carried over from the file it replaces; nor can the umask hide a wider mode, as it is 0
        // during the run.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ReadGroup));
        Vault::atomicWrite("new content", target);
        QCOMPARE(fileBytes(target), QByteArray("new content"));
        QCOMPARE(modeOf(target), mode_t(0600));
        QCOMPARE(entries(folder), QStringList{QStringLiteral("file")});

        // Missing folder: the sentence, and nothing created.
        const QString missing = rootOf(QStringLiteral("missing"));
        // A missing folder is reported as the sentence for the user, whereas a write that breaks
        // off or a rename that fails comes as a FileError with its code, as the next test shows.
        try {
            Vault::atomicWrite("x", missing + "/file");
            QFAIL("written");
        } catch (const DudidirError &error) {
            QCOMPARE(error.errorDescription(),
                     QStringLiteral("There is not enough space to save this work."));
        }
        QVERIFY(!QFileInfo::exists(missing));
    }

    void failedAtomicWriteKeepsTargetAndRemovesTemporary() {
        const QString folder = rootOf(QStringLiteral("failing"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + "/file";
        putFile(target, "kept");

        // A write cut short by the file size limit. The signal and the limit are the process's: both come
        // back however this slot ends.
        int code = 0;
        {
            rlimit saved{};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it
            // lets the write fail with EFBIG, which the code under test can report.
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);
            const auto restore = qScopeGuard([&] {
                ::setrlimit(RLIMIT_FSIZE, &saved);
                std::signal(SIGXFSZ, handler);
            });
            rlimit small = saved;
            // Only the soft limit is lowered. The hard limit stays, so the guard can raise the
            // soft one again without special rights. At 100 bytes, the write of 1000 cannot
            // finish.
            small.rlim_cur = 100;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            try {
                Vault::atomicWrite(QByteArray(1000, 'x'), target);
            } catch (const FileError &error) {
                code = error.code();
            }
        }
        // Compared after the block, when the limit is lifted, so that a failure message written to
        // a log file is not itself cut short. If nothing was thrown, the code is still 0 and the
        // comparison fails.
        QCOMPARE(code, EFBIG);
        QCOMPARE(fileBytes(target), QByteArray("kept"));
        QCOMPARE(entries(folder), QStringList{QStringLiteral("file")});

        // A rename that cannot replace its target (a folder that is not empty).
        const QString blocked = folder + "/blocked";
        // A file cannot be renamed over a folder, so here the temporary is written completely and
        // the last step fails. The listing below shows that it is removed in this case too.
        QVERIFY(QDir().mkpath(blocked + "/inside"));
        QVERIFY_THROWS_EXCEPTION(FileError, Vault::atomicWrite("x", blocked));
        QCOMPARE(entries(folder), (QStringList{QStringLiteral("blocked"), QStringLiteral("file")}));
    }

    // The child writes the vault while it runs, so this process opens it only between children: that it can,
    // each time, shows that a killed holder's lock goes with it.
    void killedSaverNeverLeavesATornFile() {
        const QString root = rootOf(QStringLiteral("crash"));
        // The vault is a temporary object and ends with this statement, which lets go of the
        // folder before the first child wants it. Generation 0 is older than anything a child
        // writes, so finding it later as the current one means a lost save.
        Vault(owner, root, m_key).save(generation(0));
        // The child is killed only after its first save is complete, then at a random point of the saves that
        // follow. The seed is printed, and VORIDEZ_KILL_SEED repeats a run's kill points.
        const quint32 seed = qEnvironmentVariableIsSet("VORIDEZ_KILL_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("VORIDEZ_KILL_SEED"))
                                 : QRandomGenerator::global()->generate();
        qInfo("kill points from seed %u", seed);
        // Seeded apart from the global generator, so that the same seed gives the same sequence of
        // delays. The exact point a child reaches in that time still depends on the machine.
        QRandomGenerator points(seed);
        for (int round = 0; round < 30; ++round) {
            QProcess child;
            startChild(child, "VORIDEZ_SAVE_LOOP_ROOT", root);
            // A failed check returns from the test at once, and without this the child would go on
            // saving for ever. After a normal round the child has already ended and there is
            // nothing left to kill.
            const auto killed = qScopeGuard([&child] {
                child.kill();
                child.waitForFinished(30'000);
            });
            // Output may arrive in pieces, so the loop waits for a whole line and not just for
            // some bytes.
            while (!child.canReadLine())
                QVERIFY2(child.waitForReadyRead(60'000), "the child never completed a save");
            QCOMPARE(child.readLine(), QByteArray("saved\n"));
            // The upper bound is excluded, so the delay is 0 to 39 milliseconds: short enough to
            // hit the first saves and long enough to reach later ones.
            QTest::qSleep(int(points.bounded(0, 40)));
            child.kill();
            // The child must be gone before the vault is opened here, since its lock is held until
            // the process ends. The kill gives it no chance to tidy up.
            QVERIFY(child.waitForFinished(30'000));

            const Vault v(owner, root, m_key);
            const std::optional<Workspace> loaded = v.load();
            QVERIFY(loaded);
            // The document names its own generation, and the same number builds the expected one.
            // A mixture of two saves could not equal either of them.
            const auto number = qint64(loaded->verifiedAt);
            QVERIFY2(number >= 1, "a completed save was lost");
            QCOMPARE(*loaded, generation(number));

            // The generation before is whole too: with the current one cut short, it opens instead.
            const QString path = root + "/workspace.aes";
            // A new file in its place: the one there may still share its data with the previous one, when the
            // child was killed between keeping that and renaming the new one into place.
            const QByteArray current = fileBytes(path);
            QVERIFY(QFile::remove(path));
            // Cutting 100 bytes takes away the 16-byte tag and the end of the ciphertext, so the
            // current file cannot open.
            putFile(path, current.left(current.size() - 100));
            bool usedPrevious = false;
            const std::optional<Workspace> previous = v.load(&usedPrevious);
            QVERIFY(usedPrevious);
            // No lower bound is asked for here: a child killed soon after its first save can leave
            // generation 0 as the previous one.
            QCOMPARE(*previous, generation(qint64(previous->verifiedAt)));
            // The whole file goes back, so that the next child begins with a sound vault. The
            // vault `v` ends with the round and so frees the folder for it.
            QVERIFY(QFile::remove(path));
            putFile(path, current);
        }
    }

    // A second program on the same vault: refused while this one holds it, with the sentence that says so,
    // and nothing of the vault changes; once this one lets go, it opens.
    void aVaultIsWrittenByOneProcessAtATime() {
        const QString root = rootOf(QStringLiteral("held"));
        // Runs a child to its end and returns the line it printed: "saved" or the sentence of the
        // refusal. A child that could not start gives an empty text, which fails either
        // comparison.
        const auto openInChild = [&] {
            QProcess child;
            startChild(child, "VORIDEZ_OPEN_ROOT", root);
            child.waitForFinished(60'000);
            return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        };
        {
            // Both vaults of this block must end before the folder is free for another process,
            // hence the braces around them.
            const Vault v(owner, root, m_key);
            v.save(generation(7));
            // Within this process, every vault of the folder is the one writer.
            const Vault again(owner, root, m_key);
            QCOMPARE(again.load(), generation(7));

            // The sentence is compared in full, so a child refused for some other reason would not
            // pass. The list checked next has no previous generation in it, which a save by the
            // child would have created.
            QCOMPARE(openInChild(), VaultLock::heldElsewhere);
            QCOMPARE(v.load(), generation(7));
            QCOMPARE(entries(root), (QStringList{QStringLiteral("lock"), QStringLiteral("workspace.aes")}));
        }
        QCOMPARE(openInChild(), QStringLiteral("saved"));
        QCOMPARE(Vault(owner, root, m_key).load(), generation(8));
    }

    // A damaged workspace file gives way to the generation before it; a damaged pair fails as the current
    // one does, and neither file is touched.
    void aDamagedWorkspaceOpensThePreviousGeneration_data() {
        // `cut` is the number of bytes taken off the end and `flip` the offset of one changed
        // byte, with -1 for none. Offset 500 lies inside the file, as the names of 22 takes alone
        // fill more than that.
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("flip");
        QTest::addColumn<bool>("previousDamaged");
        QTest::newRow("cut short by 100 bytes") << 100 << -1 << false;
        QTest::newRow("one byte changed") << 0 << 500 << false;
        QTest::newRow("both damaged") << 100 << -1 << true;
    }

    void aDamagedWorkspaceOpensThePreviousGeneration() {
        QFETCH(int, cut);
        QFETCH(int, flip);
        QFETCH(bool, previousDamaged);
        const Vault v = vault(QStringLiteral("generations"));
        v.save(generation(21));
        // Written whole again: a vault that saved nothing yet.
        Vault(v).save(generation(22));
        // Generation 22 is now the current file and 21 the previous one. A load that returns 21
        // can therefore have come only from the fallback.
        const QString path = v.root() + "/workspace.aes";
        const QString previousPath = v.root() + "/workspace-previous.aes";
        QByteArray bytes = fileBytes(path);
        bytes.chop(cut);
        if (flip >= 0)
            bytes[flip] = char(bytes[flip] ^ 0x40);
        putFile(path, bytes);
        // With 50 bytes left the previous file fails its tag as well, so there is nothing to fall
        // back to and the load has to throw.
        if (previousDamaged)
            putFile(previousPath, fileBytes(previousPath).left(50));
        const QByteArray previousBytes = fileBytes(previousPath);

        bool usedPrevious = false;
        if (previousDamaged) {
            QVERIFY_THROWS_EXCEPTION(CryptoError, v.load(&usedPrevious));
        } else {
            QCOMPARE(v.load(&usedPrevious), generation(21));
            QVERIFY(usedPrevious);
        }
        QCOMPARE(fileBytes(path), bytes);
        QCOMPARE(fileBytes(previousPath), previousBytes);
        // A sound file is read as it is.
        v.save(generation(23));
        // The flag is still true from the fallback in the first two rows, so the load must set it
        // to false and not merely leave it alone.
        QCOMPARE(v.load(&usedPrevious), generation(23));
        QVERIFY(!usedPrevious);
    }

    // Once a new file is in place, a folder that cannot be synchronised makes the write unconfirmed, not
    // failed: the new content is what the next start reads.
    void aWriteInPlaceButNotDurableIsUnconfirmed() {
        const Vault v = vault(QStringLiteral("unconfirmed"));
        v.save(generation(3));
        DurableSteps steps;
        // From here on synchronising a folder fails with EIO, while writing and renaming still
        // work. That is exactly the stage at which the content is in place but may not outlast a
        // power failure.
        steps.refuseFolderSyncs(EIO);
        QVERIFY_THROWS_EXCEPTION(UnconfirmedSave, v.save(generation(4)));
        QVERIFY_THROWS_EXCEPTION(UnconfirmedSave, Vault::atomicWrite("new", v.root() + "/file"));
        // Zero lifts the refusal again. The reads that follow find the new contents, so a caller
        // who is told "unconfirmed" must not assume that the old file is still there.
        steps.refuseFolderSyncs(0);
        QCOMPARE(v.load(), generation(4));
        QCOMPARE(fileBytes(v.root() + "/file"), QByteArray("new"));
    }
    // --- media ---

    void sealedMediaRestoresByteForByte_data() {
        // A chunk holds at most 4'194'304 bytes. 10'485'760 is two full chunks and 2'097'152 bytes
        // more; an exact multiple gets no empty chunk at the end, and one byte over gets a last
        // chunk of a single byte.
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QList<qsizetype>>("chunkSizes");
        QTest::newRow("three chunks")
            << qsizetype(10'485'760) << QList<qsizetype>{4'194'304, 4'194'304, 2'097'152};
        QTest::newRow("exactly one chunk") << qsizetype(4'194'304) << QList<qsizetype>{4'194'304};
        QTest::newRow("one byte over") << qsizetype(4'194'305) << QList<qsizetype>{4'194'304, 1};
        QTest::newRow("one byte") << qsizetype(1) << QList<qsizetype>{1};
    }

    void sealedMediaRestoresByteForByte() {
        QFETCH(qsizetype, size);
        QFETCH(QList<qsizetype>, chunkSizes);
        const Vault v = vault(QStringLiteral("media"));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QByteArray movie = randomBytes(size);
        const QString source = rootOf(QStringLiteral("source.mov"));
        putFile(source, movie);

        v.encryptMedia(source, id);
        const QString folder = v.root() + "/take-" + id;
        QCOMPARE(modeOf(folder), mode_t(0700));
        QStringList expected{QStringLiteral("manifest.aes")};
        for (qsizetype n = 0; n < chunkSizes.size(); ++n) {
            const QString chunk = folder + "/" + QString::number(n) + ".aes";
            expected.append(QString::number(n) + ".aes");
            // Each chunk is a box of its own with the usual 28 bytes added, so the last chunk of
            // the "one byte over" row is a file of 29 bytes.
            QCOMPARE(QFileInfo(chunk).size(), chunkSizes[n] + 28);
            QCOMPARE(modeOf(chunk), mode_t(0600));
        }
        expected.sort();
        QCOMPARE(entries(folder), expected);
        // The manifest is bound to its take by the purpose "<id>/manifest".
        // damagedMediaRestoresNothing() relies on the same text to make manifests that open but
        // carry wrong numbers.
        const QByteArray manifest = Crypto::open(
            m_key, fileBytes(folder + "/manifest.aes"),
            (QStringLiteral("ORV-Voridez-v1|production|") + owner + "|" + id + "/manifest").toUtf8());
        QCOMPARE(manifest,
                 QStringLiteral("{\"bytes\":%1,\"chunks\":%2}").arg(size).arg(chunkSizes.size()).toUtf8());
        // Sealing leaves the source alone; removing the capture is up to the caller.
        QCOMPARE(fileBytes(source), movie);

        const QString output = rootOf(QStringLiteral("restored.mov"));
        // An existing file at the destination must be replaced entirely, along with its mode. A
        // longer old file written over in place would leave its end behind.
        putFile(output, "an older playback file");
        v.decryptMedia(id, output);
        QCOMPARE(fileBytes(output), movie);
        QCOMPARE(modeOf(output), mode_t(0600));
        QFile::remove(output);
        v.removeMedia(id);
        QVERIFY(!QFileInfo::exists(folder));
        v.removeMedia(id); // nothing left to remove: no error
    }

    void emptySourceKeepsTheCapture() {
        const Vault v = vault(QStringLiteral("media"));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString source = rootOf(QStringLiteral("empty.mov"));
        putFile(source, {});
        try {
            v.encryptMedia(source, id);
            QFAIL("sealed");
        } catch (const DudidirError &error) {
            QCOMPARE(
                error.errorDescription(),
                QStringLiteral(
                    "The camera did not produce a playable take. The capture has been kept for recovery."));
        }
        // No chunk and no manifest remain, so the take does not look sealed. The listing is empty
        // whether or not the folder itself exists.
        QCOMPARE(entries(v.root() + "/take-" + id), QStringList());
        QVERIFY(QFileInfo::exists(source));
    }

    // An empty message means that the failure comes as a CryptoError or a FileError and not as a
    // sentence. The accepted count runs from 1 to 99,999: the row at the upper end passes that
    // check and fails only later, because the take has just three chunk files.
    void damagedMediaRestoresNothing_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("swapped chunks") << "swap" << QString();
        QTest::newRow("chunk of another take") << "foreign" << QString();
        QTest::newRow("missing chunk") << "missing" << QString();
        QTest::newRow("no chunks") << "chunks=0"
                                   << "Invalid recording manifest.";
        QTest::newRow("100,000 chunks") << "chunks=100000"
                                        << "Invalid recording manifest.";
        QTest::newRow("negative chunks") << "chunks=-1"
                                         << "Invalid recording manifest.";
        QTest::newRow("99,999 chunks pass the count check") << "chunks=99999" << QString();
        QTest::newRow("one byte more") << "bytes+1"
                                       << "The local recording is incomplete.";
        QTest::newRow("one chunk fewer") << "chunks=2"
                                         << "The local recording is incomplete.";
    }

    void damagedMediaRestoresNothing() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        const Vault v = vault(QStringLiteral("media"));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString source = rootOf(QStringLiteral("three-chunks.mov"));
        putFile(source, randomBytes(10'485'760));
        v.encryptMedia(source, id);
        const QString folder = v.root() + "/take-" + id;

        // The detour over x.aes is needed because QFile::rename does not overwrite. Both chunks
        // are full and equally long, so their sizes give nothing away: it is the seal that has to
        // tie a chunk to its position.
        if (damage == "swap") {
            QVERIFY(QFile::rename(folder + "/0.aes", folder + "/x.aes"));
            QVERIFY(QFile::rename(folder + "/1.aes", folder + "/0.aes"));
            QVERIFY(QFile::rename(folder + "/x.aes", folder + "/1.aes"));
        } else if (damage == "foreign") {
            // The other take is sealed from the same source under the same key, and the chunk
            // keeps its position. Only the take id differs, so this shows that the id is part of
            // what a chunk is bound to.
            const QString other = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            v.encryptMedia(source, other);
            QVERIFY(QFile::remove(folder + "/1.aes"));
            QVERIFY(QFile::copy(v.root() + "/take-" + other + "/1.aes", folder + "/1.aes"));
        } else if (damage == "missing") {
            QVERIFY(QFile::remove(folder + "/2.aes"));
        } else {
            qint64 chunks = 3;
            qint64 bytes = 10'485'760;
            // Seven is the length of "chunks=", so "chunks=-1" yields -1. Just one of the two
            // numbers is wrong in each row: two chunks, for instance, hold 8'388'608 bytes where
            // the manifest still says 10'485'760.
            if (damage.startsWith("chunks="))
                chunks = damage.mid(7).toLongLong();
            else
                bytes += 1;
            // Sealed with the right key and purpose, so that it opens and the checks on its
            // numbers are what refuses it. The fields stand in the opposite order to the vault's
            // own, which the reader has to accept.
            putFile(folder + "/manifest.aes",
                    sealAs(m_key, owner, id + "/manifest",
                           QStringLiteral("{\"chunks\":%1,\"bytes\":%2}").arg(chunks).arg(bytes).toUtf8()));
        }

        const QString output = rootOf(QStringLiteral("restored-damaged.mov"));
        try {
            v.decryptMedia(id, output);
            QFAIL("restored");
        } catch (const DudidirError &error) {
            // For the rows with an empty message this comparison fails, so a sentence where a
            // cryptographic or file error is expected does not pass.
            QCOMPARE(error.errorDescription(), message);
        } catch (const CryptoError &error) {
            QVERIFY2(message.isEmpty() && error.kind() == CryptoError::Kind::authenticationFailure,
                     error.what());
        } catch (const FileError &error) {
            QVERIFY2(message.isEmpty() && error.code() == ENOENT, error.what());
        }
        // Nothing may appear at the destination, not even the part that could be restored. In the
        // "missing chunk" row, for example, chunks 0 and 1 are sound.
        QVERIFY(!QFileInfo::exists(output));
    }

    void restoreIntoAPlaceThatCannotHoldItChangesNothing_data() {
        QTest::addColumn<QString>("output");
        // The first destination cannot be written because its folder is absent. The second is
        // itself a folder with something in it, which a file cannot replace. Both give the same
        // sentence.
        QTest::newRow("missing folder") << "absent/restored.mov";
        QTest::newRow("folder with contents") << "occupied";
    }

    void restoreIntoAPlaceThatCannotHoldItChangesNothing() {
        QFETCH(QString, output);
        const Vault v = vault(QStringLiteral("playback"));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString source = rootOf(QStringLiteral("playback.mov"));
        putFile(source, "movie");
        v.encryptMedia(source, id);
        // Made in both rows, because the last check expects its contents whichever destination is
        // tried.
        QVERIFY(QDir().mkpath(rootOf(QStringLiteral("occupied/inside"))));
        try {
            v.decryptMedia(id, rootOf(output));
            QFAIL("restored");
        } catch (const DudidirError &error) {
            QCOMPARE(error.errorDescription(), QStringLiteral("The playback file could not be opened."));
        }
        QVERIFY(!QFileInfo::exists(rootOf(QStringLiteral("absent"))));
        QCOMPARE(entries(rootOf(QStringLiteral("occupied"))), QStringList{QStringLiteral("inside")});
    }

    // Sealing a take again (as a recovery may) keeps the sealed medium whole and playable until the new one
    // is complete: cut short, it leaves the old one as it was and nothing of its own behind.
    void anInterruptedResealKeepsTheSealedMedium() {
        const Vault v = vault(QStringLiteral("reseal"));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString source = rootOf(QStringLiteral("first.mov"));
        const QByteArray first = randomBytes(10'485'760);
        putFile(source, first);
        v.encryptMedia(source, id);
        // Taken from the vault's root and not from the take's folder, so that a second folder used
        // while sealing would be noticed if it stayed behind.
        const QStringList sealed = entries(v.root());

        const QByteArray second = randomBytes(10'485'760);
        putFile(source, second);
        {
            // A full chunk is four times this limit, so sealing breaks off at a chunk and long
            // before a manifest is due. The braces end the limit before the restore below, which
            // writes far more than that.
            const FileSizeLimit full(1'048'576);
            QVERIFY_THROWS_EXCEPTION(FileError, v.encryptMedia(source, id));
        }
        QCOMPARE(entries(v.root()), sealed);
        const QString output = rootOf(QStringLiteral("restored.mov"));
        v.decryptMedia(id, output);
        QCOMPARE(fileBytes(output), first);

        // Sealing again completes and restores the new file, in the take's folder alone.
        v.encryptMedia(source, id);
        v.decryptMedia(id, output);
        QCOMPARE(fileBytes(output), second);
        QCOMPARE(entries(v.root()), sealed);
    }

    void mediaIdsMustBeUuidTexts_data() {
        QTest::addColumn<QString>("id");
        // The rows come close to the accepted form of 36 characters with hyphens. Braces are what
        // QUuid writes by default, and the line break catches a pattern whose end anchor also
        // matches before a final newline.
        QTest::newRow("three letters") << "abc";
        QTest::newRow("relative path") << "../x";
        QTest::newRow("empty") << "";
        QTest::newRow("braces") << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
        QTest::newRow("no hyphens") << "6F9619FF8B86D011B42D00C04FC964FF";
        QTest::newRow("path after a uuid") << "6F9619FF-8B86-D011-B42D-00C04FC964FF/../..";
        QTest::newRow("line break") << "6F9619FF-8B86-D011-B42D-00C04FC964FF\n";
    }

    void mediaIdsMustBeUuidTexts() {
        QFETCH(QString, id);
        const Vault v = vault(QStringLiteral("ids"));
        const QString source = rootOf(QStringLiteral("id-source.mov"));
        putFile(source, "movie");
        const QString output = rootOf(QStringLiteral("id-output.mov"));
        // Each way into a take's files checks the id for itself, so each is tried. The vault's
        // listing and the absent output then show that the refusal came before any file was made.
        QVERIFY(refused([&] { v.encryptMedia(source, id); }));
        QVERIFY(refused([&] { v.decryptMedia(id, output); }));
        QVERIFY(refused([&] { v.saveThumbnail("jpeg", id); }));
        QVERIFY(refused([&] { v.thumbnail(id); }));
        QVERIFY(refused([&] { v.removeMedia(id); }));
        QCOMPARE(entries(v.root()), QStringList{QStringLiteral("lock")});
        QVERIFY(!QFileInfo::exists(output));
    }

    void letterCaseOfTheIdIsKept() {
        const Vault v = vault(QStringLiteral("case"));
        const QString upper = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString source = rootOf(QStringLiteral("case.mov"));
        putFile(source, "a short movie");
        v.encryptMedia(source, upper);
        const QString output = rootOf(QStringLiteral("case-out.mov"));
        // The type of the exception is left open; what counts is that the other spelling finds
        // nothing and restores nothing. Callers therefore have to keep an id exactly as it was
        // when the take was sealed.
        QVERIFY_THROWS_EXCEPTION(std::exception, v.decryptMedia(upper.toLower(), output));
        QVERIFY(!QFileInfo::exists(output));
        v.decryptMedia(upper, output);
        QCOMPARE(fileBytes(output), QByteArray("a short movie"));
    }

    void stills() {
        const Vault v = vault(QStringLiteral("stills"));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // The take's folder comes from sealing its media.
        try {
            // A still does not create the folder: saving one before the media is sealed fails with
            // the sentence atomicWrite() gives for a missing folder.
            v.saveThumbnail("jpeg", id);
            QFAIL("stored");
        } catch (const DudidirError &error) {
            QCOMPARE(error.errorDescription(),
                     QStringLiteral("There is not enough space to save this work."));
        }
        const QString source = rootOf(QStringLiteral("still.mov"));
        putFile(source, "movie");
        v.encryptMedia(source, id);
        // A sealed take without a still gives an empty optional, which callers can tell from a
        // still that is damaged and throws.
        QCOMPARE(v.thumbnail(id), std::nullopt);

        const QByteArray largest = randomBytes(1'048'576);
        v.saveThumbnail(largest, id);
        QCOMPARE(v.thumbnail(id), largest);
        try {
            // One byte over the limit, and the id is invalid as well. The sentence is about the
            // size, which shows that the size is checked before the id.
            v.saveThumbnail(randomBytes(1'048'577), QStringLiteral("not-a-uuid"));
            QFAIL("stored");
        } catch (const DudidirError &error) {
            QCOMPARE(error.errorDescription(), QStringLiteral("The thumbnail is too large."));
        }
        v.saveThumbnail("second", id);
        QCOMPARE(v.thumbnail(id), QByteArray("second"));

        // A still from another take does not open under this one.
        const QString other = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        v.encryptMedia(source, other);
        v.saveThumbnail("other", other);
        QVERIFY(QFile::remove(v.root() + "/take-" + id + "/thumbnail.aes"));
        QVERIFY(QFile::copy(v.root() + "/take-" + other + "/thumbnail.aes",
                            v.root() + "/take-" + id + "/thumbnail.aes"));
        QVERIFY_THROWS_EXCEPTION(CryptoError, v.thumbnail(id));
    }

    void captureFilesAndReceipts() {
        const Vault v = vault(QStringLiteral("captures"));
        QCOMPARE(v.captureReceipts(), RecordList<Take>());

        // Asking for the path creates the Captures folder, so a recorder can write there at once,
        // but not the file. The id here is no UUID: capture ids are held to a looser rule than
        // media ids.
        const QString url = v.captureURL(QStringLiteral("T-1"));
        QCOMPARE(url, v.root() + "/Captures/T-1.mov");
        QCOMPARE(modeOf(v.root() + "/Captures"), mode_t(0700));
        QVERIFY(!QFileInfo::exists(url));

        Take first = generation(3).takes[0];
        first.id = QStringLiteral("T-1");
        Take second = generation(3).takes[1];
        second.id = QStringLiteral("T-2");
        v.saveCaptureReceipt(first);
        v.saveCaptureReceipt(second);
        QCOMPARE(modeOf(v.root() + "/T-1.receipt"), mode_t(0600));
        RecordList<Take> receipts = v.captureReceipts();
        // Sorted here because the order in which receipts are found is not promised.
        receipts.sort([](const Take &a, const Take &b) { return a.id < b.id; });
        QCOMPARE(receipts, (RecordList<Take>{first, second}));

        // A damaged receipt is skipped and left in place; the others are still found.
        QByteArray damaged = fileBytes(v.root() + "/T-2.receipt");
        // Offset 30 lies behind the 12-byte nonce, so a byte of the sealed content changes and the
        // tag no longer fits.
        damaged[30] = char(damaged[30] ^ 0x40);
        putFile(v.root() + "/T-2.receipt", damaged);
        // A receipt renamed to another take no longer opens.
        QVERIFY(QFile::copy(v.root() + "/T-1.receipt", v.root() + "/T-3.receipt"));
        // T-1 alone remains: T-2 is damaged, and T-3 is a copy whose name does not match the one
        // it was sealed for. Neither makes the call throw, so one bad receipt cannot hide the
        // captures that can still be recovered.
        QCOMPARE(v.captureReceipts(), RecordList<Take>{first});
        QCOMPARE(fileBytes(v.root() + "/T-2.receipt"), damaged);

        v.removeCaptureReceipt(QStringLiteral("T-1"));
        QVERIFY(!QFileInfo::exists(v.root() + "/T-1.receipt"));
        // Removing a receipt that is not there is an error, unlike removeMedia(), which accepts a
        // take that is already gone.
        QVERIFY_THROWS_EXCEPTION(FileError, v.removeCaptureReceipt(QStringLiteral("T-1")));
    }

    void takeIdsCannotLeaveTheVault_data() {
        // Ids become parts of file names, so a separator or a parent reference would lead outside
        // the vault's folder.
        QTest::addColumn<QString>("id");
        QTest::newRow("slash") << "a/b";
        QTest::newRow("parent") << "..";
        QTest::newRow("climbing") << "../../outside";
    }

    void takeIdsCannotLeaveTheVault() {
        QFETCH(QString, id);
        const Vault v = vault(QStringLiteral("take-ids"));
        Take take = generation(1).takes.value(0);
        take.id = id;
        QVERIFY(refused([&] { v.captureURL(id); }));
        QVERIFY(refused([&] { v.saveCaptureReceipt(take); }));
        QVERIFY(refused([&] { v.removeCaptureReceipt(id); }));
        // Not even the Captures folder was made, so captureURL() checks the id before it creates
        // anything.
        QCOMPARE(entries(v.root()), QStringList{QStringLiteral("lock")});
    }

    void exportCopyReplacesTheDestination() {
        const QString folder = rootOf(QStringLiteral("export"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray movie = randomBytes(3'000'000);
        putFile(folder + "/source.mov", movie);
        putFile(folder + "/chosen.mov", "older export");
        Vault::exportCopy(folder + "/source.mov", folder + "/chosen.mov");
        QCOMPARE(fileBytes(folder + "/chosen.mov"), movie);
        QCOMPARE(entries(folder), (QStringList{QStringLiteral("chosen.mov"), QStringLiteral("source.mov")}));

        // A source that cannot be opened must not cost the user the earlier export, so the
        // destination is still whole and the folder holds no third entry.
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 Vault::exportCopy(folder + "/absent.mov", folder + "/chosen.mov"));
        QCOMPARE(fileBytes(folder + "/chosen.mov"), movie);
        QCOMPARE(entries(folder).size(), 2);

        // A destination that cannot be replaced: the copy's temporary goes too.
        QVERIFY(QDir().mkpath(folder + "/taken.mov/inside"));
        QVERIFY_THROWS_EXCEPTION(FileError, Vault::exportCopy(folder + "/source.mov", folder + "/taken.mov"));
        QCOMPARE(entries(folder), (QStringList{QStringLiteral("chosen.mov"), QStringLiteral("source.mov"),
                                               QStringLiteral("taken.mov")}));
    }

    // Every file the vault writes, and every export, is put in place so that a crash leaves the old or the
    // new file: written to a temporary, the temporary synchronised, renamed over the target, the folder
    // synchronised. The manifest of a medium becomes durable only after its last chunk.
    void writesAreDurableInOrder_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("workspace") << "workspace";
        QTest::newRow("sealed media") << "media";
        QTest::newRow("still") << "still";
        QTest::newRow("capture receipt") << "receipt";
        QTest::newRow("export") << "export";
    }

    void writesAreDurableInOrder() {
        QFETCH(QString, what);
        const Vault v = vault(QStringLiteral("durable"));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString folder = v.root() + "/take-" + id;
        const QString source = rootOf(QStringLiteral("durable.mov"));
        putFile(source, randomBytes(4'194'305));
        // A still needs the take's folder. It is sealed before the recorder below exists, so its
        // renames do not mix with those of the still.
        if (what == "still")
            v.encryptMedia(source, id);
        const QString exported = rootOf(QStringLiteral("exported.mov"));

        QStringList targets;
        // Records the synchronising and renaming from here to the end of the row. It has to come
        // after the preparations and before the write that is being examined.
        const DurableSteps steps;
        if (what == "workspace") {
            v.save(generation(4));
            targets = {v.root() + "/workspace.aes"};
        } else if (what == "media") {
            v.encryptMedia(source, id);
            QCOMPARE(entries(folder), (QStringList{"0.aes", "1.aes", "manifest.aes"}));
            // An empty text means that the steps came in the right order; otherwise it says what
            // was wrong and serves as the failure message.
            QVERIFY2(steps.placedFolder(folder).isEmpty(), qPrintable(steps.placedFolder(folder)));
            const QStringList renamed = steps.renamed();
            // The source is one byte longer than a chunk, so there are two chunks and a manifest
            // to rename, which leaves one more for the folder. The manifest is third, after both
            // chunks, so a manifest in place implies that its chunks are there.
            QCOMPARE(renamed.size(), 4);
            QVERIFY(renamed[2].endsWith("/manifest.aes"));
            // Sealed again: the new medium takes the place of the old one in one step.
            v.encryptMedia(source, id);
            QVERIFY2(steps.placedFolder(folder).isEmpty(), qPrintable(steps.placedFolder(folder)));
        } else if (what == "still") {
            v.saveThumbnail(randomBytes(5000), id);
            targets = {folder + "/thumbnail.aes"};
        } else if (what == "receipt") {
            Take take = generation(1).takes.value(0);
            take.id = QStringLiteral("T-9");
            v.saveCaptureReceipt(take);
            targets = {v.root() + "/T-9.receipt"};
        } else {
            Vault::exportCopy(source, exported);
            targets = {exported};
        }
        // The media row leaves the list empty, since its checks on the whole folder were made
        // above.
        for (const QString &target : std::as_const(targets))
            QVERIFY2(steps.replaced(target).isEmpty(), qPrintable(steps.replaced(target)));
    }

    // The shared copy behind exports and upload bodies: the kernel copies between files; a source it cannot
    // copy from (a pipe) goes through memory. Either way the bytes land after what the target already holds.
    void copyAppendsTheRestOfTheSource_data() {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<qsizetype>("size");
        // The block size passed to copyAll() below is 4096, so the largest row, 12'305 bytes,
        // takes three full blocks and a rest of 17.
        for (const bool pipe : {false, true}) {
            const char *kind = pipe ? "pipe" : "file";
            QTest::addRow("%s, empty", kind) << pipe << qsizetype(0);
            QTest::addRow("%s, one byte", kind) << pipe << qsizetype(1);
            QTest::addRow("%s, several blocks", kind) << pipe << qsizetype(3 * 4096 + 17);
        }
    }
    void copyAppendsTheRestOfTheSource() {
        QFETCH(bool, pipe);
        QFETCH(qsizetype, size);
        const QString folder = rootOf(QStringLiteral("copy"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray bytes = randomBytes(size);
        const QString target = folder + "/target";
        putFile(target, "head|");

        int ends[2] = {-1, -1};
        if (pipe) {
            QCOMPARE(::pipe(ends), 0);
            // The writing end closes with this block, before the copy begins. While it stayed open
            // the reader would never see the end of the data and the copy would wait for ever. The
            // bytes are few enough to fit in the pipe's usual buffer on Linux, so writing them
            // before anyone reads does not block.
            FileDescriptor writer(ends[1]);
            QVERIFY(Posix::writeAll(writer.get(), bytes));
        } else {
            // The first eight bytes are a marker that must not reach the target. The seek below
            // moves past them, so a copy that began at the start of the file would be noticed.
            putFile(folder + "/source", "skipped|" + bytes);
            ends[0] = Posix::open(folder + "/source", O_RDONLY);
        }
        const FileDescriptor source(ends[0]);
        QVERIFY(source.isOpen());
        // The copy starts where the source stands.
        if (!pipe)
            QCOMPARE(::lseek(source.get(), 8, SEEK_SET), off_t(8));
        FileDescriptor output(Posix::open(target, O_WRONLY));
        QVERIFY(output.isOpen());
        // "head|" has five bytes. The file is not opened for appending, so this position is what
        // keeps the copy from overwriting them.
        QCOMPARE(::lseek(output.get(), 0, SEEK_END), off_t(5));
        Posix::copyAll(source.get(), QStringLiteral("source"), output.get(), target, 4096);
        // Closed before the file is read back, and the result is checked, because a write error
        // can be reported as late as here.
        QCOMPARE(output.close(), 0);
        QCOMPARE(fileBytes(target), "head|" + bytes);
    }
};

// The roles are looked for before any test runs, as the child is this same program started without
// arguments. Without these checks a child would run the whole suite and start children of its own.
// The application object comes first because startChild() needs it to find the program's path.
int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("VORIDEZ_OPEN_ROOT"))
        return openAndSave(qEnvironmentVariable("VORIDEZ_OPEN_ROOT"),
                           QByteArray::fromHex(qgetenv("VORIDEZ_SAVE_LOOP_KEY")));
    if (qEnvironmentVariableIsSet("VORIDEZ_SAVE_LOOP_ROOT"))
        return saveUntilKilled(qEnvironmentVariable("VORIDEZ_SAVE_LOOP_ROOT"),
                               QByteArray::fromHex(qgetenv("VORIDEZ_SAVE_LOOP_KEY")));
    TstVault test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vault.moc"
