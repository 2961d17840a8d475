/*
 * Checks the still picture that saveVideoThumbnail stores for a take, using movies that the
 * fixtures write once into a temporary folder. Each test gets a new take id, runs the thumbnail
 * task to its end and reads the stored JPEG back out of the vault. No Vault object is kept between
 * the steps: each one opens the same folder again with the same owner and key. The failure tests
 * check the error and also that no still was left behind.
 */
#include "DudidirError.h"
#include "MediaError.h"
#include "MediaFixtures.h"
#include "TestSupport.h"
#include "Text.h"
#include "Thumbnail.h"
#include "Vault.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace MediaFixtures;

class ThumbnailTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Owner, folder and key have to stay the same from call to call, or a later Vault could not
    // read what an earlier one sealed.
    Vault vault() const {
        return Vault(QStringLiteral("owner-1"), path(QStringLiteral("vault")), QByteArray(32, 'k'));
    }

    // A take whose movie has been sealed, so that its folder exists.
    QString sealedTake(const QString &movie) const {
        const QString id = Text::newUuid();
        vault().encryptMedia(movie, id);
        return id;
    }

    // The image is null when no still is stored and also when the stored bytes do not decode as
    // JPEG, so a test checks for that before it trusts the size.
    QImage still(const QString &id) const {
        const std::optional<QByteArray> jpeg = vault().thumbnail(id);
        return jpeg ? QImage::fromData(*jpeg, "JPEG") : QImage();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        write(path(QStringLiteral("full-hd.mp4")), {.seconds = 0.5, .width = 1920, .height = 1080});
        write(path(QStringLiteral("small.mp4")), {.seconds = 0.5, .width = 320, .height = 240});
        write(path(QStringLiteral("portrait.mp4")), {.seconds = 0.5});
        // The turn is applied to the finished file, so the movie has to be written first.
        rotateFirstTrack(path(QStringLiteral("portrait.mp4")));
        write(path(QStringLiteral("wide-pixels.mp4")),
              {.seconds = 0.5, .width = 360, .height = 240, .pixelAspect = QStringLiteral("4/3")});
    }

    void stillFitsWithoutEnlarging_data() {
        QTest::addColumn<QString>("movie");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920 × 1080 is scaled down") << QStringLiteral("full-hd.mp4") << QSize(480, 270);
        QTest::newRow("320 × 240 keeps its size") << QStringLiteral("small.mp4") << QSize(320, 240);
        // An upright 9:16 picture that is 270 high is 270 × 9 / 16 = 151.875 wide, which rounds to
        // 152.
        QTest::newRow("portrait stands upright") << QStringLiteral("portrait.mp4") << QSize(152, 270);
        // 360 × 240 stored pixels that are each 4:3 wide are seen as 480 × 240.
        QTest::newRow("non-square pixels come out square")
            << QStringLiteral("wide-pixels.mp4") << QSize(480, 240);
    }

    void stillFitsWithoutEnlarging() {
        QFETCH(QString, movie);
        QFETCH(QSize, size);
        const QString id = sealedTake(path(movie));
        runTask(saveVideoThumbnail(path(movie), id, vault()));
        const QImage image = still(id);
        QVERIFY(!image.isNull());
        // The width may be one pixel off because the scaled width need not be a whole number; the
        // height has to match exactly.
        QVERIFY2(std::abs(image.width() - size.width()) <= 1 && image.height() == size.height(),
                 qPrintable(QStringLiteral("%1 × %2").arg(image.width()).arg(image.height())));
        QVERIFY(vault().thumbnail(id)->size() < Vault::thumbnailLimit);
    }

    void portraitStillIsTurnedTheRightWay() {
        const QString movie = path(QStringLiteral("portrait.mp4"));
        const QString id = sealedTake(movie);
        runTask(saveVideoThumbnail(movie, id, vault()));
        // Both samples lie near the right edge, one at the top and one at the bottom, so a still
        // turned the opposite way would show blue on top.
        const QImage image = still(id);
        // The test card's leftmost bar (white) comes out on top, its rightmost (blue) at the bottom.
        QVERIFY(near(colourAround(image, image.width() - 6, 4, 2), Qt::white, 40));
        QVERIFY(near(colourAround(image, image.width() - 6, image.height() - 5, 2), Qt::blue, 60));
    }

    void secondStillReplacesTheFirst() {
        const QString id = sealedTake(path(QStringLiteral("full-hd.mp4")));
        runTask(saveVideoThumbnail(path(QStringLiteral("full-hd.mp4")), id, vault()));
        runTask(saveVideoThumbnail(path(QStringLiteral("small.mp4")), id, vault()));
        // The first still would measure 480 × 270, so this size shows that the second one took its
        // place.
        QCOMPARE(still(id).size(), QSize(320, 240));
    }

    void fileThatIsNotAMovieStoresNothing() {
        const QString notes = path(QStringLiteral("notes.mov"));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("these are not moving pictures");
        file.close();
        // Sealing the text file creates the take's folder, so the error below comes from reading
        // the picture and not from a missing folder.
        const QString id = sealedTake(notes);
        QVERIFY_THROWS_EXCEPTION(MediaError, runTask(saveVideoThumbnail(notes, id, vault())));
        QVERIFY(!vault().thumbnail(id));
        QVERIFY(QFile::exists(notes));
    }

    void soundOnlyFileFailsWithoutWaiting() {
        const QString sound = path(QStringLiteral("sound-only.mp4"));
        write(sound, {.seconds = 0, .audioTracks = 1, .audioSeconds = 1});
        const QString id = sealedTake(sound);
        QElapsedTimer timer;
        timer.start();
        QVERIFY_THROWS_EXCEPTION(MediaError, runTask(saveVideoThumbnail(sound, id, vault())));
        // The decoder's start-up allows 30 seconds; a file known to hold no picture must not wait for them.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!vault().thumbnail(id));
    }

    void takeWhoseMediaWasNeverSealedFails() {
        // Nothing is sealed under this id, so the movie is readable but its still has no folder to
        // go to.
        const QString id = Text::newUuid();
        try {
            runTask(saveVideoThumbnail(path(QStringLiteral("small.mp4")), id, vault()));
            QFAIL("a still was stored without the take's folder");
        } catch (const DudidirError &error) {
            QCOMPARE(error.errorDescription(),
                     QStringLiteral("There is not enough space to save this work."));
        }
        QVERIFY(!vault().thumbnail(id));
    }
};

QTEST_MAIN(ThumbnailTest)
#include "tst_thumbnail.moc"
