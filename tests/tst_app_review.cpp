/*
 * Tests the playback model against real movie files, and the plain logic that decides what the
 * review bar, the speed list, the audio choice and the take pickers show. The movies are written
 * once before the first test. Most playback tests open one in a player of their own, while the
 * tests that only move about share a player that stays open, so they begin by seeking to a known
 * place. Playback results arrive through the event loop, so the tests wait for a condition with a
 * long limit and compare directly only where the model has to answer at once. Pictures are judged
 * by a sink that records what the view was given.
 */
#include "EnglishLocale.h"
#include "MediaFixtures.h"
#include "PlaybackSettling.h"
#include "platform/ReviewPlayback.h"
#include "store/ChoiceListModel.h"
#include "store/RecordVariant.h"
#include "views/CompareViewLogic.h"
#include "views/ComparisonControlsLogic.h"
#include "views/ReviewControlsLogic.h"
#include "views/TakeLabels.h"

#include <QAudioOutput>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Milliseconds. It is the limit of a wait, not its length: a wait ends as soon as its condition
// holds, so a large value costs time only when a test fails.
constexpr int patience = 30'000;

// Movies made once for the whole run: two seconds of picture and sound, one second of both, and two seconds
// of sound alone.
struct Movies {
    // Has to stay the first member: the paths below are built from it while the members are
    // initialised in order of declaration. The directory and the movies in it go when this object
    // does.
    QTemporaryDir folder;
    QString twoSeconds = folder.filePath(QStringLiteral("two.mov"));
    QString oneSecond = folder.filePath(QStringLiteral("one.mov"));
    QString soundOnly = folder.filePath(QStringLiteral("sound.mov"));

    // The paths are already set when this body runs. Zero seconds of picture with two of sound
    // gives the file without frames to step through.
    Movies() {
        MediaFixtures::write(twoSeconds, {.seconds = 2, .width = 320, .height = 240, .audioTracks = 1});
        MediaFixtures::write(
            oneSecond,
            {.seconds = 1, .width = 320, .height = 240, .pattern = QStringLiteral("ball"), .audioTracks = 1});
        MediaFixtures::write(soundOnly, {.seconds = 0, .audioTracks = 1, .audioSeconds = 2});
    }
};

// Keeps the start time of the last picture a view was given.
class ShownFrames : public QVideoSink {
public:
    // The sink listens to its own signal, so whatever is handed to the view is recorded here. An
    // empty frame counts too: it raises `count` and turns `valid` off, which is how a cleared view
    // is told from one that still shows its last picture.
    ShownFrames() {
        connect(this, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            ++count;
            picture = frame.toImage();
            valid = frame.isValid();
            startTime = frame.startTime();
        });
    }

    int count = 0;
    bool valid = false;
    // In microseconds, as Qt stamps frames; -1 until a picture has come.
    qint64 startTime = -1;
    QImage picture;
};

// Waits for both, because the tests go on to calculate with the duration and a ready file whose
// length is still 0 would spoil that.
bool becomesReady(ReviewPlayback &playback) {
    return QTest::qWaitFor([&] { return playback.ready() && playback.duration() > 0; }, patience);
}

// Opened, ready, and showing its first picture in `shown`.
bool openShowing(ReviewPlayback &playback, const QString &path, ShownFrames &shown) {
    // The sink is set before the file is opened, so that the first picture has somewhere to go.
    playback.setSink(&shown);
    playback.open(path);
    return becomesReady(playback) && QTest::qWaitFor([&] { return shown.valid; }, patience);
}

// The view shows frame `index` of a movie of 30 frames a second. The player stamps the first picture after a
// seek with the time sought, which lies within that frame.
bool showsFrame(ShownFrames &shown, int index) {
    // Frame 15 runs from 500,000 up to but not including 533,333 microseconds, and frame 16 starts
    // at 533,333. With the end left out, neighbouring frames never share a time.
    const qint64 start = index * 1'000'000LL / 30;
    const qint64 end = (index + 1) * 1'000'000LL / 30;
    return QTest::qWaitFor([&] { return shown.valid && shown.startTime >= start && shown.startTime < end; },
                           patience);
}

} // namespace

