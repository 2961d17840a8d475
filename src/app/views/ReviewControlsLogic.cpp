/*
 * Derives the texts, symbols and enable flags of a playback bar from plain values, and passes its
 * button presses on to the playback model. decide() holds the display rules; bar() calls it and
 * repacks the result as a map for QML, so a field added to Bar must be added to that map too. The
 * button methods keep no state: they act on the model handed to them and do nothing when it is
 * null.
 */
#include "ReviewControlsLogic.h"

#include "LabelFormat.h"
#include "platform/ReviewPlayback.h"

#include <QLocale>

#include <algorithm>

namespace {

// A slider needs some room even before the length is known.
constexpr double smallestRange = 0.01;

} // namespace

ReviewControlsLogic::Bar ReviewControlsLogic::decide(const State &state) {
    Bar bar;
    bar.enabled = state.ready;
    // A duration of 0 gives a maximum of 0.01, while the total label is still made from the
    // duration itself.
    bar.sliderMaximum = std::max(state.duration, smallestRange);
    bar.elapsed = durationLabel(state.position);
    bar.total = durationLabel(state.duration);
    bar.playTitle = state.playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    bar.playSymbol = state.playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    bar.previousFrameEnabled = state.ready && state.canStepBackward;
    bar.nextFrameEnabled = state.ready && state.canStepForward;
    bar.muteSymbol = state.muted ? QStringLiteral("speaker.slash") : QStringLiteral("speaker.wave.2");
    return bar;
}

QList<double> ReviewControlsLogic::speedList() {
    return {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
}

QString ReviewControlsLogic::speedText(double speed) {
    // The shortest form drops needless zeros: 1.0 gives "1×", and 0.75 gives "0,75×" where the
    // locale uses a decimal comma.
    return QLocale().toString(speed, 'g', QLocale::FloatingPointShortest) + QChar(0x00D7);
}

QVariantMap ReviewControlsLogic::bar(bool ready, bool playing, double position, double duration, bool muted,
                                     bool canStepBackward, bool canStepForward) const {
    // The values are matched to State by position, and swapping two of the bools would still
    // compile, so this order must follow the struct.
    const Bar bar = decide({ready, playing, position, duration, muted, canStepBackward, canStepForward});
    return {
        {QStringLiteral("enabled"), bar.enabled},
        {QStringLiteral("sliderMaximum"), bar.sliderMaximum},
        {QStringLiteral("elapsed"), bar.elapsed},
        {QStringLiteral("total"), bar.total},
        {QStringLiteral("playTitle"), bar.playTitle},
        {QStringLiteral("playSymbol"), bar.playSymbol},
        {QStringLiteral("previousFrameEnabled"), bar.previousFrameEnabled},
        {QStringLiteral("nextFrameEnabled"), bar.nextFrameEnabled},
        {QStringLiteral("muteSymbol"), bar.muteSymbol},
    };
}

QVariantList ReviewControlsLogic::speeds() const {
    QVariantList out;
    for (const double speed : speedList())
        out.append(QVariantMap{{QStringLiteral("text"), speedText(speed)}, {QStringLiteral("value"), speed}});
    return out;
}

int ReviewControlsLogic::speedIndex(double speed) {
    // The comparison is exact: 1.25 gives 3, but a speed that differs from an entry by a rounding
    // error gives -1.
    return int(speedList().indexOf(speed));
}

void ReviewControlsLogic::skip(ReviewPlayback *playback, double seconds) {
    // The model keeps the result within the file.
    if (playback)
        playback->seek(playback->position() + seconds);
}

void ReviewControlsLogic::playOrPause(ReviewPlayback *playback) {
    if (!playback)
        return;
    // Pausing goes to the model's player through pause(), while starting goes through the model's
    // own play().
    if (playback->playing())
        pause(playback);
    else
        playback->play();
}

void ReviewControlsLogic::stepFrames(ReviewPlayback *playback, int frames) {
    if (playback)
        playback->step(frames);
}

void ReviewControlsLogic::pause(ReviewPlayback *playback) {
    if (playback && playback->player())
        playback->player()->pause();
}
