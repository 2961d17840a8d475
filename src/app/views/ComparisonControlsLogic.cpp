/*
 * Passes each command of the shared bar to the left and the right player in turn and keeps no
 * state of its own; a null player is skipped here or, for pausing and skipping, handed on to
 * ReviewControlsLogic.
 */
#include "ComparisonControlsLogic.h"

#include "ReviewControlsLogic.h"
#include "platform/ReviewPlayback.h"

QStringList ComparisonControlsLogic::audioChoices() {
    return {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Muted")};
}

// Each side is muted unless its own name was chosen, so "Right" mutes the left and unmutes the
// right in one call. The names must match audioChoices() letter for letter.
void ComparisonControlsLogic::applyAudio(ReviewPlayback *left, ReviewPlayback *right, const QString &audio) {
    if (left)
        left->setMuted(audio != QLatin1String("Left"));
    if (right)
        right->setMuted(audio != QLatin1String("Right"));
}

void ComparisonControlsLogic::applySpeed(ReviewPlayback *left, ReviewPlayback *right, double speed) {
    for (ReviewPlayback *playback : {left, right}) {
        if (playback)
            playback->setSpeed(speed);
    }
}

bool ComparisonControlsLogic::bothReady(bool leftReady, bool rightReady) {
    return leftReady && rightReady;
}

void ComparisonControlsLogic::playBoth(ReviewPlayback *left, ReviewPlayback *right) {
    for (ReviewPlayback *playback : {left, right}) {
        if (playback)
            playback->play();
    }
}

void ComparisonControlsLogic::pauseBoth(ReviewPlayback *left, ReviewPlayback *right) {
    ReviewControlsLogic::pause(left);
    ReviewControlsLogic::pause(right);
}

void ComparisonControlsLogic::restartBoth(ReviewPlayback *left, ReviewPlayback *right) {
    // Pausing comes first, so that neither player runs on from the start after its seek.
    pauseBoth(left, right);
    for (ReviewPlayback *playback : {left, right}) {
        if (playback)
            playback->seek(0);
    }
}

void ComparisonControlsLogic::skipBoth(ReviewPlayback *left, ReviewPlayback *right, double seconds) {
    ReviewControlsLogic::skip(left, seconds);
    ReviewControlsLogic::skip(right, seconds);
}
