/*
 * Saves profile edits through DudidirStore against a fake service and compares the requests sent
 * with what the vault holds. An accepted edit is first stored as a draft, then its changed fields
 * go out in a PUT, and a GET reads the profile back; the reply replaces the saved profile and the
 * draft is dropped. A failure at either request keeps the draft and the old profile. Rehearsal
 * edits stay on the device. The remaining tests follow the portrait refresh that begins when a
 * store starts, which uses the same profile path, so the saving tests let it finish before they
 * count requests.
 */
#include "Clock.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

using Reply = FakeDudidirService::Reply;
using WorkspaceFixture::FixedClock;

namespace {

const QString profilePath = QStringLiteral("/api/users/profile");
// Expected after each failed send, next to the error: the error tells what went wrong, the notice
// that the edit was kept.
const QString draftNotice =
    QStringLiteral("Your profile draft is saved on this device. Reconnect and save to send it to ORV.");
// These bytes are no image, so a portrait fetched from the service cannot be mistaken for the
// stored one.
const QByteArray storedPhoto("stored portrait");

// The starting point for the edits: tests change a copy, so the difference from this profile is
// exactly what should be sent. The position is left unset, which makes setting it a change.
Profile savedProfile() {
    Profile profile;
    profile.photoData = storedPhoto;
    profile.firstName = QStringLiteral("Ada");
    profile.lastName = QStringLiteral("Quill");
    profile.email = QStringLiteral("ada@example.com");
    profile.phone = QStringLiteral("+44 20 7946 0000");
    profile.department = QStringLiteral("Casting");
    return profile;
}

// The portrait has to decode, because the store ends up with a JPEG made from it. A new QImage has
// undefined pixels, so it is filled before it is encoded.
QByteArray png() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The fixture's workspace with a saved profile and portrait.
Workspace workspace() {
    Workspace workspace = WorkspaceFixture::workspace();
    workspace.profile = savedProfile();
    return workspace;
}

} // namespace

class TstAppStoreProfile : public QObject {
    Q_OBJECT

private slots:
    // The vault copy, the notice and the request log together show that an edit without a real
    // change ends early: no draft, no save and no request.
    void unchangedProfileSavesNothing() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn(workspace());
        // Starting the store requests the profile for the portrait. Letting that finish and then
        // clearing the log leaves just the requests of the save to be counted.
        harness.settle();
        harness.service.clearLog();
        const Workspace before = *harness.saved();

