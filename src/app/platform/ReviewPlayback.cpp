#include "ReviewPlayback.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// How often the position is read while the file plays.
constexpr int clockInterval = 100;
// Play pressed this close to the end starts the file again.
constexpr double endMargin = 0.02;

bool playable(QMediaPlayer::MediaStatus status) {
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
           status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::EndOfMedia;
}

// Seconds from a time in milliseconds; nothing negative.
double seconds(qint64 milliseconds) {
    return std::max<qint64>(milliseconds, 0) / 1000.0;
}

} // namespace

ReviewPlayback::ReviewPlayback(QObject *parent)
    : QObject(parent) {}

ReviewPlayback::~ReviewPlayback() {
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    // Every player, the open one and any closed one not yet gone, lets its sink go to the handover thread,
    // which removes the sinks as it ends.
    qDeleteAll(findChildren<QMediaPlayer *>(Qt::FindDirectChildrenOnly));
    m_handover.quit();
    m_handover.wait();
}

void ReviewPlayback::setSpeed(double speed) {
    // Only a forward rate is a speed.
    if (!std::isfinite(speed) || speed <= 0 || speed == m_speed)
        return;
    m_speed = speed;
    emit speedChanged();
    if (m_playing && m_player)
        m_player->setPlaybackRate(m_speed);
}

void ReviewPlayback::setMuted(bool muted) {
    if (m_muted == muted)
        return;
    m_muted = muted;
    emit mutedChanged();
    if (m_audio)
        m_audio->setMuted(m_muted);
}

void ReviewPlayback::setLooping(bool looping) {
    if (m_looping == looping)
        return;
    m_looping = looping;
    emit loopingChanged();
}

void ReviewPlayback::setSink(QVideoSink *sink) {
    if (m_sink == sink)
        return;
    m_sink = sink;
    emit sinkChanged();
    // A view that comes while the file is paused shows its picture at once.
    if (m_sink && m_frame.isValid())
        m_sink->setVideoFrame(m_frame);
}

void ReviewPlayback::open(const QString &path) {
    close();
    const quint64 serial = ++m_serial;
    auto *player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(player);
    m_audio->setMuted(m_muted);
    player->setAudioOutput(m_audio);
    // The sink takes the pictures in the handover thread, and goes there once its player has gone.
    if (!m_handover.isRunning())
        m_handover.start();
    auto *frames = new QVideoSink;
    frames->moveToThread(&m_handover);
    player->setVideoSink(frames);
    connect(player, &QObject::destroyed, frames, &QObject::deleteLater, Qt::DirectConnection);
    m_clock = new QTimer(player);
    m_clock->setInterval(clockInterval);
    m_clock->setTimerType(Qt::PreciseTimer);
    m_player = player;
    m_prerolled = false;
    m_frameRate = 0;
    emit playerChanged();

    // Every report waits for the event loop, so that one of an earlier player arrives only after that
    // player was replaced, and is dropped.
    const auto queued = Qt::QueuedConnection;
    const auto status = [this, serial] { statusReported(serial); };
    connect(player, &QMediaPlayer::mediaStatusChanged, this, status, queued);
    connect(player, &QMediaPlayer::durationChanged, this, status, queued);
    connect(player, &QMediaPlayer::metaDataChanged, this, status, queued);
    const auto rate = [this, serial] { rateReported(serial); };
    connect(player, &QMediaPlayer::playbackStateChanged, this, rate, queued);
    connect(player, &QMediaPlayer::playbackRateChanged, this, rate, queued);
    connect(m_clock, &QTimer::timeout, this, [this, serial] { timeReported(serial); });
    connect(
        player, &QMediaPlayer::mediaStatusChanged, this,
        [this, serial](QMediaPlayer::MediaStatus reached) {
            if (reached == QMediaPlayer::EndOfMedia)
                endReported(serial);
        },
        queued);
    // Pictures come from the player's own threads.
    connect(
        frames, &QVideoSink::videoFrameChanged, this,
        [this, serial](const QVideoFrame &frame) { frameReported(serial, frame); }, queued);

    player->setSource(QUrl::fromLocalFile(path));
    // The first reports come at once.
    QMetaObject::invokeMethod(this, status, queued);
    QMetaObject::invokeMethod(this, rate, queued);
}