// The slots run in order of declaration, and a slot named with `_data` supplies the rows for the
// test of the same name. Tests that use `opened` inherit the position the last one left, so they
// must set their own and leave the player paused.
class TstAppReview : public QObject {
    Q_OBJECT

    std::unique_ptr<Movies> movies;
    // Two seconds, ready and paused, for the tests that only need a file to move in.
    std::unique_ptr<ReviewPlayback> opened;

private slots:
    void initTestCase() {
        movies = std::make_unique<Movies>();
        opened = std::make_unique<ReviewPlayback>();
        // Opening returns before the file is loaded. The event loop has not run since, so the seek
        // that follows meets a file that is not ready and the position has to remain 0.
        opened->open(movies->twoSeconds);
        // Before the file is ready nothing moves.
        opened->seek(1);
        QCOMPARE(opened->position(), 0.0);
        QVERIFY(becomesReady(*opened));
    }

    // Lets go of the shared player while the movie it has open still exists; the folder stays
    // until the test object itself is destroyed.
    void cleanupTestCase() { opened.reset(); }

    void aTakePlaysAndReportsItsPosition() {
        ReviewPlayback playback;
        // There is no player until a file is opened, so code that uses `player()` has to allow for
        // null before `open` and after `close`.
        QCOMPARE(playback.player(), nullptr);
        playback.open(movies->twoSeconds);
        QVERIFY(playback.player());
        QVERIFY(!playback.ready());
        QVERIFY(becomesReady(playback));
        QVERIFY(std::abs(playback.duration() - 2.0) < 0.1);
        QCOMPARE(playback.position(), 0.0);
        QVERIFY(!playback.playing());

        // Gathers the positions as they are announced, reading each from the model inside the
        // signal, so the value must already be updated when the signal goes out.
        QList<double> reported;
        connect(&playback, &ReviewPlayback::positionChanged, this,
                [&] { reported.append(playback.position()); });
        playback.play();
        QVERIFY(settlesPlaying(playback, true, patience));
        // Without looping the player stops by itself at the end, and the position stays there.
        QVERIFY(QTest::qWaitFor([&] { return !playback.playing(); }, patience));
        // The end may be reported slightly early, hence the tenth of a second, but the position
        // must never pass the duration.
        QVERIFY(playback.position() > playback.duration() - 0.1);
        QVERIFY(playback.position() <= playback.duration());
        // Two seconds of playing must bring at least five reports, enough for a slider to move.
        // The loop below wants each one greater than the last, so a repeated position fails as
        // well as one that goes back.
        QVERIFY(reported.size() >= 5);
        for (qsizetype i = 1; i < reported.size(); ++i)
            QVERIFY(reported[i] > reported[i - 1]);

        playback.close();
        QCOMPARE(playback.player(), nullptr);
        QVERIFY(!playback.ready());
        QCOMPARE(playback.position(), 0.0);
        QCOMPARE(playback.duration(), 0.0);
        // Closing twice is harmless.
        playback.close();
    }

