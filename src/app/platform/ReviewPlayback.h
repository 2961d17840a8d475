#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

class QAudioOutput;
class QTimer;

// One player of a saved take: it plays one movie file at a time and publishes what the transport bars show.
// It knows nothing of takes or the vault; it is given a playable file and plays it. Speed, mute and loop are
// the user's choices and carry over from file to file; the rest starts afresh with every file.
//
// Every report of the media player (its status, its state and rate, the position every 0.1 s while it plays,
// the end of the file) reaches the model through the event loop, and is dropped unless it comes from the
// player that is open now: a report of a player that was closed or replaced changes nothing.
//
// The media player cannot step by frames: a step pauses and seeks to the start of the frame so many frames
// away, by the frame rate the file announces. Files that announce none cannot step. Seeks go to the exact
// millisecond asked for.
//
// The media player hands each picture to the thread of its video sink and waits only a moment for that thread
// to take it; a picture not taken in time is dropped. A paused file shows a single picture (its first, or the
// one at a seek), so the sink lives in a thread of its own that does nothing else: with the sink on the main
// thread, a moment's work there lost that picture and the view stayed black until the file played.
class ReviewPlayback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The media player of the open file; null while closed. Pausing goes through it.
    Q_PROPERTY(QMediaPlayer *player READ player NOTIFY playerChanged)
    // Seconds; never negative and, after a seek, never beyond `duration`.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    // Seconds; 0 until the length is known.
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    // The open file can play.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // The rate every playback uses.
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
    // At the end the file plays again from its start.
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY loopingChanged)
    Q_PROPERTY(bool canStepForward READ canStepForward NOTIFY readyChanged)
    Q_PROPERTY(bool canStepBackward READ canStepBackward NOTIFY readyChanged)
    // Where the picture goes: the sink of the view that shows it, which may come and go at any time.
    Q_PROPERTY(QVideoSink *sink READ sink WRITE setSink NOTIFY sinkChanged)

public:
    explicit ReviewPlayback(QObject *parent = nullptr);
    // Lets the media players go without publishing anything; its owner closes the model when its view goes.
    ~ReviewPlayback() override;

    QMediaPlayer *player() const { return m_player; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool ready() const { return m_ready; }
    bool playing() const { return m_playing; }
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    bool muted() const { return m_muted; }
    void setMuted(bool muted);
    bool looping() const { return m_looping; }
    void setLooping(bool looping);
    bool canStepForward() const { return canStep(); }
    bool canStepBackward() const { return canStep(); }
    QVideoSink *sink() const { return m_sink; }
    void setSink(QVideoSink *sink);

    // Closes what is open and opens the movie at `path`. A file that cannot be played never becomes ready.
    Q_INVOKABLE void open(const QString &path);
    // Stops and forgets the open file; nothing happens when none is open.
    Q_INVOKABLE void close();
    // Moves to `seconds`, kept within the file; only once ready, and only to a finite time.
    Q_INVOKABLE void seek(double seconds);
    // Plays at `speed`, from the start when the position is at the end.
    Q_INVOKABLE void play();
    // Pauses and moves by `frames` frames: forward for 1 or more, backward otherwise.
    Q_INVOKABLE void step(int frames);

signals:
    void playerChanged();
    void positionChanged();
    void durationChanged();
    void readyChanged();
    void playingChanged();
    void speedChanged();
    void mutedChanged();
    void loopingChanged();
    void sinkChanged();

private:
    bool canStep() const { return m_ready && m_frameRate > 0; }
    // Whether a report of the player opened as `serial` still concerns the open file.
    bool current(quint64 serial) const { return m_player && serial == m_serial; }
    void statusReported(quint64 serial);
    void rateReported(quint64 serial);
    void timeReported(quint64 serial);
    void endReported(quint64 serial);
    void frameReported(quint64 serial, const QVideoFrame &frame);
    void publishPosition(double seconds);
    void publishDuration(double seconds);
    void publishReady(bool ready);
    void publishPlaying(bool playing);

    QPointer<QMediaPlayer> m_player;
    QAudioOutput *m_audio = nullptr;
    QTimer *m_clock = nullptr;
    // Counts the files opened; the reports of each carry its number.
    quint64 m_serial = 0;
    // The first picture is shown once the file is loaded.
    bool m_prerolled = false;
    // Frames per second as the file announces them; 0 when unknown.
    double m_frameRate = 0;
    double m_position = 0;
    double m_duration = 0;
    bool m_ready = false;
    bool m_playing = false;
    double m_speed = 1.0;
    bool m_muted = false;
    bool m_looping = false;
    // The last picture of the open file, for a view that comes later.
    QVideoFrame m_frame;
    QPointer<QVideoSink> m_sink;
    // Where the players' own sinks live; started with the first file.
    QThread m_handover;
};
