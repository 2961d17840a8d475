/*
 * Scrolls a view steadily by reading and writing its properties by name on a repeating timer. The
 * timer keeps running without a view or a speed, and tick() then does nothing, so either can be
 * set at any time and in any order.
 */
#include "ReaderScroller.h"

#include <QVariant>

#include <algorithm>

ReaderScroller::ReaderScroller(QObject *parent)
    : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000 / ticksPerSecond);
    connect(&m_timer, &QTimer::timeout, this, &ReaderScroller::tick);
    m_timer.start();
}

double ReaderScroller::nextPosition(double position, double pointsPerSecond, double documentHeight,
                                    double visibleHeight) {
    // Written as a negation so that NaN also stands still.
    if (!(pointsPerSecond > 0))
        return position;
    // A 1000-point text in a 400-point view ends at 600, so 599 at speed 60 gives 600, not 601. A
    // text shorter than the view ends at 0.
    const double limit = std::max(0.0, documentHeight - visibleHeight);
    return std::min(position + pointsPerSecond / ticksPerSecond, limit);
}

void ReaderScroller::tick() {
    if (!m_view || !(m_pointsPerSecond > 0))
        return;
    const double position = m_view->property("contentY").toDouble();
    const double next =
        nextPosition(position, m_pointsPerSecond, m_view->property("contentHeight").toDouble(),
                     m_view->property("height").toDouble());
    if (next != position)
        m_view->setProperty("contentY", next);
}

void ReaderScroller::setView(QObject *view) {
    if (m_view == view)
        return;
    m_view = view;
    emit viewChanged();
}

void ReaderScroller::setPointsPerSecond(double pointsPerSecond) {
    if (m_pointsPerSecond == pointsPerSecond)
        return;
    m_pointsPerSecond = pointsPerSecond;
    emit pointsPerSecondChanged();
}
