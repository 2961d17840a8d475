/*
 * Tests PortraitImage::normalized, which turns image bytes into a small upright JPEG or returns
 * nullopt. Most inputs are built in memory: Qt writes the PNG, JPEG, TIFF and WebP data, while
 * gif() assembles its bytes by hand to control screen and frame sizes separately. Accepted output
 * is decoded again by decodedJpeg and checked for size, and for colour where orientation matters.
 * The rows cover limits on bytes, sides and pixels, and data that is not a usable image.
 */
#include "PortraitImage.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTest>

namespace {

// Aborts the whole run if the format cannot be written, so the TIFF and WebP rows need Qt's
// plugins for those formats.
QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        qFatal("cannot encode test image: %s", qPrintable(writer.errorString()));
    return bytes;
}

// A plain grey image keeps the large fixtures cheap to encode and decode.
QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(128);
    return encoded(image, "png");
}

// A GIF of plain frames painted onto a logical screen of `screen`. Codes are written 8 bits wide, each a
// literal, with a clear code often enough that the decoder's table never widens them.
QByteArray gif(QSize screen, const QList<QRect> &frames) {
    // GIF stores numbers low byte first: 400 is 0x0190 and becomes 90 01.
    const auto put16 = [](QByteArray &bytes, int value) {
        bytes.append(char(value & 0xff));
        bytes.append(char(value >> 8));
    };
    QByteArray bytes("GIF89a");
    put16(bytes, screen.width());
    put16(bytes, screen.height());
    // The length is passed explicitly because the zero bytes would otherwise end the string.
    bytes.append("\x86\0\0", 3); // a global table of 128 colours
    for (int i = 0; i < 128; ++i)
        bytes.append(QByteArray(3, char(i * 2)));
    for (const QRect &frame : frames) {
        bytes.append(',');
        put16(bytes, frame.x());
        put16(bytes, frame.y());
        put16(bytes, frame.width());
        put16(bytes, frame.height());
        bytes.append('\0');
        bytes.append('\x07'); // 7-bit pixels: clear code 128, end code 129
        QByteArray codes;
        // Each code is exactly one byte, so no bit packing is needed. The table starts at 130 and
        // codes would widen once it reached 256, after 126 new entries; clearing every 100 pixels
        // stays below that. The 64-bit product avoids overflow for large frames.
        for (qint64 pixel = 0; pixel < qint64(frame.width()) * frame.height(); ++pixel) {
            if (pixel % 100 == 0)
                codes.append('\x80');
            codes.append(char(pixel % 2));
        }
        codes.append('\x81');
        // Image data goes out in blocks of at most 255 bytes, each after its length, and a zero
        // length ends the frame. A 30x30 frame has 900 pixels, 9 clear codes and an end code: 910
        // bytes, or three full blocks and one of 145.
        for (qsizetype at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            bytes.append(char(block.size()));
            bytes.append(block);
        }
        bytes.append('\0');
    }
    bytes.append(';');
    return bytes;
}

// Auto-transform is off so that the stored pixels are judged: output that relied on an orientation
// tag would show up sideways. Anything but a JPEG gives a null image, whose size matches no
// expected one.
QImage decodedJpeg(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (reader.format() != "jpeg")
        return {};
    return reader.read();
}

// Tags a JPEG written by Qt with EXIF orientation 6 ("rotate 90 degrees clockwise to show").
QByteArray rotatedJpeg(const QImage &stored) {
    QByteArray jpeg = encoded(stored, "jpeg");
    static const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0,    0,    'M', 'M',
                                         0,    0x2A, 0,    0,    0,   8,   0,   1,   0x01, 0x12, 0,   3,
                                         0,    0,    0,    1,    0,   6,   0,   0,   0,    0,    0,   0};
    // Offset 2 is just after the JPEG's start-of-image marker, where metadata segments may begin.
    jpeg.insert(2, reinterpret_cast<const char *>(exif), sizeof exif);
    return jpeg;
}

// Allows under 40 levels of difference per channel, since JPEG compression shifts colours
// slightly.
bool near(QColor actual, QColor expected) {
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40 &&
           std::abs(actual.blue() - expected.blue()) < 40;
}

} // namespace

class Portrait : public QObject {
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void byteLimit();
    void uprightFromExif();
    void refusesNonImages_data();
    void refusesNonImages();
};

