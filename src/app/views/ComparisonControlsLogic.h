#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ReviewPlayback;

// The shared bar of the compare page: it drives the left and the right player together, gives both one
// speed and chooses which of them is heard.
class ComparisonControlsLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // What can be heard: "Left", "Right" or "Muted", the first the one chosen at first.
    Q_INVOKABLE static QStringList audioChoices();
    // Only the chosen player is heard; "Muted" (or anything else) silences both.
    Q_INVOKABLE static void applyAudio(ReviewPlayback *left, ReviewPlayback *right, const QString &audio);
    // The shared speed, left first.
    Q_INVOKABLE static void applySpeed(ReviewPlayback *left, ReviewPlayback *right, double speed);
    // The row of buttons works once both players are ready.
    Q_INVOKABLE static bool bothReady(bool leftReady, bool rightReady);

    Q_INVOKABLE static void playBoth(ReviewPlayback *left, ReviewPlayback *right);
    Q_INVOKABLE static void pauseBoth(ReviewPlayback *left, ReviewPlayback *right);
    // Both paused at their start; nothing plays on.
    Q_INVOKABLE static void restartBoth(ReviewPlayback *left, ReviewPlayback *right);
    // Each by the same amount from its own position.
    Q_INVOKABLE static void skipBoth(ReviewPlayback *left, ReviewPlayback *right, double seconds);
};
