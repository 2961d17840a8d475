/*
 * Checks the slates around a recording at three levels: the drawn card, the two-second clip
 * encoded from it, and the finished movie. Cards are judged by their pixels, movies by opening the
 * written file again for its tracks, times, frames and first sound. initTestCase makes the source
 * movies once in m_dir and later slots rely on them. A finished movie shows a slate for 2 s, then
 * the recording, then a slate for 2 s more. Failure cases also look at the disk, where neither a
 * working folder nor a change to an existing file may remain.
 */
#include "CancellationToken.h"
#include "DudidirError.h"
#include "DurableSteps.h"
#include "FileError.h"
#include "MediaError.h"
#include "MediaFixtures.h"
#include "MediaProbe.h"
#include "RecordingSlates.h"
#include "SlateClip.h"
#include "TestSupport.h"
#include "Text.h"
#include "VideoFrames.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <gst/app/gstappsink.h>

#include <cerrno>

using namespace MediaFixtures;

namespace {

// The expected card background, about 14, 23, 43 in 8-bit values. Decoded frames are compared with
// it more loosely than drawn cards, because video encoding shifts colours a little.
const QColor navy = QColor::fromRgbF(0.055f, 0.09f, 0.17f);

QByteArray png(const QSize &size, const QColor &colour) {
    // RGB32 carries no transparency, so the box colour cannot show through a logo made here.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Take slatedTake(std::optional<QByteArray> organizationLogo = std::nullopt) {
    // The fresh UUID makes two calls return different takes, so a test that compares two cards
    // should share one. The logo given here ends up in the slate, whereas a caller's logo goes to
    // card() as a separate argument.
    Take take(QStringLiteral("T1"), QStringLiteral("P1"), QStringLiteral("A1"),
              QStringLiteral("Ada Lovelace"), QStringLiteral("Countess"), 12, 10, QStringLiteral("take.mov"),
              Text::newUuid());
    take.slate = RecordingSlate(QStringLiteral("The Engine"), QStringLiteral("Analytical Casting"),
                                QStringLiteral("Studio 4"), QStringLiteral("2026-03-04"), organizationLogo);
    return take;
}

// Rows of `image` between `top` and `bottom` (exclusive) that hold any pixel far from the navy background.
QList<int> inkedRows(const QImage &image, int top, int bottom, int left = 0, int right = -1) {
    if (right < 0)
        right = image.width();
    // A row is added once, at its first inked pixel, and in rising order, so first() and last()
    // give the top and bottom of the ink.
    QList<int> rows;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (!near(image.pixelColor(x, y), navy, 40)) {
                rows.append(y);
                break;
            }
    return rows;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// render works in a folder of this name pattern beside its output. Most callers expect the list to
// be empty afterwards; the cancel test also watches for the folder to appear.
QStringList slateFolders(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("playback-slates-*")}, QDir::Dirs | QDir::Hidden);
}

// Presentation times of every decoded video frame, in seconds.
QList<double> frameTimes(const QString &path) {
    // sync=false hands frames over as fast as they decode instead of at playing speed, and the
    // quotes allow spaces in the path.
    const QString description =
        QStringLiteral("filesrc location=\"%1\" ! decodebin ! appsink name=out sync=false").arg(path);
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    QList<double> times;
    // Null means the end of the stream or ten seconds without a frame. Both end the loop, so a
    // stalled decoder shows up as too few times.
    while (GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        times.append(double(GST_BUFFER_PTS(gst_sample_get_buffer(sample))) / GST_SECOND);
        gst_sample_unref(sample);
    }
    // The pipeline has to reach the NULL state before its last reference goes. gst_bin_get_by_name
    // returned a reference of its own, hence the separate unref for sink.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return times;
}

} // namespace

class SlatesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The file names matter as much as these members: data rows pass names such as silent.mp4
    // through path(), so a rename in initTestCase has to be repeated there.
    QString m_landscape, m_portrait, m_twoTracks, m_silent, m_soundOnly, m_empty, m_longSound;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_landscape = path(QStringLiteral("landscape.mp4"));
        // Plain green lets the frame checks recognise the recording at its corners, and the ten
        // seconds give the cancel test time to act before the render ends.
        write(m_landscape, {.seconds = 10,
                            .pattern = QStringLiteral("solid-color"),
                            .colour = QColor(0, 200, 0),
                            .audioTracks = 1});
        m_portrait = path(QStringLiteral("portrait.mp4"));
        write(m_portrait, {.seconds = 2});
        // Works on the finished file, so it has to follow write().
        rotateFirstTrack(m_portrait);
        m_twoTracks = path(QStringLiteral("two-tracks.mp4"));
        write(m_twoTracks, {.seconds = 2, .audioTracks = 2});
        m_silent = path(QStringLiteral("silent.mp4"));
        write(m_silent, {.seconds = 1});
        m_longSound = path(QStringLiteral("long-sound.mp4"));
        // The sound outlasts the picture by two seconds, so the file lasts 4 s and its framed
        // version 8 s.
        write(m_longSound, {.seconds = 2, .audioTracks = 1, .audioSeconds = 4});
        m_soundOnly = path(QStringLiteral("sound-only.mp4"));
        write(m_soundOnly, {.seconds = 0, .audioTracks = 1, .audioSeconds = 2});

        // A camera that stopped before writing anything leaves an empty file.
        m_empty = path(QStringLiteral("empty.mp4"));
        QFile empty(m_empty);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }

    void cardLayoutAtFullHd() {
        // The layout is given in units of a 1280 × 720 canvas. Here 1920 / 1280 and 1080 / 720
        // both give a scale of 1.5.
        const QImage card = RecordingSlates::card(slatedTake(), false, QSizeF(1920, 1080), std::nullopt);
        QCOMPARE(card.size(), QSize(1920, 1080));
        // The band is 6 units = 9 pixels; the margin below it and the sides are navy.
        QVERIFY(near(card.pixelColor(960, 0), QColor(0, 122, 255), 8));
        // Row 8 is the last of the band's nine; row 9, right at the boundary, is left unchecked.
        QVERIFY(near(card.pixelColor(960, 8), QColor(0, 122, 255), 8));
        QVERIFY(near(card.pixelColor(960, 10), navy, 4));
        QVERIFY(near(card.pixelColor(30, 540), navy, 4));
        QVERIFY(near(card.pixelColor(1890, 1070), navy, 4));
        // The talent line hangs from the top of its rectangle: 204 to 304 units from the top, 306 to 456 px.
        const QList<int> talent = inkedRows(card, 300, 460, 60, 1860);
        // first() and last() need a non-empty list, so this check has to come before them. The
        // search starts at row 300, above the rectangle, so that text drawn too high is found and
        // fails the bound of 306.
        QVERIFY(!talent.isEmpty());
        QVERIFY2(talent.first() >= 306 && talent.first() < 330, qPrintable(QString::number(talent.first())));
        QVERIFY2(talent.last() < 400, qPrintable(QString::number(talent.last())));
        // Nothing is drawn below the credit line (696 units).
        QVERIFY(inkedRows(card, 1045, 1080).isEmpty());
    }

    void cardSizeFollowsTheNarrowerScale() {
        // At 1280 × 1080 the width decides: s = 1 and the layout keeps the top 720 rows.
        const QImage card = RecordingSlates::card(slatedTake(png({40, 40}, Qt::red)), false,
                                                  QSizeF(1280.9, 1080), std::nullopt);
        // The fractional width is cut off, not rounded: 1280.9 gives 1280.
        QCOMPARE(card.size(), QSize(1280, 1080));
        QVERIFY(near(card.pixelColor(640, 5), QColor(0, 122, 255), 8));
        QVERIFY(near(card.pixelColor(640, 7), navy, 4));
        // Logo box 156 × 88 at 40 from the right and top edges.
        QVERIFY(near(card.pixelColor(1280 - 196 + 2, 42), Qt::white, 4));
        QVERIFY(near(card.pixelColor(1280 - 40 - 2, 40 + 88 - 2), Qt::white, 4));
        // The box starts at x = 1280 - 40 - 156 = 1084, so this pixel at 1082 lies just outside
        // it.
        QVERIFY(near(card.pixelColor(1280 - 196 - 2, 42), navy, 4));
        // The height alone would allow a scale of 1.5, but the width allows 1; the 360 rows left
        // over stay plain background.
        QVERIFY(inkedRows(card, 720, 1080).isEmpty());
    }

    void cardLogoBox_data() {
        QTest::addColumn<std::optional<QByteArray>>("organizationLogo");
        QTest::addColumn<std::optional<QByteArray>>("callerLogo");
        // The colours expected near the box's corners and at its middle. An organisation logo
        // takes precedence over the caller's and brings a white box, while the caller's logo sits
        // straight on the background.
        QTest::addColumn<QColor>("boxEdge");
        QTest::addColumn<QColor>("boxCentre");
        const QByteArray red = png({100, 50}, Qt::red);
        const QByteArray blue = png({100, 50}, Qt::blue);
        QTest::newRow("organisation logo in a white box")
            << std::optional(red) << std::optional(blue) << QColor(Qt::white) << QColor(Qt::red);
        QTest::newRow("caller logo on navy")
            << std::optional<QByteArray>() << std::optional(blue) << navy << QColor(Qt::blue);
        QTest::newRow("no logo at all")
            << std::optional<QByteArray>() << std::optional<QByteArray>() << navy << navy;
        // Bytes that cannot be decoded still count as an organisation logo: the box stays white
        // and empty, and the caller's blue logo does not step in.
        QTest::newRow("undecodable organisation logo")
            << std::optional(QByteArray("not an image")) << std::optional(blue) << QColor(Qt::white)
            << QColor(Qt::white);
    }

    void cardLogoBox() {
        QFETCH(std::optional<QByteArray>, organizationLogo);
        QFETCH(std::optional<QByteArray>, callerLogo);
        QFETCH(QColor, boxEdge);
        QFETCH(QColor, boxCentre);
        const QImage card =
            RecordingSlates::card(slatedTake(organizationLogo), false, QSizeF(1920, 1080), callerLogo);
        // At s = 1.5 the box is 234 × 132 px with its top-right corner 60 px from the right and top edges.
        const QRect box(1920 - 60 - 234, 60, 234, 132);
        // QRect's right() and bottom() are the last pixels inside, here 1859 and 191. Sampling
        // three pixels inwards keeps clear of smoothed edges.
        QVERIFY(near(card.pixelColor(box.left() + 3, box.top() + 3), boxEdge, 6));
        QVERIFY(near(card.pixelColor(box.right() - 3, box.bottom() - 3), boxEdge, 6));
        QVERIFY(near(card.pixelColor(box.center()), boxCentre, 6));
        QVERIFY(near(card.pixelColor(box.left() - 3, box.top() + 3), navy, 4));
        // A 2:1 logo in the 218 × 116 inset box is fitted to its width: the rows just inside the inset stay
        // clear above and below the picture.
        if (boxCentre != navy && boxCentre != boxEdge) {
            const int logoHeight = 218 / 2;
            // The centre is at y = 125 and half of 109 is 54, so top is 71. Row 74 must show the
            // logo and row 68 the box; a logo stretched to the full height of the inset would
            // begin near row 68 and fail.
            const int top = box.center().y() - logoHeight / 2;
            QVERIFY(near(card.pixelColor(box.center().x(), top + 3), boxCentre, 6));
            QVERIFY(near(card.pixelColor(box.center().x(), top - 3), boxEdge, 6));
        }
    }

    void openingAndClosingDifferOnlyInTheHeading() {
        // One take serves both cards, which leaves the closing flag as the sole difference between
        // them.
        const Take take = slatedTake();
        const QImage opening = RecordingSlates::card(take, false, QSizeF(1920, 1080), std::nullopt);
        const QImage closing = RecordingSlates::card(take, true, QSizeF(1920, 1080), std::nullopt);
        // Line 1 occupies 142 to 176 units from the top: rows 213 to 264.
        int differing = 0;
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x)
                if (opening.pixel(x, y) != closing.pixel(x, y)) {
                    QVERIFY2(y >= 213 && y < 264, qPrintable(QStringLiteral("row %1 x %2 %3 %4")
                                                                 .arg(y)
                                                                 .arg(x)
                                                                 .arg(opening.pixel(x, y), 0, 16)
                                                                 .arg(closing.pixel(x, y), 0, 16)));
                    ++differing;
                }
        // Without this, a card that ignored the closing flag would pass the loop.
        QVERIFY(differing > 0);
    }

    void overlongLinesStayInsideTheirRectangle() {
        Take take = slatedTake();
        take.talentName = QString(600, QLatin1Char('W'));
        const QImage card = RecordingSlates::card(take, false, QSizeF(1920, 1080), std::nullopt);
        // The talent line's rectangle spans 60 to 1860 px; the cut line ends in an ellipsis inside it.
        QVERIFY(inkedRows(card, 306, 456, 0, 60).isEmpty());
        QVERIFY(inkedRows(card, 306, 456, 1860, 1920).isEmpty());
        // Clear margins alone would also pass if the line were not drawn, so ink is required at
        // its left end.
        QVERIFY(!inkedRows(card, 306, 456, 60, 200).isEmpty());
    }

    void cardWithoutSlateFails() {
        Take take = slatedTake();
        // The rest of the take stays filled in, so the missing slate is what causes the refusal.
        take.slate.reset();
        try {
            RecordingSlates::card(take, false, QSizeF(1920, 1080), std::nullopt);
            QFAIL("a take without a slate was drawn");
        } catch (const DudidirError &error) {
            QCOMPARE(error.errorDescription(), QStringLiteral("The recording slate could not be prepared."));
        }
    }

    void clipHoldsSixtyFramesEndingAtTwoSeconds() {
        const QString clip = path(QStringLiteral("clip.mp4"));
        const QImage card = RecordingSlates::card(slatedTake(), false, QSizeF(1920, 1080), std::nullopt);
        SlateClip::encode(card, clip, CancellationToken());
        const MediaInfo info = MediaProbe::inspect(clip);
        QCOMPARE(info.videos.size(), 1);
        QCOMPARE(info.audios.size(), 0);
        // Sixty frames at 30 a second: the last begins at 59 / 30, about 1.967 s, and has to last
        // its full 1/30 s for the clip to end at 2.0.
        QCOMPARE(info.duration, 2.0);
        const QList<double> times = frameTimes(clip);
        // A failed QCOMPARE returns from the test, so times[n] below stays in range.
        QCOMPARE(times.size(), 60);
        for (int n = 0; n < 60; ++n)
            QVERIFY(std::abs(times[n] - n / 30.0) < 0.001);
    }

    void landscapeRecordingIsFramedBySlates() {
        const QString output = path(QStringLiteral("framed/landscape.mp4"));
        // path() just builds a name, so the folder is made here. Being separate, it limits the
        // later search for leftover slate folders to this render.
        QDir().mkpath(QFileInfo(output).path());
        {
            // The finished movie is whole and synchronised before it takes its name, and the name is made
            // durable after.
            const DurableSteps steps;
            // steps exists before the render starts and is asked once it has ended. The text from
            // replaced() must be empty; otherwise it serves as the failure message.
            runTask(RecordingSlates::render(m_landscape, slatedTake(), output, std::nullopt));
            QVERIFY2(steps.replaced(output).isEmpty(), qPrintable(steps.replaced(output)));
        }

        const MediaInfo info = MediaProbe::inspect(output);
        // 2 s of slate + 10 s of recording + 2 s of slate.
        QVERIFY2(std::abs(info.duration - 14) < 0.1, qPrintable(QString::number(info.duration)));
        QCOMPARE(info.videos.size(), 1);
        QCOMPARE(info.videos[0].width, 1920);
        QCOMPARE(info.videos[0].height, 1080);
        QCOMPARE(info.videos[0].frameRate, 30.0);
        QCOMPARE(info.audios.size(), 1);

        // Second 1 lies in the opening slate (0 to 2), second 7 in the recording (2 to 12) and
        // second 13 in the closing slate (12 to 14), all away from the joins.
        const QImage opening = VideoFrames::frameAt(output, 1);
        QVERIFY(near(colourAround(opening, 960, 3, 1), QColor(0, 122, 255), 16));
        QVERIFY(near(colourAround(opening, 30, 540), navy, 10));
        // The 1280 × 720 recording is scaled by 1.5 and fills the frame to its corners.
        const QImage recording = VideoFrames::frameAt(output, 7);
        for (const QPoint corner : {QPoint(4, 4), QPoint(1915, 4), QPoint(4, 1075), QPoint(1915, 1075)})
            QVERIFY(near(colourAround(recording, corner.x(), corner.y()), QColor(0, 200, 0), 24));
        const QImage closing = VideoFrames::frameAt(output, 13);
        QVERIFY(near(colourAround(closing, 30, 540), navy, 10));

        // Sound has to move with the picture: a start at 2 s means that the opening slate is
        // silent and that the track was shifted by its length.
        const double sound = firstSoundAt(output, 0);
        QVERIFY2(std::abs(sound - 2) < 0.1, qPrintable(QString::number(sound)));
        QVERIFY(slateFolders(QFileInfo(output).path()).isEmpty());
        // A recording of a person: readable by its owner only.
        QCOMPARE(QFile::permissions(output) &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
    }

    void finishedMovieNeverReplacesAFileItDidNotWrite() {
        QTemporaryDir out;
        const QString output = out.filePath(QStringLiteral("finished.mp4"));
        QVERIFY(writeFile(output, "the user's own file"));
        try {
            runTask(RecordingSlates::render(m_silent, slatedTake(), output, std::nullopt));
            QFAIL("render replaced an existing file");
        } catch (const FileError &error) {
            // An occupied name has its own error type and code, which sets it apart from a media
            // failure.
            QCOMPARE(error.code(), EEXIST);
        }
        QVERIFY(slateFolders(out.path()).isEmpty());
        // The contents are read back because the error alone would not prove that the file was
        // left untouched.
        QFile existing(output);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("the user's own file"));
    }

    void portraitRecordingStandsUprightBetweenBars() {
        const QString output = path(QStringLiteral("portrait-framed.mp4"));
        runTask(RecordingSlates::render(m_portrait, slatedTake(), output, std::nullopt));
        // Second 3 falls in the middle of the two-second recording, which runs from 2 to 4.
        const QImage frame = VideoFrames::frameAt(output, 3);
        QCOMPARE(frame.size(), QSize(1920, 1080));
        // 720 × 1280 upright, scaled to 1080 high: about 608 px wide, centred (x 656 to 1264), black bars
        // beside.
        QVERIFY(near(colourAround(frame, 300, 540), Qt::black, 12));
        // This point and the one at 700 lie on either side of the picture's left edge at about
        // 656, so a clearly wrong width or position fails one of them.
        QVERIFY(near(colourAround(frame, 640, 540), Qt::black, 12));
        QVERIFY(near(colourAround(frame, 1600, 540), Qt::black, 12));
        QVERIFY(!near(colourAround(frame, 700, 100), Qt::black, 12));
        QVERIFY(!near(colourAround(frame, 1220, 540), Qt::black, 12));
        // Turned clockwise, the test card's leftmost (white) bar is on top and its rightmost (blue) bar
        // at the bottom; the picture fills the full height.
        QVERIFY(near(colourAround(frame, 1230, 8), Qt::white, 30));
        // A clockwise turn moves the source's top edge to the right, so column 1230 reads a line
        // near that top: (1264 - 1230) / 0.84 is about row 40. A turn the other way would send the
        // white bar to the bottom and fail.
        QVERIFY(near(colourAround(frame, 1230, 1070), Qt::blue, 30));
    }

    void soundTracksFollowTheSource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("tracks");
        QTest::addColumn<double>("duration");
        // The duration is the source's length plus 4 s of slates: 2 + 4 = 6 here, 1 + 4 = 5 for
        // the silent file. A silent source gains no sound track.
        QTest::newRow("two tracks") << QStringLiteral("two-tracks.mp4") << 2 << 6.0;
        QTest::newRow("silent") << QStringLiteral("silent.mp4") << 0 << 5.0;
        // The file lasts as long as its sound: the picture's end leaves black until the closing slate.
        QTest::newRow("sound longer than picture") << QStringLiteral("long-sound.mp4") << 1 << 8.0;
    }

    void soundTracksFollowTheSource() {
        QFETCH(QString, source);
        QFETCH(int, tracks);
        QFETCH(double, duration);
        // The prefix keeps the output apart from its source, since both lie in m_dir.
        const QString output = path(QStringLiteral("sound-") + source);
        runTask(RecordingSlates::render(path(source), slatedTake(), output, std::nullopt));
        const MediaInfo info = MediaProbe::inspect(output);
        QCOMPARE(info.audios.size(), tracks);
        QVERIFY2(std::abs(info.duration - duration) < 0.15, qPrintable(QString::number(info.duration)));
        // Two source tracks must stay two tracks, each starting after the opening slate. For the
        // silent source the loop does not run.
        for (int track = 0; track < tracks; ++track) {
            const double sound = firstSoundAt(output, track);
            QVERIFY2(std::abs(sound - 2) < 0.1, qPrintable(QString::number(sound)));
        }
    }

    void unplayableSourcesLeaveNothing_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("withSlate");
        QTest::addColumn<QString>("message");
        const QString noVideo = QStringLiteral("The original recording has no playable video.");
        // A file of zero bytes gets this plain sentence, whereas a file with unusable content ends
        // in a MediaError, as a later test shows.
        QTest::newRow("zero length") << QStringLiteral("empty.mp4") << true << noVideo;
        QTest::newRow("sound only") << QStringLiteral("sound-only.mp4") << true << noVideo;
        QTest::newRow("no slate") << QStringLiteral("silent.mp4") << false
                                  << QStringLiteral("The recording slate could not be prepared.");
        // Two faults at once fix the order of the checks: missing video is reported before a
        // missing slate.
        QTest::newRow("no slate and no video") << QStringLiteral("sound-only.mp4") << false << noVideo;
    }

    void unplayableSourcesLeaveNothing() {
        QFETCH(QString, source);
        QFETCH(bool, withSlate);
        QFETCH(QString, message);
        Take take = slatedTake();
        if (!withSlate)
            take.slate.reset();
        QTemporaryDir out;
        const QString output = out.filePath(QStringLiteral("finished.mp4"));
        try {
            runTask(RecordingSlates::render(path(source), take, output, std::nullopt));
            QFAIL("render succeeded");
        } catch (const DudidirError &error) {
            QCOMPARE(error.errorDescription(), message);
        }
        // The folder was created for this row alone, so whatever is found in it, hidden entries
        // included, was left by the render.
        QVERIFY(QDir(out.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QVERIFY(QFileInfo::exists(path(source)));
    }

    void fileThatIsNotMediaFailsWithTheMediaError() {
        QTemporaryDir out;
        const QString source = out.filePath(QStringLiteral("notes.mp4"));
        QVERIFY(writeFile(source, "these are not moving pictures"));
        QVERIFY_THROWS_EXCEPTION(
            MediaError, runTask(RecordingSlates::render(source, slatedTake(), out.filePath("out.mp4"), {})));
        // Source and output share this folder, so the listing must hold exactly the source: no
        // output and no working folder.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("notes.mp4")});
    }

    void cancelledRenderLeavesAnExistingOutputAlone() {
        QTemporaryDir out;
        const QString output = out.filePath(QStringLiteral("finished.mp4"));
        QVERIFY(writeFile(output, "the user's own file"));

        // Cancel once the composition has started writing (its file appears in the slate folder).
        CancellationToken cancel;
        // The timer can fire only while runTask keeps the event loop turning. It is declared after
        // out and cancel, so it is destroyed before the objects its lambda refers to.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // This depends on the composition being written as finished.mp4 inside the slate
            // folder. Under another name cancel() would not be called, and the render would run on
            // to the occupied output.
            for (const QString &folder : slateFolders(out.path()))
                if (QFileInfo::exists(out.filePath(folder + QStringLiteral("/finished.mp4"))))
                    cancel.cancel();
        });
        watch.start(10);
        try {
            // The existing output does not stop the render from starting, so the cancellation has
            // to be reported here and not EEXIST.
            runTask(RecordingSlates::render(m_landscape, slatedTake(), output, std::nullopt, cancel));
            QFAIL("render was not cancelled");
        } catch (const MediaError &error) {
            // isCancelled() tells a cancellation from a real media failure, which arrives as the
            // same type.
            QVERIFY(error.isCancelled());
        }
        QVERIFY(slateFolders(out.path()).isEmpty());
        QFile existing(output);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("the user's own file"));
    }
};

// Drawing text needs a QGuiApplication for its fonts, so the guiless main of the sign-in tests
// would not do here.
QTEST_MAIN(SlatesTest)
#include "tst_slates.moc"
