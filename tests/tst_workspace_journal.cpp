#include "Crypto.h"
#include "DurableSteps.h"
#include "TestFiles.h"
#include "UnconfirmedSave.h"
#include "Vault.h"
#include "WorkspaceFixture.h"
#include "WorkspaceJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

namespace {

const QByteArray key(32, '\x5a');

// Where each entry of a journal file starts, read from the file as its format describes it.
QList<qsizetype> entryStarts(const QByteArray &journal) {
    QList<qsizetype> starts;
    qsizetype at = WorkspaceJournal::tag.size() + Crypto::nonceSize;
    while (at + WorkspaceJournal::lengthSize <= journal.size()) {
        starts.append(at);
        at += WorkspaceJournal::lengthSize + qFromLittleEndian<quint32>(journal.constData() + at);
    }
    return starts;
}

// Changes of the kinds a working day makes, each on the workspace the one before left.
QList<std::pair<const char *, std::function<void(Workspace &)>>> changes() {
    return {
        {"a check-in",
         [](Workspace &w) {
             Person &person = WorkspaceFixture::personOf(w, QStringLiteral("a-scheduled"));
             person.status = QStringLiteral("CHECKED_IN");
             person.checkinTime = QStringLiteral("2026-03-04T10:01:00Z");
             w.operations.append(WorkspaceFixture::operation(
                 QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), WorkspaceFixture::now));
             w.lastOpenedAt += 1;
         }},
        {"an operation delivered",
         [](Workspace &w) {
             w.operations.first().state = Delivery::accepted;
             w.operations.first().serverId = QStringLiteral("S-1");
         }},
        {"an optional field taken away and another set",
         [](Workspace &w) {
             w.operations.first().serverId.reset();
             w.profileDraft = w.profile;
             w.profileDraft->lastName = QStringLiteral("Ré \"/\" Casting");
         }},
        {"a day added",
         [](Workspace &w) {
             SessionDay day = w.days.first();
             day.date = QStringLiteral("2026-03-05");
             w.days.append(day);
         }},
        {"an operation removed from the middle",
         [](Workspace &w) {
             for (int i = 0; i < 3; ++i)
                 w.operations.append(
                     WorkspaceFixture::operation(QStringLiteral("a-room"), QStringLiteral("done"), 10 + i));
             w.operations.removeAt(1);
         }},
        {"the last day and the draft gone",
         [](Workspace &w) {
             w.days.removeLast();
             w.profileDraft.reset();
         }},
        {"a person of the roster left it", [](Workspace &w) { w.days.first().people.removeFirst(); }},
        {"every list emptied",
         [](Workspace &w) {
             w.days.clear();
             w.operations.clear();
             w.takes.clear();
         }},
    };
}

} // namespace

class TstWorkspaceJournal : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    int m_vaults = 0;

    Vault vault() {
        return Vault(WorkspaceFixture::owner, m_folder.filePath(QString::number(++m_vaults)), key);
    }

