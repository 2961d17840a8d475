#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ReviewPlayback;

// The transport bar under a player of a saved take: its texts and enable rules from the model's state, and
// what its buttons do to the model.
class ReviewControlsLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct State {
        bool ready = false;
        bool playing = false;
        double position = 0;
        double duration = 0;
        bool muted = false;
        bool canStepBackward = false;
        bool canStepForward = false;
    };

    struct Bar {
        // The whole bar; nothing works before the file is ready.
        bool enabled = false;
        double sliderMaximum = 0;
        QString elapsed;
        QString total;
        QString playTitle;
        QString playSymbol;
        bool previousFrameEnabled = false;
        bool nextFrameEnabled = false;
        QString muteSymbol;

        bool operator==(const Bar &) const = default;
    };

    using QObject::QObject;

    static Bar decide(const State &state);
    // The speeds offered, slowest first.
    static QList<double> speedList();
    // "0.75×" in the user's number format.
    static QString speedText(double speed);

    // For QML, with the fields of Bar under their names.
    Q_INVOKABLE QVariantMap bar(bool ready, bool playing, double position, double duration, bool muted,
                                bool canStepBackward, bool canStepForward) const;
    // The speeds as {"text", "value"}, and where `speed` stands among them (-1 when it is none of them).
    Q_INVOKABLE QVariantList speeds() const;
    Q_INVOKABLE static int speedIndex(double speed);

    // The buttons.
    Q_INVOKABLE static void skip(ReviewPlayback *playback, double seconds);
    Q_INVOKABLE static void playOrPause(ReviewPlayback *playback);
    Q_INVOKABLE static void stepFrames(ReviewPlayback *playback, int frames);
    // Pauses the model's player, if it has one.
    static void pause(ReviewPlayback *playback);
};
