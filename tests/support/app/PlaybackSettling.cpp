/*
 * Keeps the event loop running while it polls, and passes only when the playback's own flag and
 * its player's state match `playing` together.
 */
#include "PlaybackSettling.h"

#include "platform/ReviewPlayback.h"

#include <QMediaPlayer>
#include <QTest>

bool settlesPlaying(ReviewPlayback &playback, bool playing, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            return playback.playing() == playing && playback.player() &&
                   (playback.player()->playbackState() == QMediaPlayer::PlayingState) == playing;
        },
        timeoutMs);
}
