#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Runs the reader's text like a simple prompter: thirty times a second it moves a scrolling view (a
// Flickable, through its contentY, contentHeight and height) down by a thirtieth of the speed, never past
// the end. The next tick goes on from wherever the view stands, so the reader may scroll by hand at any
// time. The timer runs as long as this object lives, which is as long as the view that holds it.
class ReaderScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY viewChanged)
    // In points per second; 0 or less stands still.
    Q_PROPERTY(
        double pointsPerSecond READ pointsPerSecond WRITE setPointsPerSecond NOTIFY pointsPerSecondChanged)

public:
    static constexpr int ticksPerSecond = 30;

    explicit ReaderScroller(QObject *parent = nullptr);

    // Where a view scrolled to `position` stands after one tick: `pointsPerSecond` / 30 further down, but
    // never past the end (the document's height less the visible height, and never above the top).
    static double nextPosition(double position, double pointsPerSecond, double documentHeight,
                               double visibleHeight);

    QObject *view() const { return m_view; }
    void setView(QObject *view);
    double pointsPerSecond() const { return m_pointsPerSecond; }
    void setPointsPerSecond(double pointsPerSecond);

    // One step of the timer.
    void tick();
    const QTimer &timer() const { return m_timer; }

signals:
    void viewChanged();
    void pointsPerSecondChanged();

private:
    QPointer<QObject> m_view;
    double m_pointsPerSecond = 0;
    QTimer m_timer;
};
