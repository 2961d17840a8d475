/*
 * Exercises the recordings page at three levels: the plain functions of RecordingsViewLogic on
 * hand-made takes, the TakeThumbnail item drawn from stills sealed in a vault, and the loaded
 * screens and main window driven by clicks and dialog calls. Tests that need a store follow one
 * order: fix the clock, build the harness, seal media and stills, start the store signed in with a
 * workspace, and then load the QML. Takes come from one shared fixture whose positions in the list
 * the tests rely on. Methods ending in _data supply the rows for the test of the same name.
 */
#include "Clock.h"
#include "EnglishLocale.h"
#include "MediaFixtures.h"
#include "QmlPage.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "TestSupport.h"
#include "Text.h"
#include "shell/DudidirApp.h"
#include "store/RecordVariant.h"
#include "store/TakeThumbnail.h"
#include "views/RecordingsViewLogic.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

using WorkspaceFixture::FixedClock;

namespace {

using Card = RecordingsViewLogic::Card;
using Choice = RecordingsViewLogic::Choice;

const QString production = WorkspaceFixture::production;
// Fixed ids, so that the cards' names read in the test.
const QString idA = QStringLiteral("0A5E1C1E-0000-4000-8000-00000000000A");
const QString idB = QStringLiteral("0A5E1C1E-0000-4000-8000-00000000000B");
const QString idC = QStringLiteral("0A5E1C1E-0000-4000-8000-00000000000C");
const QString idOther = QStringLiteral("0A5E1C1E-0000-4000-8000-0000000000FF");

// The id goes in twice, first and last, and is also part of the file name, so a take made here
// matches what storeStill seals under that same id. The name ends in .mov, which the export
// dialog's filter is later checked against.
Take take(const QString &id, const QString &talent, const QString &role, int number, double duration,
          const QString &productionId = production) {
    return Take(id, productionId, QStringLiteral("a-room"), talent, role, number, duration,
                QStringLiteral("dudidir-") + id + QStringLiteral(".mov"), id);
}

// A still as the vault keeps it: a JPEG of `picture`.
QByteArray jpeg(const QImage &picture) {
    // The buffer writes into bytes through a pointer, so bytes is declared first and outlives it.
    // JPEG is lossy, which is why tests compare drawn pixels by nearness to a colour and not for
    // equality.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

// A picture of `size` split in two colours: left and right when it is wide, top and bottom when tall.
QImage halves(const QSize &size, const QColor &first, const QColor &second) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(second);
    QPainter painter(&picture);
    // A square counts as wide. The whole picture already has the second colour, so just the first
    // half is painted over: for 160 by 90 that is x from 0 to 79, and with an odd length the spare
    // pixel stays with the second colour.
    if (size.width() >= size.height())
        painter.fillRect(0, 0, size.width() / 2, size.height(), first);
    else
        painter.fillRect(0, 0, size.width(), size.height() / 2, first);
    return picture;
}

// Seals a medium for take `id` and its still, as a finished take leaves them in the vault: a few bytes, or
// the movie at `movie`.
void storeStill(const QString &id, const QByteArray &still, const QString &movie = {}) {
    // Callers create their StoreHarness before this and start the store after it, so the files are
    // in place when the store first looks for them. Without a movie the medium is the literal
    // bytes "medium", which cannot be played but which the export test expects to find again in
    // its copy.
    const Vault vault = StoreHarness::vault();
    if (movie.isEmpty())
        StoreHarness::seal(id, "medium");
    else
        vault.encryptMedia(movie, id);
    vault.saveThumbnail(still, id);
}

// The three takes A, B and C of the fixture's production saved in that order, and one of the view-only
// production.
Workspace recorded() {
    // The order matters, because tests pick takes by index: 0 is A, 1 is B, 2 is the take of the
    // view-only production and 3 is C. The foreign take sits in the middle, so leaving it out has
    // to be real filtering and not a cut at either end.
    Workspace workspace = WorkspaceFixture::workspace();
    Take a = take(idA, QStringLiteral("Lena Ortiz"), QStringLiteral("Mira"), 1, 42.9);
    Take b = take(idB, QStringLiteral("Jonas Berg"), QStringLiteral("Captain Hale"), 2, 75);
    // The three takes cover the three places a take can be kept: A has neither reference, B has a
    // server id, and C has both a server id and a download reference, where the download decides
    // the status.
    b.serverId = QStringLiteral("video-7");
    Take c = take(idC, QStringLiteral("Nadia Okafor"), QStringLiteral("Mira"), 3, 3599.5);
    c.downloadReference = QStringLiteral("videos/9");
    c.serverId = QStringLiteral("video-9");
    c.favorite = true;
    workspace.takes = {a, b,
                       take(idOther, QStringLiteral("Ivo Brandt"), QStringLiteral("Narrator"), 1, 5,
                            WorkspaceFixture::readOnly),
                       c};
    return workspace;
}

// The picture a thumbnail item draws at `size`.
QImage drawn(DudidirStore &store, const Take &shown, const QSize &size, bool *loaded = nullptr) {
    // The page lives just for this call and the grabbed image is returned by value. If the item
    // cannot be loaded the result is a null image and `loaded` keeps the value the caller gave it.
    QmlPage page(size);
    QQuickItem *item = page.load(QStringLiteral("TakeThumbnail"), {{"store", QVariant::fromValue(&store)},
                                                                   {"take", RecordVariant::map(shown)}});
    if (!item)
        return {};
    // Read before the page settles, so the still has to be loaded by the time the item has been
    // created, not at some later turn of the event loop.
    if (loaded)
        *loaded = item->property("loaded").toBool();
    page.settle();
    return page.window()->grabWindow();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a failed QVERIFY or QCOMPARE
// returns from the slot at once, so any clean-up has to be tied to a scope. The texts expected
// below are English, and the locale member lives as long as the whole run.
class TstAppRecordings : public QObject {
    Q_OBJECT

    EnglishLocale m_english;

private slots:
    void initTestCase() {
        // The window's own file dialogs are what this test reads; a desktop session's platform theme (GTK's,
        // the portal's) would show its own instead.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void cardsReadMostRecentFirst() {
        const RecordList<Take> takes = recorded().takes;
        // Index 2, the take of the other production, is left out by hand, since this test is about
        // order and wording and not about filtering.
        const RecordList<Take> chosen{takes[0], takes[1], takes[3]};

        // Saved as A, B, C, the cards come back as C, B, A. Durations are cut to whole seconds and
        // not rounded: 42.9 reads 00:42, and 3599.5 reads 59:59 where rounding would give an hour.
        // The last field is the favourite mark, set for C alone.
        const QList<Card> expected{
            {idC, "Nadia Okafor", "Mira · Take 3 · 59:59", "Downloaded · available offline",
             "Play Nadia Okafor, take 3", true},
            {idB, "Jonas Berg", "Captain Hale · Take 2 · 01:15", "Accepted by ORV", "Play Jonas Berg, take 2",
             false},
            {idA, "Lena Ortiz", "Mira · Take 1 · 00:42", "Saved on this computer", "Play Lena Ortiz, take 1",
             false},
        };
        QCOMPARE(RecordingsViewLogic::cards(chosen), expected);
        QCOMPARE(RecordingsViewLogic::cards(RecordList<Take>()), QList<Card>());
    }

    void statusNamesWhereTheTakeIsKept_data() {
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("downloaded, and known to the service")
            << true << true << "Downloaded · available offline";
        QTest::newRow("downloaded") << true << false << "Downloaded · available offline";
        QTest::newRow("accepted by the service") << false << true << "Accepted by ORV";
        QTest::newRow("only here") << false << false << "Saved on this computer";
    }

    void statusNamesWhereTheTakeIsKept() {
        QFETCH(bool, downloaded);
        QFETCH(bool, accepted);
        QFETCH(QString, expected);
        // Both references start out unset, so the row with two false flags tests a take as it was
        // just recorded.
        Take kept = take(idA, "Lena Ortiz", "Mira", 1, 1);
        if (downloaded)
            kept.downloadReference = QStringLiteral("videos/1");
        if (accepted)
            kept.serverId = QStringLiteral("video-1");
        QCOMPARE(RecordingsViewLogic::status(kept), expected);
    }

    void upToTwoTakesAreCompared_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("take");
        QTest::addColumn<bool>("compared");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("error");
        // The rows fix the rules of choosing: a refused take leaves the set as it was and gives
        // this message, a set that already holds three is not trimmed back to two, and letting go
        // of a take gives no error even when it was not chosen.
        const QString limit = QStringLiteral("Choose up to two takes for comparison.");
        QTest::newRow("a first take") << QStringList{} << "A" << true << QStringList{"A"} << "";
        QTest::newRow("a second take") << QStringList{"A"} << "B" << true << QStringList{"A", "B"} << "";
        QTest::newRow("a third take")
            << QStringList{"A", "B"} << "C" << true << QStringList{"A", "B"} << limit;
        QTest::newRow("beyond two, set some other way")
            << QStringList{"A", "B", "C"} << "D" << true << QStringList{"A", "B", "C"} << limit;
        QTest::newRow("one of two let go") << QStringList{"A", "B"} << "A" << false << QStringList{"B"} << "";
        QTest::newRow("a take not chosen let go")
            << QStringList{"A"} << "C" << false << QStringList{"A"} << "";
    }

    void upToTwoTakesAreCompared() {
        QFETCH(QStringList, before);
        QFETCH(QString, take);
        QFETCH(bool, compared);
        QFETCH(QStringList, after);
        QFETCH(QString, error);
        // The local `take` is a plain id and hides the helper function of that name. The lists
        // become sets before they are compared, so the order of choosing does not count.
        const Choice choice =
            RecordingsViewLogic::choose(QSet<QString>(before.cbegin(), before.cend()), take, compared);
        QCOMPARE(choice.comparison, QSet<QString>(after.cbegin(), after.cend()));
        // An empty text in a row stands for no error at all, so a choice that returned an empty
        // message instead of nullopt would fail here.
        QCOMPARE(choice.error, error.isEmpty() ? std::nullopt : std::optional(error));
    }

    void sideBySideNeedsExactlyTwo_data() {
        QTest::addColumn<QStringList>("comparison");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("one") << QStringList{"A"} << false;
        QTest::newRow("two") << QStringList{"A", "B"} << true;
        // Three can only come from a set filled some other way than by choosing, and it disables
        // the comparison just as one does.
        QTest::newRow("three") << QStringList{"A", "B", "C"} << false;
    }

    void sideBySideNeedsExactlyTwo() {
        QFETCH(QStringList, comparison);
        QFETCH(bool, enabled);
        QCOMPARE(RecordingsViewLogic().comparable(comparison), enabled);
    }

    void cardsFillColumnsOfAtLeast270_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        // With a gap of 16, n columns need n × 270 + (n − 1) × 16. Two need 556, so 555 still
        // gives one; four need 1128 and five need 1414, so 1380 gives four. The count does not
        // fall below one, even at width 0 before layout.
        QTest::newRow("narrower than one card") << 200.0 << 1;
        QTest::newRow("one card") << 555.0 << 1;
        QTest::newRow("two cards and their gap") << 556.0 << 2;
        QTest::newRow("a wide window") << 1380.0 << 4;
        QTest::newRow("not laid out yet") << 0.0 << 1;
    }