// Accepted images fit into 320x320 with their proportions kept. 12000x2000 scales by 320/12000 to
// a height of 53.3, hence 53. One more row of pixels makes 24,012,000 and is refused; a side of
// 12001 is refused however few pixels there are.
void Portrait::sizes_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QSize>("expected"); // invalid: refused

    QTest::newRow("12000x2000 (24,000,000 pixels)") << png(12000, 2000) << QSize(320, 53);
    QTest::newRow("12000x2001") << png(12000, 2001) << QSize();
    QTest::newRow("12001x1") << png(12001, 1) << QSize();
    QTest::newRow("1x12001") << png(1, 12001) << QSize();
    QTest::newRow("landscape 4000x3000") << png(4000, 3000) << QSize(320, 240);
    QTest::newRow("portrait 3000x4000") << png(3000, 4000) << QSize(240, 320);
    QTest::newRow("JPEG 640x480") << encoded(QImage(640, 480, QImage::Format_RGB32), "jpeg")
                                  << QSize(320, 240);
    QTest::newRow("small is not enlarged") << png(200, 100) << QSize(200, 100);
    QTest::newRow("1x1") << png(1, 1) << QSize(1, 1);
    QImage transparent(400, 400, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    QTest::newRow("alpha channel") << encoded(transparent, "png") << QSize(320, 320);
    QTest::newRow("TIFF 640x480") << encoded(QImage(640, 480, QImage::Format_RGB32), "tiff")
                                  << QSize(320, 240);
    QTest::newRow("WebP 640x480") << encoded(QImage(640, 480, QImage::Format_RGB32), "webp")
                                  << QSize(320, 240);

    // The limits hold for the whole screen a GIF paints on, not only its first frame.
    QTest::newRow("GIF, two frames 400x200")
        << gif({400, 200}, {{0, 0, 400, 200}, {0, 0, 400, 200}}) << QSize(320, 160);
    QTest::newRow("GIF, 100x100 frame on a 600x300 screen")
        << gif({600, 300}, {{0, 0, 100, 100}}) << QSize(320, 160);
    // Only 1,800,000 pixels, so it is the height of 60000 that breaks a limit. The 12000x2600
    // screens below keep to the allowed width but come to 31,200,000 pixels.
    QTest::newRow("GIF, 30x30 frame on a 30x60000 screen") << gif({30, 60000}, {{0, 0, 30, 30}}) << QSize();
    QTest::newRow("GIF, 1x1 frame on a 12000x2600 screen") << gif({12000, 2600}, {{0, 0, 1, 1}}) << QSize();
    QTest::newRow("GIF, 1x1 frame in the far corner of a 12000x2600 screen")
        << gif({12000, 2600}, {{11999, 2599, 1, 1}}) << QSize();
}

// An invalid expected size means refusal, so both must agree before the output is read. Accepted
// output must also stay within 262144 bytes.
void Portrait::sizes() {
    QFETCH(QByteArray, input);
    QFETCH(QSize, expected);

    const std::optional<QByteArray> output = PortraitImage::normalized(input);
    QCOMPARE(output.has_value(), expected.isValid());
    if (!output)
        return;
    QVERIFY(output->size() <= 262144);
    const QImage image = decodedJpeg(*output);
    QCOMPARE(image.size(), expected);
}

void Portrait::byteLimit() {
    // Trailing bytes after the image's end do not disturb decoding, so the size alone decides.
    const QByteArray image = encoded(QImage(64, 48, QImage::Format_RGB32), "png");
    QByteArray padded = image;
    // Fills the input to exactly 4194304 bytes, which must still be accepted; the single byte
    // appended later must tip it into refusal.
    padded.append(QByteArray(4194304 - image.size(), '\0'));
    const std::optional<QByteArray> atLimit = PortraitImage::normalized(padded);
    QVERIFY(atLimit);
    QCOMPARE(decodedJpeg(*atLimit).size(), QSize(64, 48));

    padded.append('\0');
    QCOMPARE(PortraitImage::normalized(padded), std::nullopt);
}

// Turning clockwise moves the stored left edge to the top, so red must end above blue and 32x16
// becomes 16x32. VORIDEZ_TEST_DATA must name the folder with the sample file, or the open check
// fails.
void Portrait::uprightFromExif() {
    // Stored 32x16 with the left half red and the right half blue, tagged "rotate 90 degrees clockwise".
    QFile file(qEnvironmentVariable("VORIDEZ_TEST_DATA") + QStringLiteral("/portrait-orientation-6.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<QByteArray> output = PortraitImage::normalized(file.readAll());
    QVERIFY(output);
    const QImage image = decodedJpeg(*output);
    QCOMPARE(image.size(), QSize(16, 32));
    QVERIFY(near(image.pixelColor(8, 4), Qt::red));
    QVERIFY(near(image.pixelColor(8, 28), Qt::blue));

    // A large camera photo is scaled down and turned upright in the same pass.
    QImage stored(1600, 1200, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    // The painter is a temporary that finishes at the end of this statement, before the image is
    // encoded.
    QPainter(&stored).fillRect(0, 0, 800, 1200, Qt::red);
    const std::optional<QByteArray> photo = PortraitImage::normalized(rotatedJpeg(stored));
    QVERIFY(photo);
    const QImage upright = decodedJpeg(*photo);
    // Upright the photo is 1200x1600, which fits as 240x320. The samples at y 40 and 280 lie well
    // away from the colour edge at 160.
    QCOMPARE(upright.size(), QSize(240, 320));
    QVERIFY(near(upright.pixelColor(120, 40), Qt::red));
    QVERIFY(near(upright.pixelColor(120, 280), Qt::blue));
}

void Portrait::refusesNonImages_data() {
    QTest::addColumn<QByteArray>("input");

    const QByteArray jpeg = encoded(QImage(64, 48, QImage::Format_RGB32), "jpeg");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("This is not an image, only some text about one.");
    QTest::newRow("PDF header") << QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n");
    QTest::newRow("PNG signature only") << QByteArray("\x89PNG\r\n\x1A\n", 8);
    QTest::newRow("JPEG cut before its frame header") << jpeg.left(20);
    QTest::newRow("PNG with a damaged header") << [] {
        QByteArray bytes = png(4, 4);
        // Bytes 16 to 19 of a PNG hold the width, after the 8-byte signature and the header
        // chunk's length and type. Zeroing them leaves a valid signature with an impossible size.
        bytes.replace(16, 4, QByteArray("\0\0\0\0", 4));
        return bytes;
    }();
}

// Refusal is an ordinary empty result, even for empty input.
void Portrait::refusesNonImages() {
    QFETCH(QByteArray, input);
    QCOMPARE(PortraitImage::normalized(input), std::nullopt);
}

// Images are decoded and painted in memory only, so the tests run without a display.
QTEST_GUILESS_MAIN(Portrait)
#include "tst_portrait.moc"