        Profile edited = savedProfile();
        // Spaces around a value are not a change.
        edited.department = QStringLiteral("  Casting ");
        runTask(store.saveProfile(edited));
        QCOMPARE(store.notice(), QStringLiteral("Your profile is up to date."));
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.busy());
        QCOMPARE(*harness.saved(), before);
        QVERIFY(harness.service.requests().isEmpty());
    }

    // A refused edit stores nothing, so only the rule's sentence shows: no notice claims a draft was kept.
    void refusedEditShowsOnlyTheRule_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("alert");
        QTest::newRow("empty last name") << "lastName"
                                         << ""
                                         << "Enter your first and last name.";
        // Line breaks alone count as an empty name, although the string has two characters.
        QTest::newRow("first name of line breaks") << "firstName"
                                                   << "\n\n"
                                                   << "Enter your first and last name.";
        QTest::newRow("phone of letters") << "phone"
                                          << "call me"
                                          << "Enter a valid phone number.";
        QTest::newRow("emergency email") << "emergencyContactEmail"
                                         << "x@y"
                                         << "Enter a valid emergency contact email.";
        // The text is 201 characters long and otherwise harmless, so its length is the sole ground
        // for refusal.
        QTest::newRow("too long") << "position" << QString(201, u'x') << "A profile field is too long.";
    }

    // The edit arrives as a map of field names, unlike the Profile the other tests pass. Its
    // department is a valid change sent along with the bad value, which shows that one bad field
    // refuses the whole edit and that the good part is not kept as a draft.
    void refusedEditShowsOnlyTheRule() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, alert);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn(workspace());
        harness.settle();
        harness.service.clearLog();
        const Workspace before = *harness.saved();
        store.setNotice(QStringLiteral("Earlier notice"));

        QVariantMap edited{{field, value}, {QStringLiteral("department"), QStringLiteral("Wardrobe")}};
        store.startSaveProfile(edited);
        // The save is not awaited here, so the end of busy marks its end.
        QTRY_VERIFY(!store.busy());
        QCOMPARE(store.error(), alert);
        QCOMPARE(store.notice(), QStringLiteral("Earlier notice"));
        QCOMPARE(store.workspace()->profileDraft, std::nullopt);
        QCOMPARE(*harness.saved(), before);
        // A request that was merely queued would be missed by an immediate look at the log, so the
        // event loop runs first.
        QVERIFY(handlePostedEvents());
        QVERIFY(harness.service.requests().isEmpty());
    }

    // The number is typed with spaces around it: the draft compares equal to the edit as typed,
    // while the request carries the trimmed number and no other field.
    void changedPhoneSendsOnlyThePhone() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn(workspace());
        harness.settle();
        harness.service.clearLog();

        Profile edited = savedProfile();
        edited.phone = QStringLiteral(" +44 20 7946 0999 ");
        // What the vault holds when the change goes out.
        std::optional<Workspace> whenSent;
        // The handler runs while the PUT is being answered, so it catches the vault at the moment
        // between the local save and the confirmation.
        harness.service.on("PUT", profilePath, [&](const FakeDudidirService::Request &) {
            whenSent = harness.saved();
            return FakeDudidirService::json(200, QJsonObject{{"ok", true}});
        });
        // The department differs from both the saved and the edited profile. Finding "Casting
        // desk" afterwards proves that the store took the profile it read back, not its own edit.
        const QJsonObject confirmed{{"firstName", "Ada"},           {"lastName", "Quill"},
                                    {"email", "ada@example.com"},   {"phone", "+44 20 7946 0999"},
                                    {"department", "Casting desk"}, {"avatar", "/api/files/ignored.png"}};
        harness.service.on("GET", profilePath,
                           FakeDudidirService::json(200, QJsonObject{{"data", confirmed}}));

        runTask(store.saveProfile(edited));

        const QList<FakeDudidirService::Request> sent = harness.service.requests("PUT", profilePath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json(), QJsonObject({{"phone", "+44 20 7946 0999"}}));
        QVERIFY(!sent.first().hasHeader("x-production-id"));
        // One read-back is expected. Without the cleared log, the portrait refresh at the start
        // would be counted as well.
        QCOMPARE(harness.service.requests("GET", profilePath).size(), 1);
        QVERIFY(!harness.service.requests("GET", profilePath).first().hasHeader("x-production-id"));
        // Saved on this machine first.
        QVERIFY(whenSent);
        QCOMPARE(whenSent->profileDraft, edited);
        QCOMPARE(whenSent->profile, savedProfile());

        Profile expected = DudidirAPI::profile(QJsonObject{{"data", confirmed}});
        // The avatar in the reply must not disturb the stored portrait, so the expected profile
        // gets the old bytes back after parsing.
        expected.photoData = storedPhoto;
        QCOMPARE(store.workspace()->profile, expected);
        QCOMPARE(store.workspace()->profileDraft, std::nullopt);
        QCOMPARE(*harness.saved(), *store.workspace());
        QCOMPARE(store.notice(), QStringLiteral("Profile saved to ORV"));
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.busy());
    }

    // An empty alert accepts any error text, as for the two rows where the connection itself
    // fails. In the other rows the sentence is fixed, and it comes from the service except when
    // the account changes.
    void failedSendKeepsTheDraft_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("alert");
        QTest::newRow("offline") << "offline"
                                 << "";
        QTest::newRow("refused") << "500"
                                 << "Profiles are read-only today.";
        // The PUT succeeds in this row and the GET fails. The save counts as unconfirmed, so the
        // draft stays.
        QTest::newRow("read back refused") << "get"
                                           << "Profiles are read-only today.";
        QTest::newRow("sign-out meanwhile") << "reset"
                                            << "The signed-in account changed. Please try again.";
        QTest::newRow("401 locks the workspace") << "401"
                                                 << "Your session has ended.";
        // The service saved it, but its reply never came: the draft stays, and the save went out once.
        QTest::newRow("reply lost") << "lost"
                                    << "";
    }

    // The fault picks the replies for the PUT and the GET, and whatever it does not touch keeps
    // answering 200. For "get", the PUT is accepted and the read-back gets the 500.
    void failedSendKeepsTheDraft() {
        QFETCH(QString, fault);
        QFETCH(QString, alert);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn(workspace());
        harness.settle();

        Reply put = FakeDudidirService::json(200, QJsonObject{});
        Reply get = FakeDudidirService::json(200, QJsonObject{{"firstName", "Ada"}, {"lastName", "Quill"}});
        const Reply refusal =
            FakeDudidirService::json(500, QJsonObject{{"message", "Profiles are read-only today."}});
        if (fault == "500")
            put = refusal;
        if (fault == "get")
            get = refusal;
        if (fault == "lost")
            put = FakeDudidirService::dropped();
        // Holding the GET stops the save after the service has accepted the PUT, which leaves time
        // to reset the session in between.
        if (fault == "reset")
            get.held = true;
        if (fault == "401") {
            put = FakeDudidirService::json(401, QJsonObject{{"message", "Your session has ended."}});
            // The renewal after the 401 fails as well.
            harness.service.on(
                "POST", "/api/auth/refresh",
                FakeDudidirService::json(401, QJsonObject{{"message", "Your session has ended."}}));
        }
        // Registered after settle, because the portrait refresh at the start asks for the same
        // path and would otherwise receive these replies.
        harness.service.on("PUT", profilePath, put);
        harness.service.on("GET", profilePath, get);
        if (fault == "offline") {
            // The servers close after sign-in, so the store has opened normally and just the save
            // meets the fault.
            for (QTcpServer *server : harness.service.servers())
                server->close();
        }

        Profile edited = savedProfile();
        edited.position = QStringLiteral("Associate");
        bool done = false;
        auto running = flagWhenDone(store.saveProfile(edited), done);
        // The task runs up to its first wait inside the call, so busy must be set before the event
        // loop turns.
        QVERIFY(store.busy());
        if (fault == "reset") {
            // Resetting earlier would interrupt the PUT instead: the held request is the GET,
            // which follows an accepted PUT.
            QTRY_COMPARE(harness.service.held(), 1);
            store.api().reset();
        }
        QTRY_VERIFY(done);

        QVERIFY(store.error());
        if (!alert.isEmpty())
            QCOMPARE(*store.error(), alert);
        QCOMPARE(store.notice(), draftNotice);
        QVERIFY(!store.busy());
        const std::optional<Workspace> saved = harness.saved();
        QCOMPARE(saved->profileDraft, edited);
        // The profile stays the old one even where the service took the change, since no read-back
        // confirmed it.
        QCOMPARE(saved->profile, savedProfile());
        // A lost reply leaves it unknown whether the change arrived, so the store must not send it
        // again by itself.
        if (fault == "lost")
            QCOMPARE(harness.service.requests("PUT", profilePath).size(), 1);
        if (fault == "401") {
            // After the refused renewal the workspace leaves memory, but the vault keeps it with
            // the draft and marks the access as revoked.
            QVERIFY(!store.workspace());
            QCOMPARE(saved->accessRevoked, true);
        } else {
            QCOMPARE(*store.workspace(), *saved);
        }
    }

    // The first save is stopped at its PUT while a second one is tried. The second must return
    // without queueing: runTask could not finish if it waited for the first, which is released
    // later.
    void aSaveRunsAlone() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn(workspace());
        harness.settle();
        Reply held = FakeDudidirService::json(200, QJsonObject{});
        held.held = true;
        harness.service.on("PUT", profilePath, held);
        harness.service.on(
            "GET", profilePath,
            FakeDudidirService::json(200, QJsonObject{{"firstName", "Ada"}, {"lastName", "Quill"}}));

        Profile first = savedProfile();
        first.position = QStringLiteral("Associate");
        bool done = false;
        auto running = flagWhenDone(store.saveProfile(first), done);
        QTRY_COMPARE(harness.service.held(), 1);
        Profile second = savedProfile();
        second.position = QStringLiteral("Director");
        runTask(store.saveProfile(second));
        // The second edit must not overwrite the draft either, or the vault would hold "Director"
        // while "Associate" is on its way.
        QCOMPARE(store.workspace()->profileDraft, first);

        harness.service.releaseHeld();
        QTRY_VERIFY(done);
        QCOMPARE(harness.service.requests("PUT", profilePath).size(), 1);
        QCOMPARE(harness.service.requests("PUT", profilePath).first().json(),
                 QJsonObject({{"position", "Associate"}}));
        QCOMPARE(store.notice(), QStringLiteral("Profile saved to ORV"));
    }

    // A rehearsal has no service to confirm an edit, so the edit goes straight into the profile
    // and no draft is left behind.
    void rehearsalProfileStaysLocal() {
        const FixedClock clock;
        StoreHarness harness;
        harness.saveSignedIn(Workspace::rehearsalDay());
        DudidirStore &store = harness.start();
        QVERIFY(store.workspace() && store.workspace()->rehearsal);

        Profile edited = store.workspace()->profile;
        edited.phone = QStringLiteral("+1 555 0100");
        runTask(store.saveProfile(edited));
        QCOMPARE(store.workspace()->profile, edited);
        QCOMPARE(store.workspace()->profileDraft, std::nullopt);
        // The rehearsal is stored under its own owner, so the vault has to be read with that name.
        QCOMPARE(harness.saved(Workspace::rehearsalOwner)->profile, edited);
        QCOMPARE(store.notice(), QStringLiteral("Rehearsal profile saved locally"));
        QVERIFY(handlePostedEvents());
        // The log lists requests that arrived; the idle check also covers one still under way.
        QVERIFY(harness.network->isIdle());
        QVERIFY(harness.service.requests().isEmpty());
    }

    // The portrait refresh of every start: the avatar of the reply's "data" object, or of the reply itself
    // when "data" is empty, fetched and stored; nothing changes when there is none.
    void portraitFromTheProfile_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("fetched");
        const QJsonObject inData{{"avatar", "/api/files/data.png"}};
        QTest::newRow("in data") << QJsonObject{{"data", inData}, {"avatar", "/api/files/top.png"}}
                                 << "/api/files/data.png";
        QTest::newRow("empty data: top level")
            << QJsonObject{{"data", QJsonObject()}, {"avatar", "/api/files/top.png"}} << "/api/files/top.png";
        QTest::newRow("data not an object")
            << QJsonObject{{"data", "x"}, {"avatar", "/api/files/top.png"}} << "/api/files/top.png";
        // Here "data" has content but no avatar, so there is nothing to fetch.
        QTest::newRow("no avatar") << QJsonObject{{"data", QJsonObject{{"firstName", "Ada"}}}} << "";
        QTest::newRow("avatar is no image") << QJsonObject{{"avatar", "/api/files/broken.png"}} << "";
    }

    void portraitFromTheProfile() {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, fetched);
        const FixedClock clock;
        StoreHarness harness;
        // The refresh begins with the start of the store, so the replies have to be in place
        // before sign-in.
        harness.service.on("GET", profilePath, FakeDudidirService::json(200, reply));
        harness.service.on("GET", "/api/files/data.png", FakeDudidirService::raw(200, png(), "image/png"));
        harness.service.on("GET", "/api/files/top.png", FakeDudidirService::raw(200, png(), "image/png"));
        harness.service.on("GET", "/api/files/broken.png",
                           FakeDudidirService::raw(200, "not an image", "image/png"));
        DudidirStore &store = harness.startSignedIn(workspace());
        const Workspace before = *store.workspace();

        if (fetched.isEmpty()) {
            // Waiting for the profile request first keeps the test honest: without it, an
            // unchanged workspace could just mean that the refresh had not begun.
            QTRY_COMPARE(harness.service.requests("GET", profilePath).size(), 1);
            harness.settle();
            QCOMPARE(*store.workspace(), before);
            QCOMPARE(*harness.saved(), before);
            return;
        }
        QTRY_VERIFY(store.workspace()->profile.photoData != storedPhoto);
        QCOMPARE(harness.service.requests("GET", fetched).size(), 1);
        // Stored as the service client hands it over: a small JPEG.
        QVERIFY(store.workspace()->profile.photoData->startsWith("\xff\xd8"));
        QCOMPARE(harness.saved()->profile.photoData, store.workspace()->profile.photoData);
        Workspace expected = before;
        expected.profile.photoData = store.workspace()->profile.photoData;
        // Storing the portrait may move this time, so it is copied over and everything else is
        // compared strictly.
        expected.lastOpenedAt = store.workspace()->lastOpenedAt;
        QCOMPARE(*store.workspace(), expected);
        // The notice from opening the workspace is still there: the refresh works without telling
        // the user.
        QCOMPARE(store.notice(),
                 QStringLiteral("Opened the saved workspace. Connect when you are ready to sync."));
    }

    void noPortraitWhileLockedOrInRehearsal_data() {
        QTest::addColumn<bool>("rehearsal");
        QTest::newRow("kiosk locked") << false;
        QTest::newRow("rehearsal") << true;
    }

    // The service offers a valid avatar path in both rows, so an empty log means that the store
    // did not ask, not that it was turned away.
    void noPortraitWhileLockedOrInRehearsal() {
        QFETCH(bool, rehearsal);
        const FixedClock clock;
        StoreHarness harness;
        Workspace saved = rehearsal ? Workspace::rehearsalDay() : workspace();
        if (!rehearsal)
            saved.publicDisplay =
                PublicDisplay(QStringLiteral("kiosk"), WorkspaceFixture::production, WorkspaceFixture::date);
        harness.saveSignedIn(saved);
        harness.service.on("GET", profilePath,
                           FakeDudidirService::json(200, QJsonObject{{"avatar", "/api/files/top.png"}}));
        DudidirStore &store = harness.start();
        QVERIFY(store.workspace());
        harness.settle();
        QVERIFY(harness.service.requests().isEmpty());
    }

    // An image that arrives once the store has moved on to another workspace is not stored in it.
    void portraitOfAnEarlierWorkspaceIsDropped() {
        const FixedClock clock;
        StoreHarness harness;
        Reply image = FakeDudidirService::raw(200, png(), "image/png");
        // Holding the image, not the profile reply, stops the refresh at its last step, when the
        // avatar path is known and the bytes are still to come.
        image.held = true;
        harness.service.on("GET", "/api/files/top.png", image);
        harness.service.on("GET", profilePath,
                           FakeDudidirService::json(200, QJsonObject{{"avatar", "/api/files/top.png"}}));
        DudidirStore &store = harness.startSignedIn(workspace());
        QTRY_COMPARE(harness.service.held(), 1);

        // The store changes workspace while the image is on its way. Once released, it must reach
        // neither the rehearsal in memory nor the signed-in workspace in the vault.
        store.openRehearsal();
        QVERIFY(store.workspace()->rehearsal);
        const Workspace rehearsal = *store.workspace();
        harness.service.releaseHeld();
        harness.settle();
        QCOMPARE(*store.workspace(), rehearsal);
        QCOMPARE(harness.saved()->profile.photoData, storedPhoto);
    }
};

int main(int argc, char *argv[]) {
    // Network replies and timed waits need the application's event loop, so it is created before
    // the tests. The number of failures becomes the exit code.
    QGuiApplication app(argc, argv);
    TstAppStoreProfile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_store_profile.moc"