    // A paused file shows one picture, handed over once: the main thread being busy for a while just then
    // (building a page, drawing a window) must not cost it, neither the first picture nor the one at a seek.
    void aPausedPictureComesWhileTheMainThreadIsBusy() {
        // Longer than the one-second movie, so a picture that is only delivered to a free main
        // thread would have ample time to get lost.
        constexpr unsigned long busy = 1500;
        ReviewPlayback playback;
        ShownFrames shown;
        playback.setSink(&shown);
        // Busy as soon as the player pauses on its first picture.
        connect(&playback, &ReviewPlayback::playerChanged, this, [&] {
            // The player exists only once a file is opened, so its state can be watched no earlier
            // than this signal. The sleep then runs inside the state change itself, before the
            // event loop can deal with anything else.
            if (QMediaPlayer *player = playback.player())
                connect(player, &QMediaPlayer::playbackStateChanged, this,
                        [](QMediaPlayer::PlaybackState state) {
                            if (state == QMediaPlayer::PausedState)
                                QThread::msleep(busy);
                        });
        });
        playback.open(movies->oneSecond);
        QVERIFY(becomesReady(playback));
        QVERIFY(showsFrame(shown, 0));
        // And as soon as it is asked for another picture.
        playback.seek(0.5);
        // Sleeping right after the seek keeps the event loop from turning while the new picture is
        // being made. At 30 frames a second, 0.5 s is frame 15.
        QThread::msleep(busy);
        QVERIFY(showsFrame(shown, 15));
    }

    void aFileThatCannotPlayNeverBecomesReady() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("broken.mov"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Not a movie in spite of its name, so the player has to reject the contents rather than
        // the path.
        file.write(QByteArray(4096, 'x'));
        file.close();
        ReviewPlayback playback;
        playback.open(path);
        // The player's own status is watched here, since the model has no change to wait for:
        // `ready()` is false both before and after the failure.
        QVERIFY(QTest::qWaitFor(
            [&] { return playback.player()->mediaStatus() == QMediaPlayer::InvalidMedia; }, patience));
        QVERIFY(!playback.ready());
        QCOMPARE(playback.duration(), 0.0);
        // With no ready file these requests must leave nothing behind. Events are processed before
        // the checks so that an effect that comes late would still be seen.
        playback.play();
        playback.seek(1);
        playback.step(1);
        QCoreApplication::processEvents();
        QVERIFY(!playback.playing());
        QCOMPARE(playback.position(), 0.0);
    }

    void seeksStayInsideTheFile_data() {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("expected");
        QTest::newRow("inside") << 0.5 << 0.5;
        QTest::newRow("before the start") << -3.0 << 0.0;
        // -1 stands for the duration, which is known only once the file is open; the test puts the
        // real value in.
        QTest::newRow("past the end") << 60.0 << -1.0;
        // A time that is not finite is ignored, not clamped: the position remains at the 0.25 s
        // sought just before, even for infinity.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.25;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.25;
    }

    void seeksStayInsideTheFile() {
        QFETCH(double, asked);
        QFETCH(double, expected);
        ReviewPlayback &playback = *opened;
        // A starting point that is neither the start nor the end, so a seek that was ignored can
        // be told from one that was clamped.
        playback.seek(0.25);

        playback.seek(asked);
        // At once, without waiting for the player.
        QCOMPARE(playback.position(), expected < 0 ? playback.duration() : expected);
    }