private slots:
    // After a save written whole, each change is added to the journal, the workspace file stays as it is,
    // and another vault opens the latest change.
    void changesAreAddedAndReadBackInTurn() {
        const Vault v = vault();
        Workspace workspace = WorkspaceFixture::workspace();
        v.save(workspace);
        const QString path = v.root() + "/workspace.aes";
        const QByteArray whole = fileBytes(path);
        for (const auto &[name, change] : changes()) {
            change(workspace);
            v.save(workspace);
            bool earlier = true;
            QVERIFY2(Vault(v).load(&earlier) == workspace, name);
            QVERIFY2(!earlier, name);
            QVERIFY2(fileBytes(path) == whole, name);
        }
        QCOMPARE(entryStarts(fileBytes(v.root() + "/workspace-journal.aes")).size(), changes().size());
    }

    // The journal grows to its limit; then the workspace is written whole, the file it replaces kept as the
    // previous generation with its journal.
    void aFullJournalIsFoldedIntoAWholeSave() {
        const Vault v = vault();
        Workspace workspace = WorkspaceFixture::workspace();
        v.save(workspace);
        const QString path = v.root() + "/workspace.aes";
        const QByteArray first = fileBytes(path);
        int saves = 0;
        while (fileBytes(path) == first) {
            QVERIFY(saves < 40);
            workspace.days.first().people.first().bio = QString(100'000, QChar(u'a' + saves % 26));
            v.save(workspace);
            ++saves;
        }
        QVERIFY(saves > 2);
        QCOMPARE(Vault(v).load(), workspace);
        QVERIFY(!QFile::exists(v.root() + "/workspace-journal.aes"));
        QCOMPARE(entryStarts(fileBytes(v.root() + "/workspace-journal-previous.aes")).size(), saves - 1);

        // The current file damaged: the previous one opens with its changes, one save short of the last.
        const Workspace latest = workspace;
        workspace.days.first().people.first().bio = QStringLiteral("after");
        v.save(workspace);
        putFile(path, fileBytes(path).left(200));
        bool earlier = false;
        const std::optional<Workspace> opened = Vault(v).load(&earlier);
        QVERIFY(earlier);
        QVERIFY(opened != latest);
        Workspace expected = latest;
        expected.days.first().people.first().bio = QString(100'000, QChar(u'a' + (saves - 2) % 26));
        QCOMPARE(opened, expected);
    }

    // What a crash in the middle of an append leaves: the change was never reported saved and is dropped
    // without an alert; the changes before it open.
    void anAppendCutOffByACrashIsDropped_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("the last entry cut short") << "cut";
        QTest::newRow("only part of its length written") << "length";
        QTest::newRow("the file grew, by zeros") << "zeros";
    }
    void anAppendCutOffByACrashIsDropped() {
        QFETCH(QString, damage);
        const Vault v = vault();
        Workspace workspace = WorkspaceFixture::workspace();
        v.save(workspace);
        const auto all = changes();
        for (int i = 0; i < 2; ++i)
            all.at(i).second(workspace);
        v.save(workspace);
        const Workspace before = workspace;
        all.at(2).second(workspace);
        v.save(workspace);

        const QString journal = v.root() + "/workspace-journal.aes";
        QByteArray bytes = fileBytes(journal);
        const qsizetype last = entryStarts(bytes).last();
        if (damage == "cut")
            bytes.chop(5);
        else if (damage == "length")
            bytes.truncate(last + 2);
        else
            bytes = bytes.left(last) + QByteArray(4096, '\0');
        putFile(journal, bytes);

        bool earlier = true;
        QCOMPARE(Vault(v).load(&earlier), before);
        QVERIFY(!earlier);
    }

    // The file as read: entries in order, whatever bytes their boxes end in; zeros after the last entry, or
    // an entry cut short, end it quietly; a journal of another workspace file holds nothing.
    void theFileIsReadEntryByEntry_data() {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("nonce");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("damaged");
        const QByteArray nonce(Crypto::nonceSize, '\x07');
        const auto entry = [](const QByteArray &box) {
            char length[WorkspaceJournal::lengthSize];
            qToLittleEndian(quint32(box.size()), length);
            return QByteArray(length, WorkspaceJournal::lengthSize) + box;
        };
        const QByteArray endsInZeros = entry(QByteArray("box\0\0", 5));
        QTest::newRow("boxes ending in zeros") << endsInZeros + endsInZeros << nonce << 2 << false;
        QTest::newRow("zeros after the last") << endsInZeros + QByteArray(600, '\0') << nonce << 1 << false;
        QTest::newRow("the last cut short") << endsInZeros + endsInZeros.chopped(1) << nonce << 1 << false;
        QTest::newRow("a length of zero")
            << endsInZeros + QByteArray(4, '\0') + endsInZeros << nonce << 1 << true;
        QTest::newRow("another workspace file's")
            << endsInZeros << QByteArray(Crypto::nonceSize, '\x08') << 0 << false;
    }
    void theFileIsReadEntryByEntry() {
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, nonce);
        QFETCH(int, boxes);
        QFETCH(bool, damaged);
        const QString path = m_folder.filePath(QStringLiteral("journal-%1").arg(++m_vaults));
        putFile(path, WorkspaceJournal::tag.toByteArray() + QByteArray(Crypto::nonceSize, '\x07') + after);
        bool found = !damaged;
        const QList<QByteArray> read = WorkspaceJournal::read(path, nonce, found);
        QCOMPARE(read.size(), boxes);
        for (const QByteArray &box : read)
            QCOMPARE(box, QByteArray("box\0\0", 5));
        QCOMPARE(found, damaged);
    }

    // A change that no longer opens is damage: the changes before it open, and the opening says an earlier
    // state was opened. A journal of an earlier workspace file is not read at all.
    void aDamagedChangeOpensTheChangesBeforeIt_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("earlier");
        QTest::newRow("a byte of the second change flipped") << "flip" << 1 << true;
        QTest::newRow("the second change's length zero") << "zero length" << 1 << true;
        QTest::newRow("two changes swapped") << "swap" << 0 << true;
        QTest::newRow("a sealed change that does not fit the workspace") << "misfit" << 1 << true;
        QTest::newRow("the journal of another workspace file") << "stale" << 0 << false;
    }
    void aDamagedChangeOpensTheChangesBeforeIt() {
        QFETCH(QString, damage);
        QFETCH(int, kept);
        QFETCH(bool, earlier);
        const Vault v = vault();
        Workspace workspace = WorkspaceFixture::workspace();
        v.save(workspace);
        QList<Workspace> states{workspace};
        const auto all = changes();
        for (int i = 0; i < 3; ++i) {
            all.at(i).second(workspace);
            v.save(workspace);
            states.append(workspace);
        }
        const QString journal = v.root() + "/workspace-journal.aes";
        QByteArray bytes = fileBytes(journal);
        const QList<qsizetype> starts = entryStarts(bytes);
        if (damage == "flip") {
            bytes[starts.at(1) + 30] = char(bytes.at(starts.at(1) + 30) ^ 1);
        } else if (damage == "zero length") {
            qToLittleEndian(quint32(0), bytes.data() + starts.at(1));
        } else if (damage == "swap") {
            const QByteArray first = bytes.mid(starts.at(0), starts.at(1) - starts.at(0));
            const QByteArray second = bytes.mid(starts.at(1), starts.at(2) - starts.at(1));
            bytes = bytes.left(starts.at(0)) + second + first + bytes.mid(starts.at(2));
        } else if (damage == "misfit") {
            // Sealed as the vault seals its second change, but naming a day the workspace does not have.
            const QByteArray nonce = fileBytes(v.root() + "/workspace.aes").left(Crypto::nonceSize);
            const QByteArray box =
                Crypto::seal(key, R"({"days":{"added":[],"changed":[[7,{"date":"2026-03-09"}]],"length":8}})",
                             "ORV-Voridez-v1|production|" + WorkspaceFixture::owner.toUtf8() +
                                 "|workspace-change|" + nonce.toHex() + "|1");
            char length[WorkspaceJournal::lengthSize];
            qToLittleEndian(quint32(box.size()), length);
            bytes = bytes.left(starts.at(1)) + QByteArray(length, WorkspaceJournal::lengthSize) + box +
                    bytes.mid(starts.at(2));
        } else {
            // Written whole by another vault: the journal left beside it belongs to the file it replaced.
            Vault(v).save(states.first());
            states = {states.first()};
            putFile(v.root() + "/workspace-journal.aes", bytes);
        }
        if (damage != "stale")
            putFile(journal, bytes);

        bool openedEarlier = !earlier;
        QCOMPARE(Vault(v).load(&openedEarlier), states.at(kept));
        QCOMPARE(openedEarlier, earlier);
    }

    // A journal that cannot be written does not cost the change: it is saved whole. A new journal whose name
    // cannot be made durable holds the change, unconfirmed, and the next save is whole.
    void aJournalThatCannotBeWrittenSavesWhole() {
        const Vault v = vault();
        Workspace workspace = WorkspaceFixture::workspace();
        v.save(workspace);
        const QString path = v.root() + "/workspace.aes";
        const QString journal = v.root() + "/workspace-journal.aes";
        QVERIFY(QDir().mkpath(journal + "/inside"));
        const QByteArray first = fileBytes(path);
        const auto all = changes();
        all.at(0).second(workspace);
        v.save(workspace);
        QVERIFY(fileBytes(path) != first);
        QCOMPARE(Vault(v).load(), workspace);
        QVERIFY(QDir(journal).removeRecursively());

        all.at(1).second(workspace);
        const QByteArray second = fileBytes(path);
        {
            DurableSteps steps;
            steps.refuseFolderSyncs(EIO);
            QVERIFY_THROWS_EXCEPTION(UnconfirmedSave, v.save(workspace));
        }
        QCOMPARE(fileBytes(path), second);
        QCOMPARE(Vault(v).load(), workspace);
        all.at(2).second(workspace);
        v.save(workspace);
        QVERIFY(fileBytes(path) != second);
        QCOMPARE(Vault(v).load(), workspace);
    }
};

QTEST_GUILESS_MAIN(TstWorkspaceJournal)
#include "tst_workspace_journal.moc"
