#include "DudidirError.h"
#include "MediaFixtures.h"
#include "PlaybackSettling.h"
#include "QmlPage.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "Text.h"
#include "WorkspaceFixture.h"
#include "platform/ReviewPlayback.h"
#include "store/LocalPlayerLoader.h"
#include "store/RecordVariant.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QQuickItem>
#include <QTest>

namespace {

// Generous: under the sanitizers with every core busy, unsealing a copy, loading it and drawing the page take
// many times as long as on a quiet machine.
constexpr int patience = 180'000;

// A signed-in store on the fixture's production whose takes are real movies sealed in the vault: takes of the
// production, each two seconds long, and one of the read-only production, which the store refuses to play.
struct ReviewScene {
    WorkspaceFixture::FixedClock clock;
    StoreHarness harness;
    DudidirStore *store = nullptr;
    QmlPage page;
    RecordList<Take> takes;
    Take elsewhere;

    explicit ReviewScene(int count, QSize size = QSize(1440, 940))
        : page(size) {
        Workspace workspace = WorkspaceFixture::workspace();
        const Vault vault = StoreHarness::vault();
        const QStringList patterns{QStringLiteral("smpte"), QStringLiteral("ball"), QStringLiteral("snow")};
        for (int i = 0; i <= count; ++i) {
            const QString id = Text::newUuid();
            const QString plain = harness.folder.filePath(id + QStringLiteral(".mov"));
            MediaFixtures::write(plain, {.seconds = 2,
                                         .width = 640,
                                         .height = 360,
                                         .pattern = patterns[i % patterns.size()],
                                         .audioTracks = 1});
            vault.encryptMedia(plain, id);
            const bool other = i == count;
            Take take(id, other ? WorkspaceFixture::readOnly : WorkspaceFixture::production,
                      other ? QStringLiteral("r-1") : QStringLiteral("a-room"),
                      other ? QStringLiteral("Rae Lind") : QStringLiteral("Mara Quist"),
                      QStringLiteral("Lead"), i + 1, 2,
                      QStringLiteral("dudidir-") + id + QStringLiteral(".mov"), id);
            (other ? elsewhere : takes.emplaceBack()) = take;
            workspace.takes.append(take);
        }
        store = &harness.startSignedIn(workspace);
    }

    QQuickItem *player(const Take &take) {
        return page.load(QStringLiteral("LocalPlayer"), {{QStringLiteral("take"), RecordVariant::map(take)}});
    }

    QString text(const QString &name) const { return page.text(name); }
};

LocalPlayerLoader *loaderOf(QQuickItem *view) {
    return view->findChild<LocalPlayerLoader *>();
}

bool playsFile(LocalPlayerLoader *loader) {
    return QTest::qWaitFor(
        [&] { return !loader->file().isEmpty() && loader->playback() && loader->playback()->ready(); },
        patience);
}

// Whether the picture in `item` shows something other than black around its middle.
bool showsPicture(QmlPage &page, QQuickItem *item) {
    return QTest::qWaitFor(
        [&] {
            const QImage shot = page.window()->grabWindow();
            const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            const QColor colour = MediaFixtures::colourAround(shot, int(middle.x()), int(middle.y()), 6);
            return !MediaFixtures::near(colour, Qt::black, 30);
        },
        patience);
}

// Chooses the entry `index` of a combo box as a click would.
void choose(QQuickItem *combo, int index) {
    combo->setProperty("currentIndex", index);
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
}

} // namespace