void ReviewPlayback::close() {
    if (QMediaPlayer *player = m_player) {
        player->stop();
        m_clock->stop();
        disconnect(player, nullptr, this, nullptr);
        disconnect(m_clock, nullptr, this, nullptr);
        player->setSource(QUrl());
        m_player = nullptr;
        m_audio = nullptr;
        m_clock = nullptr;
        // Not from inside one of its own signals.
        player->deleteLater();
        emit playerChanged();
    }
    m_frameRate = 0;
    m_frame = QVideoFrame();
    if (m_sink)
        m_sink->setVideoFrame(m_frame);
    publishReady(false);
    publishPlaying(false);
    publishPosition(0);
    publishDuration(0);
}

void ReviewPlayback::seek(double seconds) {
    if (!m_ready || !std::isfinite(seconds))
        return;
    const double target = std::min(std::max(seconds, 0.0), m_duration);
    // The slider and the time follow at once, without waiting for the player.
    publishPosition(target);
    // A seek replaces the one still under way, so dragging the slider queues nothing.
    if (m_player)
        m_player->setPosition(std::llround(target * 1000));
}

void ReviewPlayback::play() {
    if (!m_ready)
        return;
    if (m_position >= m_duration - endMargin)
        seek(0);
    if (m_player) {
        m_player->setPlaybackRate(m_speed);
        m_player->play();
    }
}

void ReviewPlayback::step(int frames) {
    if (!m_ready || !m_player || !canStep())
        return;
    m_player->pause();
    // The frame shown is the one whose time has begun; the last one begins before the end.
    const auto shown = static_cast<qint64>(std::floor(m_position * m_frameRate + 1e-3));
    const qint64 last =
        std::max<qint64>(0, static_cast<qint64>(std::ceil(m_duration * m_frameRate - 1e-3)) - 1);
    const qint64 wanted = std::clamp<qint64>(shown + frames, 0, last);
    // Whole milliseconds at or just after the frame's start, which show that frame and no earlier one.
    seek(std::ceil(double(wanted) * 1000 / m_frameRate) / 1000);
}

void ReviewPlayback::statusReported(quint64 serial) {
    if (!current(serial))
        return;
    const bool wasReady = m_ready;
    const bool couldStep = canStep();
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    const bool ready = playable(status);
    if (ready && m_player->hasVideo()) {
        const double rate = m_player->metaData().value(QMediaMetaData::VideoFrameRate).toDouble();
        m_frameRate = std::isfinite(rate) && rate > 0 ? rate : 0;
    }
    publishDuration(seconds(m_player->duration()));
    publishReady(ready);
    // The frame rate may come after the file turned ready.
    if (wasReady == ready && canStep() != couldStep)
        emit readyChanged();
    // A loaded file shows its first picture, paused at its start.
    if (ready && !m_prerolled) {
        m_prerolled = true;
        if (m_player->playbackState() == QMediaPlayer::StoppedState)
            m_player->pause();
    }
}

void ReviewPlayback::rateReported(quint64 serial) {
    if (!current(serial))
        return;
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    publishPlaying(playing);
    // Playback started any other way runs at the chosen speed too.
    if (playing && m_player->playbackRate() != m_speed)
        m_player->setPlaybackRate(m_speed);
    if (playing) {
        if (!m_clock->isActive())
            m_clock->start();
    } else {
        // Where it stopped: at the end, or where it was paused.
        m_clock->stop();
        timeReported(serial);
    }
}

void ReviewPlayback::timeReported(quint64 serial) {
    if (current(serial))
        publishPosition(seconds(m_player->position()));
}

void ReviewPlayback::endReported(quint64 serial) {
    if (!current(serial) || !m_looping)
        return;
    seek(0);
    m_player->setPlaybackRate(m_speed);
    m_player->play();
}

void ReviewPlayback::frameReported(quint64 serial, const QVideoFrame &frame) {
    if (!current(serial))
        return;
    m_frame = frame;
    if (m_sink)
        m_sink->setVideoFrame(frame);
}

void ReviewPlayback::publishPosition(double seconds) {
    if (m_position == seconds)
        return;
    m_position = seconds;
    emit positionChanged();
}

void ReviewPlayback::publishDuration(double seconds) {
    const double known = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    if (m_duration == known)
        return;
    m_duration = known;
    emit durationChanged();
}

void ReviewPlayback::publishReady(bool ready) {
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
}

void ReviewPlayback::publishPlaying(bool playing) {
    if (m_playing == playing)
        return;
    m_playing = playing;
    emit playingChanged();
}