    void seeksAndStepsShowTheExactFrame() {
        ReviewPlayback playback;
        ShownFrames shown;
        QVERIFY(openShowing(playback, movies->oneSecond, shown));
        QVERIFY(showsFrame(shown, 0));
        // Both hold on the very first frame, so they tell whether the file has frames to step
        // through, not whether there is another one in that direction.
        QVERIFY(playback.canStepForward());
        QVERIFY(playback.canStepBackward());

        playback.seek(0.5);
        QVERIFY(showsFrame(shown, 15));
        // Kept to compare pictures as well as times: a right time stamp on a wrong picture would
        // otherwise pass.
        const QImage fifteenth = shown.picture;
        playback.step(1);
        // Frame 16 starts at 16/30 = 0.5333 s. The position is that start taken up to a whole
        // millisecond, 0.534, which lies inside frame 16; 0.533 would still belong to frame 15.
        QCOMPARE(playback.position(), 0.534);
        QVERIFY(showsFrame(shown, 16));
        // The ball moves from frame to frame.
        QVERIFY(shown.picture != fifteenth);
        playback.step(1);
        QVERIFY(showsFrame(shown, 17));
        // Two frames back from 17 is 15, whose start is exactly 0.5 s. The same picture as before
        // must return, so stepping does not drift.
        playback.step(-2);
        QCOMPARE(playback.position(), 0.5);
        QVERIFY(showsFrame(shown, 15));
        QCOMPARE(shown.picture, fifteenth);
        // Never before the first frame or past the last one.
        playback.seek(0);
        playback.step(-1);
        QCOMPARE(playback.position(), 0.0);
        // The duration is the end of the last frame, not the start of another. One second at 30
        // frames has frames 0 to 29, so stepping on from there shows 29.
        playback.seek(playback.duration());
        playback.step(1);
        QVERIFY(showsFrame(shown, 29));

        // A step pauses, whatever the count; 0 stays on the frame shown.
        playback.seek(0.2);
        playback.play();
        QVERIFY(settlesPlaying(playback, true, patience));
        playback.step(0);
        QVERIFY(settlesPlaying(playback, false, patience));
        // Playing began at 0.2 s, which is 200,000 microseconds, so the frame held by the pause
        // cannot be an earlier one.
        QVERIFY(shown.startTime >= 200'000);
    }

    void soundAloneCannotStep() {
        ReviewPlayback playback;
        playback.open(movies->soundOnly);
        QVERIFY(becomesReady(playback));
        QVERIFY(!playback.canStepForward());
        QVERIFY(!playback.canStepBackward());
        playback.play();
        QVERIFY(settlesPlaying(playback, true, patience));
        // Neither paused nor moved.
        const double before = playback.position();
        // Steps in both directions are refused without the pause that a step brings in a file with
        // pictures. The position may only have grown, since the sound plays on, and the player is
        // asked as well as the model.
        playback.step(1);
        playback.step(-1);
        QVERIFY(playback.playing());
        QVERIFY(playback.position() >= before);
        QCOMPARE(playback.player()->playbackState(), QMediaPlayer::PlayingState);
    }

    void playAtTheEndStartsAgain_data() {
        // Seconds between the starting point and the end of the file.
        QTest::addColumn<double>("before");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("at the end") << 0.0 << true;
        QTest::newRow("within 0.02 s of the end") << 0.015 << true;
        QTest::newRow("0.03 s before the end") << 0.03 << false;
    }

    void playAtTheEndStartsAgain() {
        QFETCH(double, before);
        QFETCH(bool, restarts);
        ReviewPlayback &playback = *opened;
        const double from = playback.duration() - before;
        playback.seek(from);
        playback.play();
        // Checked right after the call: a restart has to show in the position at once. In a file
        // of 2 s, play from 1.985 goes to 0, while play from 1.97 goes on from 1.97.
        QCOMPARE(playback.position(), restarts ? 0.0 : from);
        if (restarts) {
            QVERIFY(settlesPlaying(playback, true, patience));
            // Only a restarted file has to be paused by hand; from 0.03 s before the end the
            // player soon stops by itself. Either way the shared player is at rest before the next
            // test.
            playback.player()->pause();
        }
        QVERIFY(settlesPlaying(playback, false, patience));
    }

    void playbackKeepsTheChosenSpeed() {
        ReviewPlayback playback;
        playback.open(movies->twoSeconds);
        QVERIFY(becomesReady(playback));
        // This pointer holds only as long as no other file is opened and nothing is closed, since
        // each file gets its own player.
        QMediaPlayer *player = playback.player();

        // Chosen while paused: stored for the next play, which uses it.
        playback.setSpeed(0.5);
        QCoreApplication::processEvents();
        QVERIFY(!playback.playing());
        // The player keeps its normal rate while paused; `speed()` and the player's rate may
        // therefore differ until the next play.
        QCOMPARE(player->playbackRate(), 1.0);
        playback.play();
        QVERIFY(settlesPlaying(playback, true, patience));
        QCOMPARE(player->playbackRate(), 0.5);

        // Chosen while playing: at once.
        playback.setSpeed(1.5);
        QCOMPARE(player->playbackRate(), 1.5);
        // A rate set elsewhere is put back to the chosen one.
        player->setPlaybackRate(1.0);
        QVERIFY(QTest::qWaitFor([&] { return player->playbackRate() == 1.5; }, patience));
        // A pause is left alone.
        player->pause();
        QVERIFY(settlesPlaying(playback, false, patience));
        QCOMPARE(playback.speed(), 1.5);

        // Nonsense is no speed.
        playback.setSpeed(0);
        playback.setSpeed(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(playback.speed(), 1.5);
    }

    void choicesCarryOverToTheNextFile() {
        ReviewPlayback playback;
        playback.open(movies->twoSeconds);
        QVERIFY(becomesReady(playback));
        playback.setMuted(true);
        QVERIFY(playback.player()->audioOutput()->isMuted());
        playback.setSpeed(2.0);
        playback.setLooping(true);

        playback.open(movies->oneSecond);
        // Checked before the new file is ready: its player must be silent from the start, or a
        // muted user would hear the first moments.
        QVERIFY(playback.player()->audioOutput()->isMuted());
        QVERIFY(becomesReady(playback));
        QCOMPARE(playback.speed(), 2.0);
        QVERIFY(playback.looping());
        playback.setMuted(false);
        QVERIFY(!playback.player()->audioOutput()->isMuted());

        playback.close();
        // Closing forgets the mute, while speed and looping survive it. Opening another file
        // without closing keeps all three, as shown above.
        QVERIFY(!playback.muted());
        QCOMPARE(playback.speed(), 2.0);
        QVERIFY(playback.looping());
    }

    void loopingPlaysOnFromTheStart() {
        ReviewPlayback playback;
        playback.open(movies->oneSecond);
        QVERIFY(becomesReady(playback));
        playback.setLooping(true);
        playback.setSpeed(2.0);
        double furthest = 0;
        bool wrapped = false;
        connect(&playback, &ReviewPlayback::positionChanged, this, [&] {
            // A jump back counts once the position has passed 0.5 s and is then seen below 0.4 s:
            // after 0.6, a report of 0.1 sets `wrapped`. The flag stays set, because later reports
            // pass 0.4 again. The gap between the limits keeps small wobbles from counting.
            furthest = std::max(furthest, playback.position());
            wrapped = wrapped || (furthest > 0.5 && playback.position() < 0.4);
        });
        playback.play();
        QVERIFY(QTest::qWaitFor([&] { return wrapped; }, patience));
        QVERIFY(settlesPlaying(playback, true, patience));
        QCOMPARE(playback.player()->playbackRate(), 2.0);
    }

    void reportsOfAnEarlierPlayerChangeNothing() {
        ReviewPlayback playback;
        ShownFrames shown;
        QVERIFY(openShowing(playback, movies->twoSeconds, shown));
        playback.play();
        QVERIFY(settlesPlaying(playback, true, patience));

        // Reports of the first player that are still on their way when it is closed.
        QPointer<QMediaPlayer> first = playback.player();
        QVideoSink *firstFrames = first->videoSink();
        QVideoFrame late(QVideoFrameFormat(QSize(8, 8), QVideoFrameFormat::Format_BGRX8888));
        // 1.5 s serves as a mark: should this picture get through, its time gives it away.
        late.setStartTime(1'500'000);
        emit first->mediaStatusChanged(QMediaPlayer::BufferedMedia);
        emit first->playbackStateChanged(QMediaPlayer::PlayingState);
        emit firstFrames->videoFrameChanged(late);
        // Closed before the event loop has run, so whatever the three signals above left waiting
        // is delivered after the player has been given up.
        playback.close();
        // Set to zero after closing, because closing may itself hand the view an empty frame. From
        // here on no frame at all may arrive.
        shown.count = 0;
        QCoreApplication::processEvents();
        // Processing events alone leaves deferred deletions waiting, so they are sent explicitly;
        // without this `first` could still be alive at the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QCOMPARE(playback.player(), nullptr);
        QVERIFY(!playback.ready());
        QVERIFY(!playback.playing());
        QCOMPARE(playback.position(), 0.0);
        QCOMPARE(playback.duration(), 0.0);
        QCOMPARE(shown.count, 0);
        QVERIFY(!shown.valid);

        // A second file opened while the first plays: the first one's late pictures never reach the view.
        playback.open(movies->oneSecond);
        QVERIFY(becomesReady(playback));
        QVERIFY(std::abs(playback.duration() - 1.0) < 0.1);
        QPointer<QMediaPlayer> second = playback.player();
        playback.play();
        QVERIFY(settlesPlaying(playback, true, patience));
        QVideoSink *secondFrames = second->videoSink();
        // Sent just before the next file is opened, with no turn of the event loop between. The
        // new file stays paused at its start, so a time of 1.5 s in the view could only come from
        // this picture.
        emit secondFrames->videoFrameChanged(late);
        playback.open(movies->twoSeconds);
        QVERIFY(becomesReady(playback));
        QVERIFY(!second);
        QVERIFY(shown.startTime != 1'500'000);
        QVERIFY(std::abs(playback.duration() - 2.0) < 0.1);
    }

    void reviewBar_data() {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("canStep");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("enabled");
        // texts: elapsed, total, play title, play symbol, mute symbol, slider maximum.
        // enabled: bar, previous frame, next frame.
        QTest::newRow("before the file is ready") << false << false << 0.0 << 0.0 << false << false
                                                  << "00:00|00:00|Play|play.fill|speaker.wave.2|0.01"
                                                  << "000";
        // The clock texts drop the fraction, so 2.5 s reads 00:02, while the slider keeps the
        // exact 2.5. With a duration of 0 the slider's maximum is 0.01, so its range is never
        // empty.
        QTest::newRow("ready but no frames to step") << true << false << 0.0 << 2.5 << false << false
                                                     << "00:00|00:02|Play|play.fill|speaker.wave.2|2.5"
                                                     << "100";
        // 65.9 s is one minute and 5.9 s, shown as 01:05. The symbol and title name what a press
        // would do, Pause while playing, but the speaker symbol shows the present state.
        QTest::newRow("playing, muted") << true << true << 65.9 << 125.0 << true << true
                                        << "01:05|02:05|Pause|pause.fill|speaker.slash|125"
                                        << "111";
        QTest::newRow("steps need a ready file") << false << false << 0.0 << 0.0 << false << true
                                                 << "00:00|00:00|Play|play.fill|speaker.wave.2|0.01"
                                                 << "000";
    }

    void reviewBar() {
        QFETCH(bool, ready);
        QFETCH(bool, playing);
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, muted);
        QFETCH(bool, canStep);
        QFETCH(QString, texts);
        QFETCH(QString, enabled);
        // `canStep` is passed for both directions, so the rows do not cover a file that can step
        // only one way.
        const auto bar =
            ReviewControlsLogic::decide({ready, playing, position, duration, muted, canStep, canStep});
        // Joined into one string, so that a failure shows the whole bar and not just the first
        // part that differs.
        const QStringList shown{bar.elapsed,    bar.total,      bar.playTitle,
                                bar.playSymbol, bar.muteSymbol, QString::number(bar.sliderMaximum)};
        QCOMPARE(shown.join('|'), texts);
        QCOMPARE(QString("%1%2%3")
                     .arg(int(bar.enabled))
                     .arg(int(bar.previousFrameEnabled))
                     .arg(int(bar.nextFrameEnabled)),
                 enabled);
    }

    void speedsReadInTheUsersNumberFormat() {
        {
            // Holds English number formatting for this block, so the expected texts do not depend
            // on the machine's settings.
            const EnglishLocale english;
            QStringList texts;
            for (const double speed : ReviewControlsLogic::speedList())
                texts.append(ReviewControlsLogic::speedText(speed));
            QCOMPARE(texts, (QStringList{"0.5×", "0.75×", "1×", "1.25×", "1.5×", "2×"}));
        }
        // The default locale belongs to the whole process, so it is kept here and put back after
        // the check for the tests that follow.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(ReviewControlsLogic::speedText(1.25), QStringLiteral("1,25×"));
        QLocale::setDefault(before);
    }

    void theAudibleSideIsTheChosenOne_data() {
        QTest::addColumn<QString>("audio");
        QTest::addColumn<bool>("leftMuted");
        QTest::addColumn<bool>("rightMuted");
        QTest::newRow("left") << "Left" << false << true;
        QTest::newRow("right") << "Right" << true << false;
        QTest::newRow("muted") << "Muted" << true << true;
    }

    void theAudibleSideIsTheChosenOne() {
        QFETCH(QString, audio);
        QFETCH(bool, leftMuted);
        QFETCH(bool, rightMuted);
        ReviewPlayback left;
        ReviewPlayback right;
        // Muted beforehand, so the "Left" row passes only if the sound is actually switched back
        // on. Neither side has a file open, so the choice must also hold without a player.
        left.setMuted(true);
        ComparisonControlsLogic::applyAudio(&left, &right, audio);
        QCOMPARE(left.muted(), leftMuted);
        QCOMPARE(right.muted(), rightMuted);
        QCOMPARE(ComparisonControlsLogic::audioChoices(), (QStringList{"Left", "Right", "Muted"}));
    }

    // An empty id means no take on that side. Exactly two chosen takes that still exist are used
    // as they are; otherwise the last two takes stand in. For example, of t1 to t5 with t1 and a
    // missing take chosen, one is left, so the pair is t4 and t5. A single take goes on the left.
    void firstPair_data() {
        QTest::addColumn<int>("takes");
        QTest::addColumn<QStringList>("comparison");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("no takes") << 0 << QStringList{"t1"} << ""
                                  << "";
        QTest::newRow("one take") << 1 << QStringList{} << "t1"
                                  << "";
        QTest::newRow("two takes, nothing chosen") << 2 << QStringList{} << "t1"
                                                   << "t2";
        QTest::newRow("two of five chosen, in stored order") << 5 << QStringList{"t4", "t2"} << "t2"
                                                             << "t4";
        QTest::newRow("one of five chosen") << 5 << QStringList{"t1"} << "t4"
                                            << "t5";
        QTest::newRow("three of five chosen") << 5 << QStringList{"t1", "t2", "t3"} << "t4"
                                              << "t5";
        QTest::newRow("a chosen take that is gone") << 5 << QStringList{"t1", "gone"} << "t4"
                                                    << "t5";
    }

    void firstPair() {
        QFETCH(int, takes);
        QFETCH(QStringList, comparison);
        QFETCH(QString, left);
        QFETCH(QString, right);
        RecordList<Take> saved;
        for (int i = 1; i <= takes; ++i)
            saved.append(
                Take(QStringLiteral("t%1").arg(i), "p-1", "a-1", "Ana Ruiz", "Lead", i, 3, "f", "e"));
        // The choice is a set and has no order, so left and right have to follow the order of the
        // saved takes: t4 and t2 chosen give t2 on the left.
        const CompareViewLogic::Pair pair =
            CompareViewLogic::firstPair(saved, QSet<QString>(comparison.cbegin(), comparison.cend()));
        QCOMPARE(pair.left, left);
        QCOMPARE(pair.right, right);
        // An empty side is not remembered as an id, so the size is the number of sides that hold a
        // take.
        QCOMPARE(CompareViewLogic::remembered(pair.left, pair.right).size(),
                 int(!left.isEmpty()) + int(!right.isEmpty()));
    }

    void aPickerNeverOffersTheOtherSide() {
        const RecordList<Take> takes{Take("t1", "p-1", "a-1", "Ana Ruiz", "Lead", 1, 65, "f", "e"),
                                     Take("t2", "p-1", "a-2", "Ben Ode", "Lead", 12, 3, "f", "e")};
        using Option = CompareViewLogic::Option;
        // The argument is the id taken by the other side. The entry with the empty value comes
        // first whatever is left out, so index 0 can stand for no choice.
        QCOMPARE(CompareViewLogic::options(takes, "t1"),
                 (QList<Option>{{"Choose a take", ""}, {"Ben Ode · Take 12", "t2"}}));
        QCOMPARE(
            CompareViewLogic::options(takes, ""),
            (QList<Option>{{"Choose a take", ""}, {"Ana Ruiz · Take 1", "t1"}, {"Ben Ode · Take 12", "t2"}}));
        QCOMPARE(CompareViewLogic::remembered("", "t2"), QSet<QString>{"t2"});
        QCOMPARE(TakeLabels::caption(takes[0]), QStringLiteral("Lead · Take 1 · 01:05"));

        // A column's choice stands where its options list it, or on "Choose a take" when they do not.
        RecordList<Take> three = takes;
        three.append(Take("t3", "p-1", "a-3", "Cy Lam", "Lead", 2, 3, "f", "e"));
        const CompareViewLogic logic;
        for (const QString excluding : {"", "t1", "t2", "t3"}) {
            const QList<Option> offered = CompareViewLogic::options(three, excluding);
            for (const QString chosen : {"", "t1", "t2", "t3", "gone"}) {
                const auto at = std::find_if(offered.cbegin(), offered.cend(),
                                             [&](const Option &option) { return option.value == chosen; });
                // The expected index comes from the list itself. Leaving out t2 offers "", t1 and
                // t3, so t3 stands at 2, while t2 and "gone" are not listed and fall back to 0.
                const int expected = at == offered.cend() ? 0 : int(at - offered.cbegin());
                QCOMPARE(logic.optionIndex(RecordVariant::handle(three), excluding, chosen), expected);
            }
        }

        // A column's options are kept while the takes stay the same, and follow a take that changed.
        const auto texts = [&logic](const RecordList<Take> &list, const QString &excluding) {
            // A new model for each call, so that only `logic` can carry anything over from one
            // call to the next.
            ChoiceListModel model;
            model.setRecords(logic.options(RecordVariant::handle(list), excluding));
            QStringList out;
            for (int row = 0; row < model.rowCount(); ++row)
                out.append(model.data(model.index(row), ChoiceListModel::TextRole).toString());
            return out;
        };
        const QStringList before{"Choose a take", "Ana Ruiz · Take 1", "Cy Lam · Take 2"};
        QCOMPARE(texts(three, "t2"), before);
        QCOMPARE(texts(three, "t2"), before);
        RecordList<Take> renamed = three;
        // The same number of takes with the same ids, only another name: kept options that were
        // checked by id alone would show the old name here.
        renamed[2].talentName = "Cy Lamb";
        QCOMPARE(texts(renamed, "t2"),
                 (QStringList{"Choose a take", "Ana Ruiz · Take 1", "Cy Lamb · Take 2"}));
        // The same takes with another one left out need a list of their own, and going back to t2
        // must bring back the first list with the name before the change.
        QCOMPARE(texts(three, "t1"), (QStringList{"Choose a take", "Ben Ode · Take 12", "Cy Lam · Take 2"}));
        QCOMPARE(texts(three, "t2"), before);
    }
};

// Supplies `main`, which sets up the application and runs the slots above. As the class is
// declared in a .cpp file, the code moc makes for it has to be included after it.
QTEST_MAIN(TstAppReview)
#include "tst_app_review.moc"