class TstAppReviewPages : public QObject {
    Q_OBJECT

private slots:
    void aSavedTakePlaysFromAPlainCopyThatGoesWithIt() {
        ReviewScene scene(2, QSize(900, 760));
        QQuickItem *view = scene.player(scene.takes[0]);
        QVERIFY(view);
        LocalPlayerLoader *loader = loaderOf(view);
        ReviewPlayback *playback = loader->playback();
        QVERIFY(playsFile(loader));
        QCOMPARE(StoreHarness::plainCopies(), QStringList{QFileInfo(loader->file()).fileName()});
        QCOMPARE(scene.text("talentName"), QStringLiteral("Mara Quist"));
        QCOMPARE(scene.text("takeCaption"), QStringLiteral("Lead · Take 1 · 00:02"));
        QCOMPARE(scene.text("total"), QStringLiteral("00:02"));
        QVERIFY(!FOUND(scene.page.find("playerLoading"))->isVisible());

        // The bar drives the model.
        QVERIFY(scene.page.click(scene.page.find("playPause")));
        QVERIFY(settlesPlaying(*playback, true, patience));
        QVERIFY(scene.page.settle());
        QCOMPARE(FOUND(scene.page.find("playPause"))->property("title").toString(), QStringLiteral("Pause"));
        QVERIFY(scene.page.click(scene.page.find("playPause")));
        QVERIFY(settlesPlaying(*playback, false, patience));
        QVERIFY(scene.page.click(scene.page.find("back5")));
        QCOMPARE(playback->position(), 0.0);
        // The player may stall for a moment after the seek, and the bar waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(FOUND(scene.page.find("mute"))->isEnabled(), patience);
        QVERIFY(scene.page.click(scene.page.find("mute")));
        QVERIFY(playback->muted());
        QVERIFY(scene.page.click(scene.page.find("loop")));
        QVERIFY(playback->looping());
        QVERIFY(showsPicture(scene.page, scene.page.find("videoBox")));
        scene.page.shot(QStringLiteral("LocalPlayer"));

        // The star changes the store's take.
        QVERIFY(scene.page.click(scene.page.find("favorite")));
        QVERIFY(scene.store->takes()[0].favorite);
        // A copy saved where the user chooses.
        QVERIFY(scene.page.click(scene.page.find("saveCopy")));
        MovieFilePanel *panel = scene.store->filePanel();
        QVERIFY(QTest::qWaitFor([&] { return panel->isOpen(); }, patience));
        QVERIFY(panel->saving());
        const QString saved = scene.harness.folder.filePath(QStringLiteral("Mara Take 1.mov"));
        panel->choose(QUrl::fromLocalFile(saved));
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(saved) && !scene.store->notice().isEmpty(); },
                                patience));
        QCOMPARE(QFileInfo(saved).size(), QFileInfo(loader->file()).size());

        // Another take: the first copy goes before the second is asked for, and the model carries on with it.
        const QString first = loader->file();
        view->setProperty("take", RecordVariant::map(scene.takes[1]));
        QVERIFY(!QFile::exists(first));
        QVERIFY(!playback->ready());
        QVERIFY(playsFile(loader));
        QCOMPARE(StoreHarness::plainCopies(), QStringList{QFileInfo(loader->file()).fileName()});
        QVERIFY(playback->muted());
        QCOMPARE(scene.text("takeCaption"), QStringLiteral("Lead · Take 2 · 00:02"));
        // The same take with a new star plays on from the same copy.
        const QString second = loader->file();
        Take starred = scene.takes[1];
        starred.favorite = true;
        view->setProperty("take", RecordVariant::map(starred));
        QCOMPARE(loader->file(), second);
        QVERIFY(playback->ready());

        // Leaving the screen removes the copy.
        delete view;
        QVERIFY(scene.page.settle());
        QVERIFY(StoreHarness::plainCopies().isEmpty());
        QCOMPARE(scene.store->error(), std::nullopt);
    }

    void aTakeThatCannotBeCopiedShowsWhy() {
        ReviewScene scene(1, QSize(900, 760));
        QQuickItem *view = scene.player(scene.elsewhere);
        QVERIFY(view);
        LocalPlayerLoader *loader = loaderOf(view);
        QVERIFY(QTest::qWaitFor([&] { return !loader->failure().isEmpty(); }, patience));
        QVERIFY(scene.page.settle());
        const QString refused = DudidirError::scope().errorDescription();
        QCOMPARE(loader->failure(), refused);
        QCOMPARE(scene.text("playerFailure"), refused);
        QVERIFY(FOUND(scene.page.find("playerFailure"))->isVisible());
        QVERIFY(!FOUND(scene.page.find("playerLoading"))->isVisible());
        // The bar stays off; the take's own buttons work.
        QVERIFY(!FOUND(scene.page.find("playPause"))->isEnabled());
        QVERIFY(!FOUND(scene.page.find("position"))->isEnabled());
        QVERIFY(FOUND(scene.page.find("favorite"))->isEnabled());
        QVERIFY(StoreHarness::plainCopies().isEmpty());
        QCOMPARE(scene.store->error(), std::nullopt);
        scene.page.shot(QStringLiteral("LocalPlayerRefused"));
    }

    void onlyTheNewestCopyStays() {
        ReviewScene scene(2);
        ReviewPlayback playback;
        auto loader = std::make_unique<LocalPlayerLoader>();
        loader->classBegin();
        loader->setStore(scene.store);
        loader->setPlayback(&playback);
        loader->setTake(RecordVariant::map(scene.takes[0]));
        loader->componentComplete();
        // Moved on while the first copy is still being made.
        loader->setTake(RecordVariant::map(scene.takes[1]));
        QVERIFY(playsFile(loader.get()));
        // The first copy comes too, and goes at once.
        QVERIFY(QTest::qWaitFor([&] { return scene.store->playbackFiles().size() == 2; }, patience));
        const QStringList played{QFileInfo(loader->file()).fileName()};
        QVERIFY(QTest::qWaitFor([&] { return StoreHarness::plainCopies() == played; }, patience));
        QCOMPARE(playback.player()->source(), QUrl::fromLocalFile(loader->file()));

        // Gone while the next copy is being made: the copy that comes afterwards goes at once, and the model
        // it was given is closed.
        const QString previous = loader->file();
        loader->setTake(RecordVariant::map(scene.takes[0]));
        QVERIFY(!QFile::exists(previous));
        QVERIFY(loader->file().isEmpty());
        loader.reset();
        QCOMPARE(playback.player(), nullptr);
        QVERIFY(QTest::qWaitFor([&] { return scene.store->playbackFiles().size() == 3; }, patience));
        QVERIFY(StoreHarness::plainCopies().isEmpty());
    }

    void comparePlaysTwoTakesUnderOneBar() {
        ReviewScene scene(3);
        scene.store->setComparison({scene.takes[0].id, scene.takes[2].id});
        QQuickItem *compare = scene.page.load(QStringLiteral("CompareView"));
        QVERIFY(compare);
        auto *left = FOUND(compare->findChild<ReviewPlayback *>(QStringLiteral("leftPlayback")));
        auto *right = FOUND(compare->findChild<ReviewPlayback *>(QStringLiteral("rightPlayback")));
        QVERIFY(QTest::qWaitFor([&] { return left->ready() && right->ready(); }, patience));
        QVERIFY(scene.page.settle());
        QCOMPARE(scene.store->comparison(), (QSet<QString>{scene.takes[0].id, scene.takes[2].id}));
        QCOMPARE(StoreHarness::plainCopies().size(), 2);
        QCOMPARE(FOUND(scene.page.find("leftPicker"))->property("currentText").toString(),
                 QStringLiteral("Mara Quist · Take 1"));
        QCOMPARE(FOUND(scene.page.find("rightPicker"))->property("currentText").toString(),
                 QStringLiteral("Mara Quist · Take 3"));
        // The right picker does not offer the left take.
        QCOMPARE(FOUND(scene.page.find("rightPicker"))->property("count").toInt(), 3);
        // On coming on screen the left player is the one heard.
        QVERIFY(!left->muted());
        QVERIFY(right->muted());
        QVERIFY(left->player()->audioOutput() && !left->player()->audioOutput()->isMuted());
        QVERIFY(right->player()->audioOutput()->isMuted());
        // The middle of each player's picture, not of the player with its controls under it.
        QVERIFY(showsPicture(scene.page,
                             FOUND(scene.page.find("leftPlayer"))->findChild<QQuickItem *>("videoBox")));
        QVERIFY(showsPicture(scene.page,
                             FOUND(scene.page.find("rightPlayer"))->findChild<QQuickItem *>("videoBox")));
        scene.page.shot(QStringLiteral("Compare"));

        // Played, then restarted together: both paused at their start.
        QVERIFY(scene.page.click(scene.page.find("playBoth")));
        QVERIFY(settlesPlaying(*left, true, patience));
        QVERIFY(settlesPlaying(*right, true, patience));
        QVERIFY(QTest::qWaitFor([&] { return left->position() > 0.2 && right->position() > 0.2; }, patience));
        QVERIFY(scene.page.click(scene.page.find("restartBoth")));
        QVERIFY(settlesPlaying(*left, false, patience));
        QVERIFY(settlesPlaying(*right, false, patience));
        QCOMPARE(left->position(), 0.0);
        QCOMPARE(right->position(), 0.0);
        // Skips move both the same way; each stays within its own take.
        right->seek(1.0);
        QVERIFY(scene.page.click(scene.page.find("forwardBoth")));
        QCOMPARE(left->position(), left->duration());
        QCOMPARE(right->position(), right->duration());
        QVERIFY(scene.page.click(scene.page.find("backBoth")));
        QCOMPARE(left->position(), 0.0);
        QCOMPARE(right->position(), 0.0);

        // The shared speed goes to both; the audible side is the chosen one.
        choose(scene.page.find("sharedSpeed"), 4);
        QCOMPARE(left->speed(), 1.5);
        QCOMPARE(right->speed(), 1.5);
        choose(scene.page.find("audio"), 1);
        QVERIFY(left->muted() && left->player()->audioOutput()->isMuted());
        QVERIFY(!right->muted() && !right->player()->audioOutput()->isMuted());
        choose(scene.page.find("audio"), 2);
        QVERIFY(left->muted() && right->muted());
        choose(scene.page.find("audio"), 1);

        // Another take on the left: both pause, the left side stays silent, and the store follows.
        QVERIFY(scene.page.click(scene.page.find("playBoth")));
        QVERIFY(settlesPlaying(*right, true, patience));
        choose(scene.page.find("leftPicker"), 2);
        QCOMPARE(scene.store->comparison(), (QSet<QString>{scene.takes[1].id, scene.takes[2].id}));
        QVERIFY(settlesPlaying(*right, false, patience));
        QVERIFY(QTest::qWaitFor([&] { return left->ready(); }, patience));
        QVERIFY(left->muted() && left->player()->audioOutput()->isMuted());
        QCOMPARE(StoreHarness::plainCopies().size(), 2);
        // No take on the left: its player goes, and the store keeps the right one alone.
        choose(scene.page.find("leftPicker"), 0);
        QVERIFY(scene.page.settle());
        QVERIFY(!scene.page.find("leftPlayer"));
        QCOMPARE(scene.store->comparison(), QSet<QString>{scene.takes[2].id});
        QVERIFY(!FOUND(scene.page.find("playBoth"))->isEnabled());
        QCOMPARE(StoreHarness::plainCopies().size(), 1);

        // Leaving the page removes every copy; the comparison stays for the next visit.
        delete compare;
        QVERIFY(scene.page.settle());
        QVERIFY(StoreHarness::plainCopies().isEmpty());
        QCOMPARE(scene.store->comparison(), QSet<QString>{scene.takes[2].id});
        QCOMPARE(scene.store->error(), std::nullopt);
    }

    void fewerThanTwoTakesLeadToTheRecordings() {
        ReviewScene scene(1);
        scene.store->setComparison({QStringLiteral("gone")});
        QQuickItem *compare = scene.page.load(QStringLiteral("CompareView"));
        QVERIFY(compare);
        QVERIFY(scene.page.settle());
        QVERIFY(scene.page.find("compareEmpty"));
        QVERIFY(!scene.page.find("sharedControls"));
        // The one take is what the store keeps.
        QCOMPARE(scene.store->comparison(), QSet<QString>{scene.takes[0].id});
        scene.page.shot(QStringLiteral("CompareEmpty"));
        QVERIFY(scene.page.click(scene.page.find("openRecordings")));
        QCOMPARE(scene.store->screen(), Screen::recordings);
        QVERIFY(StoreHarness::plainCopies().isEmpty());
    }
};

QTEST_MAIN(TstAppReviewPages)
#include "tst_app_review_pages.moc"