    void cardsFillColumnsOfAtLeast270() {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QCOMPARE(RecordingsViewLogic::columns(width, 16), columns);
    }

    void aStillShowsOnlyWhereItMayBeRead_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a take of the selected production") << "" << true;
        QTest::newRow("a take of another production") << "other production" << false;
        QTest::newRow("signed out") << "signed out" << false;
        QTest::newRow("after the access window") << "late" << false;
        QTest::newRow("a take saved without a still") << "no still" << false;
        QTest::newRow("a still that is no picture") << "no picture" << false;
        QTest::newRow("a damaged still") << "damaged" << false;
        QTest::newRow("an id that is no medium's") << "bad id" << false;
    }

    void aStillShowsOnlyWhereItMayBeRead() {
        QFETCH(QString, situation);
        QFETCH(bool, shown);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = recorded();
        const Vault vault = harness.vault();
        const QImage picture = halves(QSize(160, 90), Qt::red, Qt::blue);
        // The foreign take gets a good still as well, so its row can only pass because reading is
        // refused, not because the file is absent. C gets none and serves the "no still" row.
        for (const QString &id : {idA, idOther})
            storeStill(id, jpeg(picture));
        // These bytes are sealed like any still and so decrypt properly, but they do not decode as
        // an image.
        storeStill(idB, "no picture");
        DudidirStore &store = harness.startSignedIn(workspace);

        // The first and last rows of the production share this default, take A with a good still;
        // each other situation changes one thing about the take, the session, the clock or the
        // file.
        Take shownTake = workspace.takes[0];
        if (situation == "other production")
            shownTake = workspace.takes[2];
        if (situation == "signed out")
            store.signOut();
        // The clock moves on after the store has signed in, so it is the reading of the still that
        // has to notice the time, not the sign-in.
        if (situation == "late")
            Clock::set([] { return WorkspaceFixture::now + 259201; });
        if (situation == "no still")
            shownTake = workspace.takes[3];
        if (situation == "no picture")
            shownTake = workspace.takes[1];
        if (situation == "damaged") {
            // ReadWrite does not truncate, so four bytes in the middle are replaced and the file
            // keeps its length. The QFile closes at the end of this block, which puts the change
            // on disk before the still is read below.
            QFile still(vault.root() + "/take-" + idA + "/thumbnail.aes");
            QVERIFY(still.open(QIODevice::ReadWrite));
            still.seek(20);
            still.write("xxxx");
        }
        if (situation == "bad id")
            shownTake.id = QStringLiteral("../") + idA;

        // The same situation is checked twice, through the C++ function and then through the QML
        // item, so that the two cannot disagree about who may see a still.
        const QImage still = TakeThumbnail::still(store, shownTake.id, shownTake.productionId);
        QCOMPARE(!still.isNull(), shown);
        if (shown)
            QCOMPARE(still.size(), picture.size());

        bool loaded = false;
        const QImage frame = drawn(store, shownTake, QSize(270, 130), &loaded);
        QCOMPARE(loaded, shown);
        // Without a still the item draws nothing over the window.
        const QColor middle = frame.pixelColor(frame.width() / 4, frame.height() / 2);
        // A quarter of the way across lies in the left half, which is red: 160 by 90 scaled to
        // cover 270 by 130 is 270 wide, so the colours meet at x = 135 and the sample is at about
        // 67 on a screen of ratio 1.
        QCOMPARE(MediaFixtures::near(middle, Qt::red), shown);
    }

    void aThumbnailShownForAnotherTakeReadsItsStill() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = recorded();
        // Only B has a still, so the item starts on A with nothing to show and takes no height.
        storeStill(idB, jpeg(halves(QSize(160, 90), Qt::red, Qt::blue)));
        DudidirStore &store = harness.startSignedIn(workspace);
        QmlPage page(QSize(270, 130));
        QQuickItem *item =
            page.load(QStringLiteral("TakeThumbnail"), {{"store", QVariant::fromValue(&store)},
                                                        {"take", RecordVariant::map(workspace.takes[0])}});
        QVERIFY(item);
        QVERIFY(!item->property("loaded").toBool());
        QCOMPARE(item->implicitHeight(), 0.0);

        // The same item is given another take and checked without settling the page, so the reload
        // has to happen as part of the property change. The height becomes 130, not the 152 that
        // the still's own proportions would give at a width of 270.
        item->setProperty("take", RecordVariant::map(workspace.takes[1]));
        QVERIFY(item->property("loaded").toBool());
        QCOMPARE(item->implicitHeight(), 130.0);
    }

    void aStillFillsItsFrameWithoutBars_data() {
        QTest::addColumn<QSize>("size");
        // Both shapes are far from the frame's proportions. Covering 270 by 130, the wide still
        // grows to about 693 by 130 and loses its sides, and the tall one to 270 by 1440 and loses
        // top and bottom. Merely fitted in, the wide one would be about 51 high and leave bars.
        QTest::newRow("wide") << QSize(480, 90);
        QTest::newRow("tall") << QSize(90, 480);
    }

    void aStillFillsItsFrameWithoutBars() {
        QFETCH(QSize, size);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = recorded();
        storeStill(idA, jpeg(halves(size, Qt::red, Qt::blue)));
        DudidirStore &store = harness.startSignedIn(workspace);

        const QImage frame = drawn(store, workspace.takes[0], QSize(270, 130));
        // grabWindow returns device pixels, so the size is divided by the ratio before it is
        // compared with the logical size.
        QCOMPARE(frame.size() / frame.devicePixelRatio(), QSize(270, 130));
        // Every corner is picture: the first colour where the still begins, the second where it ends.
        const int w = frame.width() - 3;
        // The last pixel is at height − 1, so this is two pixels in from the edge, mirroring the 2
        // used at the top and left.
        const int h = frame.height() - 3;
        const bool wide = size.width() > size.height();
        for (const QPoint &corner : {QPoint(2, 2), QPoint(w, 2), QPoint(2, h), QPoint(w, h)}) {
            // Cropping is expected to be even on both sides, which keeps the line between the
            // colours in the middle of the frame.
            const bool first = wide ? corner.x() < frame.width() / 2 : corner.y() < frame.height() / 2;
            QVERIFY2(MediaFixtures::near(frame.pixelColor(corner), first ? Qt::red : Qt::blue),
                     qPrintable(QStringLiteral("%1,%2 is %3")
                                    .arg(corner.x())
                                    .arg(corner.y())
                                    .arg(frame.pixelColor(corner).name())));
        }
    }

    void thePageListsTakesAndChoosesTwoToCompare() {
        const FixedClock clock;
        StoreHarness harness;
        const Workspace workspace = recorded();
        const QList<std::pair<QString, QColor>> stills{{idA, QColor(0xC0, 0x5A, 0x2A)},
                                                       {idB, QColor(0x2C, 0x6B, 0x59)},
                                                       {idC, QColor(0x3B, 0x5B, 0x8C)}};
        // Take B can be played.
        const QString movie = harness.folder.filePath("take-b.mp4");
        MediaFixtures::Movie shortMovie;
        shortMovie.width = 320;
        shortMovie.height = 180;
        MediaFixtures::write(movie, shortMovie);
        for (const auto &[id, colour] : stills)
            storeStill(id, jpeg(halves(QSize(480, 270), colour, colour.darker(160))),
                       id == idB ? movie : QString());
        DudidirStore &store = harness.startSignedIn(workspace);
        store.setScreen(Screen::recordings);
        QmlPage page;
        QVERIFY(page.load(QStringLiteral("ScreenView")));

        QVERIFY(!FOUND(page.find("noTakes"))->isVisible());
        QVERIFY(!page.find("take-" + idOther));
        // Most recent first: C, B, A along the row.
        QQuickItem *a = page.find("take-" + idA);
        QQuickItem *b = page.find("take-" + idB);
        QQuickItem *c = page.find("take-" + idC);
        QVERIFY(a && b && c);
        // Rising x together with an equal y shows that the cards run along one row; with fewer
        // than three columns A would drop to the next.
        QVERIFY(c->x() < b->x() && b->x() < a->x());
        QCOMPARE(c->y(), a->y());
        QCOMPARE(page.text("talent-" + idC), QStringLiteral("Nadia Okafor"));
        QCOMPARE(page.text("caption-" + idB), QStringLiteral("Captain Hale · Take 2 · 01:15"));
        QCOMPARE(page.text("status-" + idC), QStringLiteral("Downloaded · available offline"));
        QCOMPARE(page.text("status-" + idB), QStringLiteral("Accepted by ORV"));
        QCOMPARE(page.text("status-" + idA), QStringLiteral("Saved on this computer"));
        for (const QString &id : {idA, idB, idC})
            QVERIFY(FOUND(page.find("thumbnail-" + id))->property("loaded").toBool());

        // Two boxes ticked open the comparison; a third is refused and stays off.
        QQuickItem *open = page.find("openComparison");
        QVERIFY(!open->isEnabled());
        QVERIFY(page.click(page.find("compare-" + idC)));
        QVERIFY(page.click(page.find("compare-" + idB)));
        QCOMPARE(store.comparison(), (QSet<QString>{idC, idB}));
        QVERIFY(open->isEnabled());
        // The click would tick the box by itself, so the refusal must also put the box back to
        // what the store holds.
        QVERIFY(page.click(page.find("compare-" + idA)));
        QCOMPARE(store.error(), std::optional<QString>("Choose up to two takes for comparison."));
        QCOMPARE(store.comparison(), (QSet<QString>{idC, idB}));
        QVERIFY(!FOUND(page.find("compare-" + idA))->property("checked").toBool());
        store.setError(std::nullopt);
        // Letting B go leaves one take and disables the button; the place it frees then goes to A,
        // which was refused before. The set goes from C and B to C alone and then to C and A.
        QVERIFY(page.click(page.find("compare-" + idB)));
        QVERIFY(!open->isEnabled());
        QVERIFY(page.click(page.find("compare-" + idA)));
        QCOMPARE(store.comparison(), (QSet<QString>{idC, idA}));
        QVERIFY(FOUND(page.find("compare-" + idA))->property("checked").toBool());
        QVERIFY(!FOUND(page.find("compare-" + idB))->property("checked").toBool());

        // The star marks a favourite; the play button chooses the take for the player above the cards.
        QCOMPARE(FOUND(page.find("favoriteSymbol-" + idA))->property("symbol").toString(),
                 QStringLiteral("star"));
        QVERIFY(page.click(page.find("favorite-" + idA)));
        // The store's own workspace is read here, not the local copy, which is const and stays as
        // it was. The symbol is checked only after the page has settled.
        QVERIFY(store.workspace()->takes[0].favorite);
        QVERIFY(page.settle());
        QCOMPARE(FOUND(page.find("favoriteSymbol-" + idA))->property("symbol").toString(),
                 QStringLiteral("star.fill"));
        QVERIFY(!FOUND(page.find("playerCard"))->isVisible());
        page.shot(QStringLiteral("Recordings"));
        QVERIFY(page.click(page.find("play-" + idB)));
        QCOMPARE(store.selectedTakeId(), std::optional(idB));
        QVERIFY(FOUND(page.find("playerCard"))->isVisible());
        QQuickItem *player = page.find("player");
        QVERIFY(player);
        QCOMPARE(player->property("take").toMap().value("id").toString(), idB);
        // It plays take B from the vault.
        QTRY_VERIFY_WITH_TIMEOUT(page.find("video"), 30'000);
        // The player appears and becomes ready while the event loop runs, hence the polling with a
        // long limit. B is the one take sealed with a real movie, so it is the one that can get
        // this far.
        const QObject *model = player->property("model").value<QObject *>();
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(model->property("ready").toBool(), 30'000);
        page.shot(QStringLiteral("RecordingsPlayer"));

        // Below the fold now.
        QVERIFY(QMetaObject::invokeMethod(open, "clicked"));
        // Emitting the signal directly needs no visible button, but it also passes by the enabled
        // check; the comparison holds C and A at this point, so the button would be enabled
        // anyway.
        QCOMPARE(store.screen(), Screen::compare);
    }

    void withoutTakesThePageLeadsToTheRecordingWorkspace_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no takes at all") << "none";
        QTest::newRow("takes of another production only") << "elsewhere";
    }

    void withoutTakesThePageLeadsToTheRecordingWorkspace() {
        QFETCH(QString, situation);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = recorded();
        // The second situation keeps just the take at index 2, so the workspace is not empty and
        // yet the page must look as if it were.
        workspace.takes = situation == "none" ? RecordList<Take>() : RecordList<Take>{workspace.takes[2]};
        DudidirStore &store = harness.startSignedIn(workspace);
        store.setScreen(Screen::recordings);
        QmlPage page;
        QVERIFY(page.load(QStringLiteral("ScreenView")));

        QVERIFY(FOUND(page.find("noTakes"))->isVisible());
        // The cards and the comparison button exist in the page but are hidden, so both are looked
        // up and then tested for visibility.
        QVERIFY(!FOUND(page.find("takeCards"))->isVisible());
        QVERIFY(!FOUND(page.find("openComparison"))->isVisible());
        QQuickItem *empty = FOUND(page.find("noTakesState"));
        QCOMPARE(empty->property("title").toString(), QStringLiteral("The first take is yours"));
        QCOMPARE(
            empty->property("detail").toString(),
            QStringLiteral("Record a performance in the room. It will be saved here for offline playback "
                           "and comparison."));
        QCOMPARE(empty->property("icon").toString(), QStringLiteral("film.stack"));
        QCOMPARE(page.text("openRecordingWorkspace"), QStringLiteral("Open recording workspace"));
        if (situation == "none")
            page.shot(QStringLiteral("RecordingsEmpty"));

        QVERIFY(page.click(page.find("openRecordingWorkspace")));
        QCOMPARE(store.screen(), Screen::record);
    }

    void theWindowsDialogsAskForTheFile() {
        const FixedClock clock;
        StoreHarness harness;
        const Workspace workspace = recorded();
        storeStill(idA, jpeg(halves(QSize(160, 90), Qt::red, Qt::blue)));
        DudidirStore &store = harness.startSignedIn(workspace);
        // A home of the test's own, with a movies folder where the dialogs start.
        const QByteArray home = qgetenv("HOME");
        // The guard is set before HOME changes and holds its own copy of the old value, so a check
        // that fails and returns early still restores it for the rest of the process.
        const auto restoreHome = qScopeGuard([home] { qputenv("HOME", home); });
        qputenv("HOME", QFile::encodeName(harness.folder.path()));
        const QString movies = harness.folder.filePath("Videos");
        QVERIFY(QDir().mkpath(movies));
        // The app object takes the store and is created before the main window is loaded, with
        // HOME already pointing at the test's folder.
        DudidirApp app(store);
        QmlPage page;
        QVERIFY(page.loadWindow(QStringLiteral("Main")));
        // The dialog that is shown while the store asks; none otherwise.
        const auto shown = [&page]() -> QObject * {
            // Looked up afresh on each call, so a dialog that does not exist and one that is
            // closed both count as not shown.
            QObject *dialog = page.window()->findChild<QObject *>(QStringLiteral("movieDialog"));
            return dialog && dialog->property("opened").toBool() ? dialog : nullptr;
        };
        QVERIFY(!shown());

        // Saving a copy proposes the take's own name and kind of movie in the movies folder, which the user
        // accepts as it is.
        QCoro::Task<> exporting = store.exportTake(workspace.takes[0]);
        // The export waits for an answer from the dialog, so the test lets the event loop open it,
        // accepts, and only then runs the task to its end. Running the task first would wait for
        // an answer that nobody gives.
        QTRY_VERIFY(shown());
        QObject *dialog = shown();
        const QString copy = movies + "/" + workspace.takes[0].fileName;
        QCOMPARE(dialog->property("selectedFile").toUrl(), QUrl::fromLocalFile(copy));
        QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList{"QuickTime movie (*.mov)"});
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        runTask(std::move(exporting));
        // Comparing the text and not the optional makes a failure print the store's message.
        QCOMPARE(store.error().value_or(QString()), QString());
        QCOMPARE(store.notice(), "Recording copy saved to " + workspace.takes[0].fileName);
        // The copy holds the plain bytes that storeStill sealed for take A, so the export has
        // decrypted the medium and not copied the sealed file.
        QCOMPARE(StoreHarness::contentOf(copy), QByteArray("medium"));
        QVERIFY(page.settle());
        QVERIFY(!shown());

        // Importing asks for one movie; closing the dialog cancels.
        QCoro::Task<> importing = store.importTake(WorkspaceFixture::personOf(workspace, "a-room"));
        QTRY_VERIFY(shown());
        // Fetched again and not reused from the export, since nothing here promises that both
        // requests share one dialog object.
        dialog = shown();
        QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList{MovieFilePanel::openFilter()});
        QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
        runTask(std::move(importing));
        // Cancelling is not a failure: the panel is closed, no error is set, and the workspace
        // equals the one the store was started with, which also shows that the export changed
        // nothing in it.
        QVERIFY(!store.filePanel()->isOpen());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(*store.workspace(), workspace);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it here.
QTEST_MAIN(TstAppRecordings)
#include "tst_app_recordings.moc"
