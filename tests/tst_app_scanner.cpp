/*
 * Takes QR check-in codes through each stage of their use: text becomes a symbol and is read back,
 * typed input is stripped and resolved against a session day, timed frames are examined, and a
 * scanner is started and stopped. The scanner tests mostly replace the device with a
 * PictureCamera, which the test and the scanner share, so that changing its fields steers the next
 * start. They attach their signal spies first, then run start with a receiver from ReceivedCodes,
 * and wait for signals or codes with one common timeout.
 */
#include "CheckInCode.h"
#include "DudidirError.h"
#include "PictureCamera.h"
#include "ShownCode.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"
#include "platform/CheckInScanner.h"
#include "platform/DeviceScannerCamera.h"
#include "platform/DudidirQRImage.h"
#include "platform/KeyboardScanner.h"
#include "platform/QRFrames.h"
#include "platform/QRImageProvider.h"
#include "platform/VideoFrameItem.h"

#include <QDir>
#include <QGuiApplication>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <memory>

namespace {

// Generous: a loaded CI machine may take seconds to start a pipeline.
constexpr int patience = 20000;

// The last part is the audition id that a resolved code yields: this one gives "a-scheduled",
// while the audition of otherCode has already moved on and gives an error.
const QString deskCode = QStringLiteral("orv-casting:checkin:p-1:a-scheduled");
const QString otherCode = QStringLiteral("orv-casting:checkin:p-1:a-waiting");
const QString phoneLink =
    QStringLiteral("https://app.example.invalid/portal/audition-checkin/0123456789abcdef01234567");

// What the frame examination gets for a named picture: "" is a page without a code, "(none)" a frame that
// carries no picture at all.
QImage framePicture(const QString &name) {
    // A null image stands apart from a blank page: the examination passes over the first without
    // using up its interval, while the second counts as examined.
    if (name == QStringLiteral("(none)"))
        return {};
    if (name.isEmpty()) {
        QImage blank(320, 240, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so without the fill the page could hold anything.
        blank.fill(Qt::white);
        return blank;
    }
    return shownCode(name);
}

// Decodes with ZXing directly rather than through QRFrames, so that a test also gets the error
// correction level, the raw bytes and the character set marker.
ZXing::Result readQR(const QImage &image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only borrows the pixels, so grey must live until ReadBarcode returns. The row
    // length is passed because QImage pads rows to a multiple of 4 bytes: 421 grey pixels take 424
    // bytes, and without it each row would be read slightly shifted.
    return ZXing::ReadBarcode(ZXing::ImageView(grey.constBits(), grey.width(), grey.height(),
                                               ZXing::ImageFormat::Lum, int(grey.bytesPerLine())),
                              ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
}

// Copies the bytes, so the array stays valid after the result is gone.
QByteArray bytesOf(const ZXing::Result &result) {
    const ZXing::ByteArray &bytes = result.bytes();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Records the codes a scanner delivers, in order, on the main thread.
struct ReceivedCodes {
    QStringList codes;
    bool onMainThread = true;

    // The returned function keeps a bare pointer to this object, which must therefore stay in
    // place and alive for as long as codes can arrive.
    CheckInScanner::Found receiver() {
        return [this](const QString &code) {
            // Once false, the flag stays false, so a single delivery on a wrong thread is still
            // visible after later correct ones.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
            codes.append(code);
        };
    }
};

} // namespace

// Qt Test calls the private slots in order of declaration, initTestCase before the others. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row and
// reads its columns with QFETCH by name and type.
class ScannerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void qrImageDecodesBack_data();
    void qrImageDecodesBack();
    void qrImageOfTooLongText();
    void qrImageShownByQml();

    void keyboardCode_data();
    void keyboardCode();
    void typedCodeResolvesAfterStrippingTheEnter_data();
    void typedCodeResolvesAfterStrippingTheEnter();

    void frameExamination_data();
    void frameExamination();

    void paintedPreviewPlacement_data();
    void paintedPreviewPlacement();
    void cameraCodeIsDeliveredOnceWithItsText();
    void previewFollowsTheSinkAViewLends();
    void startFailures_data();
    void startFailures();
    void stopWhileAskingForAccess_data();
    void stopWhileAskingForAccess();
    void stopWhileConfiguringUndoesTheStart();
    void runningCameraFailure();
    void machineWithoutCamera();
};

// The graphics API has to be chosen before the first QQuickWindow is created, hence here and not
// in the tests that open windows.
void ScannerTest::initTestCase() {
    // Offscreen windows are drawn by the software renderer, so that they can be grabbed without a GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void ScannerTest::qrImageDecodesBack_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("desk code") << deskCode;
    QTest::newRow("personal link") << phoneLink;
    // The last character lies outside the basic plane: two UTF-16 units in the QString, four bytes
    // in UTF-8. The row fails if a surrogate pair is encoded as two separate characters.
    QTest::newRow("beyond ASCII") << QStringLiteral("Zoë · 日本 — 🎭");
    QTest::newRow("512 characters") << QString(512, u'x');
}

// Checks the geometry first, then decodes the image with ZXing for the details of the symbol, and
// last with QRFrames::detect, the reader that the frame examination belongs to.
void ScannerTest::qrImageDecodesBack() {
    QFETCH(QString, text);
    const QImage image = DudidirQRImage::make(text);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), image.height());
    // A remainder would mean that some modules are not whole pixels wide.
    QCOMPARE(image.width() % DudidirQRImage::moduleSize, 0);
    // One module of quiet zone, then the top-left finder pattern's dark corner.
    const int module = DudidirQRImage::moduleSize;
    // The three pixels pin down both edges of a module. With modules of 10 pixels, say, (9, 9) is
    // the last light pixel of the quiet zone, and (10, 10) to (19, 19) is the dark corner.
    QCOMPARE(qGray(image.pixel(module - 1, module - 1)), 255);
    QCOMPARE(qGray(image.pixel(module, module)), 0);
    QCOMPARE(qGray(image.pixel(2 * module - 1, 2 * module - 1)), 0);

    const ZXing::Result result = readQR(image);
    QVERIFY(result.isValid());
    QCOMPARE(QString::fromStdString(result.text()), text);
    // The level needs its own check, because the text reads the same at any level.
    QCOMPARE(QString::fromStdString(result.ecLevel()), QStringLiteral("M"));
    // The symbol carries the text's UTF-8 bytes; only text beyond ASCII says so with a character set marker.
    QCOMPARE(bytesOf(result), text.toUtf8());
    // Looking at UTF-16 units is enough: both halves of a surrogate pair are above 0x7f, so such
    // text counts as beyond ASCII.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0x7f; });
    QCOMPARE(result.hasECI(), !ascii);
    QCOMPARE(QRFrames::detect(image), std::optional<QString>(text));
}

// A lowercase x is outside the QR alphanumeric set, so the text needs byte mode. The largest
// symbol takes 2331 bytes there at level M, and make answers 3000 with a null image instead of a
// cut text.
void ScannerTest::qrImageOfTooLongText() {
    // Beyond what the largest QR symbol holds at level M.
    QVERIFY(DudidirQRImage::make(QString(3000, u'x')).isNull());
}

// Follows the code through the whole display path: the QML property, the escaped image address,
// the provider, the scaled Image and the drawn window, whose grabbed picture is decoded again.
void ScannerTest::qrImageShownByQml() {
    QQmlEngine engine;
    // The engine takes ownership of the provider, so it must not be deleted here. The name has to
    // match the "qr" in the address that the QML builds.
    engine.addImageProvider(QRImageProvider::name, new QRImageProvider);
    QQmlComponent component(&engine);
    // The margins leave a square of 360 pixels, and smoothing is off so that scaling keeps the
    // module edges hard. The white window around it widens the quiet zone for the reader.
    component.setData(R"(
        import QtQuick
        Window {
            property string code
            width: 420; height: 420; visible: true; color: "white"
            Image {
                objectName: "qr"
                anchors.fill: parent; anchors.margins: 30
                fillMode: Image.PreserveAspectFit; smooth: false
                source: "image://qr/" + encodeURIComponent(code)
            }
        })",
                      QUrl());
    // Characters that mean something in an address, and an escape that must not be decoded twice.
    const QString code = QStringLiteral("https://example.invalid/a b?x=1&y=%41#part · é");
    // Set before the object is created, so that a warning from loading the QML or from the
    // provider fails the test too. It holds until this test function ends.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".+")));
    // The object has no parent, so this pointer owns it. Being declared after the engine, it is
    // destroyed first, while the engine still exists.
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("code"), code}}));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(window);
    auto *image = root->findChild<QQuickItem *>(QStringLiteral("qr"));
    QVERIFY(image);
    // The grab has to wait for both the loaded image and the exposed window; earlier it could
    // catch an empty picture.
    QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), 1 /* Image.Ready */, patience);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QImage shown = window->grabWindow();
    const ZXing::Result result = readQR(shown);
    QVERIFY(result.isValid());
    // Escaping turns "%41" into "%2541". One decoding gives "%41" back; a second would give "A"
    // and fail here.
    QCOMPARE(QString::fromStdString(result.text()), code);
}

// Taken together, the rows say that the whole run of carriage returns and line feeds at the end
// goes, and nothing else does.
void ScannerTest::keyboardCode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    QTest::newRow("carriage return and line feed") << deskCode + "\r\n" << deskCode;
    QTest::newRow("line feed") << deskCode + "\n" << deskCode;
    QTest::newRow("carriage return") << deskCode + "\r" << deskCode;
    QTest::newRow("several breaks") << deskCode + "\n\r\n" << deskCode;
    QTest::newRow("nothing to strip") << deskCode << deskCode;
    QTest::newRow("spaces stay") << " " + deskCode + " \r\n"
                                 << " " + deskCode + " ";
    QTest::newRow("a break inside stays") << QStringLiteral("a\nb\n") << QStringLiteral("a\nb");
    // QString compares null and empty as equal, so this row and the next do not tell the two
    // apart.
    QTest::newRow("only a break") << QStringLiteral("\r\n") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void ScannerTest::keyboardCode() {
    QFETCH(QString, typed);
    QFETCH(QString, code);
    QCOMPARE(KeyboardScanner::code(typed), code);
}

void ScannerTest::typedCodeResolvesAfterStrippingTheEnter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");
    const QString noMatch = QStringLiteral(
        "This code does not match the saved session. Ask the casting team to check the date and roster.");
    QTest::newRow("desk code and Enter") << deskCode + "\r\n" << QStringLiteral("a-scheduled");
    QTest::newRow("desk code and line feed") << deskCode + "\n" << QStringLiteral("a-scheduled");
    QTest::newRow("checked-in person")
        << otherCode + "\r" << QStringLiteral("This audition has already checked in or moved on.");
    // Only the breaks are stripped. The space that remains makes it a different code, which
    // matches nothing in the session.
    QTest::newRow("trailing space is part of the code") << deskCode + " \r\n" << noMatch;
}

// The outcome column holds either the id of the audition or the error text, so one comparison
// covers both success and failure.
void ScannerTest::typedCodeResolvesAfterStrippingTheEnter() {
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    const Workspace workspace = WorkspaceFixture::workspace();
    // The day is a reference into the workspace, which therefore has to be kept in a variable for
    // the whole test.
    const SessionDay &day = workspace.days.first();
    QString result;
    try {
        result = CheckInCode::resolve(KeyboardScanner::code(typed), day).id;
    } catch (const DudidirError &error) {
        result = error.errorDescription();
    }
    QCOMPARE(result, outcome);
}

void ScannerTest::frameExamination_data() {
    // Frames as (arrival time, picture): a code's text, "" for a page without a code, "(none)" for no
    // picture.
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QStringList>("delivered");
    const QString a = QStringLiteral("code A"), b = QStringLiteral("code B");
    // The frame at 0.1 comes too soon and is dropped; the other five are examined and show the
    // same code, which is delivered once.
    QTest::newRow("held in front of the camera")
        << QList<double>{0, 0.1, 0.5, 1.0, 1.5, 3.0} << QStringList{a, a, a, a, a, a} << QStringList{a};
    // A code is held back only if it equals the last one delivered, so A counts again after B. The
    // next two rows show that neither a long pause nor a blank page has that effect.
    QTest::newRow("A, B, A") << QList<double>{0, 0.5, 1.0} << QStringList{a, b, a} << QStringList{a, b, a};
    QTest::newRow("A, then A after a pause") << QList<double>{0, 60} << QStringList{a, a} << QStringList{a};
    QTest::newRow("A, a page without code, A")
        << QList<double>{0, 0.5, 1.0} << QStringList{a, QString(), a} << QStringList{a};
    // The interval is 0.4 and its end belongs to it: 0.39 after the last examined frame is dropped
    // here, 0.4 is examined in the next row.
    QTest::newRow("too soon after the last examined frame")
        << QList<double>{0, 0.39} << QStringList{a, b} << QStringList{a};
    QTest::newRow("exactly the interval later")
        << QList<double>{0, 0.4} << QStringList{a, b} << QStringList{a, b};
    // The time runs from the last examined frame. The frame at 0.45 is only 0.15 after the dropped
    // one but 0.45 after the first, so B is read.
    QTest::newRow("dropped frames do not restart the interval")
        << QList<double>{0, 0.3, 0.45} << QStringList{a, b, b} << QStringList{a, b};
    QTest::newRow("a frame without picture is not examined")
        << QList<double>{0, 0.5, 0.6} << QStringList{a, QStringLiteral("(none)"), b} << QStringList{a, b};
    // The blank page at 0.5 restarts the interval, so B at 0.6 is only 0.1 later and is dropped.
    // In the row before, the frame without picture did not count, and B was 0.6 after A.
    QTest::newRow("a page without code is examined")
        << QList<double>{0, 0.5, 0.6} << QStringList{a, QString(), b} << QStringList{a};
    const QString longest(QRFrames::longestCode, u'x');
    QTest::newRow("512 characters pass") << QList<double>{0} << QStringList{longest} << QStringList{longest};
    QTest::newRow("513 characters do not")
        << QList<double>{0} << QStringList{longest + u'x'} << QStringList{};
    // 600 UTF-16 units, 300 characters: an "e" with a combining accent is one character.
    const QString accented = QStringLiteral("e\u0301").repeated(300);
    QTest::newRow("characters, not units")
        << QList<double>{0} << QStringList{accented} << QStringList{accented};
}

void ScannerTest::frameExamination() {
    QFETCH(QList<double>, times);
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, delivered);
    // The examiner remembers the last examined time and the last code between calls, so each row
    // starts with a new one.
    QRFrames frames;
    QStringList codes;
    for (qsizetype i = 0; i < times.size(); ++i) {
        // No value means that the frame was dropped, held no acceptable code or repeated the last
        // one. Times and pictures are read by the same index and must have equal length.
        if (const std::optional<QString> code = frames.examine(times.at(i), framePicture(pictures.at(i))))
            codes.append(*code);
    }
    QCOMPARE(codes, delivered);
}

void ScannerTest::cameraCodeIsDeliveredOnceWithItsText() {
    auto camera = std::make_shared<PictureCamera>(shownCode(deskCode));
    CheckInScanner scanner(camera);
    QVideoSink sink;
    scanner.preview()->setSink(&sink);
    // The spies and the sink are in place before the start, so that no early frame or signal is
    // missed.
    QSignalSpy frames(&sink, &QVideoSink::videoFrameChanged);
    ReceivedCodes deliveries;
    QSignalSpy ready(&scanner, &CheckInScanner::readyChanged);

    runTask(scanner.start(deliveries.receiver()));
    QVERIFY(scanner.ready());
    QCOMPARE(ready.count(), 1);
    QVERIFY(scanner.problem().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.codes.size(), 1, patience);
    QCOMPARE(deliveries.codes.first(), deskCode);
    QVERIFY(deliveries.onMainThread);

    // The camera keeps showing the code for many more frames (several examinations apart): no second
    // delivery.
    const qsizetype seen = frames.count();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= seen + 30, patience);
    QCOMPARE(sink.videoFrame().width(), 640);

    QSignalSpy stopped(&scanner, &CheckInScanner::stopped);
    // ready falls within the call itself, while stopped comes later through the event loop. The
    // wait below counts only signals that arrive after it has begun.
    scanner.stop();
    QVERIFY(!scanner.ready());
    QVERIFY(stopped.wait(patience));
    QCOMPARE(deliveries.codes, QStringList{deskCode});
}

void ScannerTest::paintedPreviewPlacement_data() {
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<bool>("crop");
    QTest::addColumn<QRectF>("placed");
    // To fit, the smaller scale wins: min(600/640, 240/480) = 0.5 gives 320 by 240, and centring
    // puts the left edge at 10 + (600 - 320) / 2 = 150.
    const QRectF area(10, 20, 600, 240);
    // A 4:3 camera picture in a wide frame: fitted it leaves bars at the sides, filled it loses top and
    // bottom.
    QTest::newRow("fit") << QSizeF(640, 480) << false << QRectF(150, 20, 320, 240);
    // To fill, the larger scale wins: 600/640 = 0.9375 gives 600 by 450, and centring puts the top
    // at 20 + (240 - 450) / 2 = -85, above the area.
    QTest::newRow("fill") << QSizeF(640, 480) << true << QRectF(10, -85, 600, 450);
    QTest::newRow("same shape") << QSizeF(1200, 480) << true << area;
    // A default QSizeF is invalid, with both sides -1. The placement must then be an empty
    // rectangle and not one scaled from negative sides.
    QTest::newRow("no picture yet") << QSizeF() << false << QRectF();
}

void ScannerTest::paintedPreviewPlacement() {
    QFETCH(QSizeF, picture);
    QFETCH(bool, crop);
    QFETCH(QRectF, placed);
    // The area repeats the one in the data function; the expected rectangles hold only while the
    // two agree.
    QCOMPARE(VideoFrameItem::placement(picture, QRectF(10, 20, 600, 240), crop), placed);
}

void ScannerTest::previewFollowsTheSinkAViewLends() {
    auto camera = std::make_shared<PictureCamera>(shownCode(phoneLink));
    CheckInScanner scanner(camera);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The Binding hands the sink of the output to the preview, so the scanner has a place to draw
    // as soon as the component exists.
    component.setData(R"(
        import QtQuick
        import QtMultimedia
        Window {
            required property QtObject scanner
            width: 320; height: 240; visible: true
            VideoOutput {
                id: output
                objectName: "output"
                anchors.fill: parent
                fillMode: VideoOutput.PreserveAspectCrop
            }
            Binding { target: scanner.preview; property: "sink"; value: output.videoSink }
        })",
                      QUrl());
    // The QML gets a plain pointer to the scanner, which is declared earlier and so outlives the
    // window.
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{QStringLiteral("scanner"), QVariant::fromValue(&scanner)}}));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *output = root->findChild<QObject *>(QStringLiteral("output"));
    QVERIFY(output);
    auto *sink = output->property("videoSink").value<QVideoSink *>();
    QVERIFY(sink);
    QCOMPARE(scanner.preview()->sink(), sink);

    ReceivedCodes deliveries;
    QSignalSpy frames(sink, &QVideoSink::videoFrameChanged);
    runTask(scanner.start(deliveries.receiver()));
    QVERIFY(scanner.ready());
    QVERIFY(frames.wait(patience));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.codes, QStringList{phoneLink}, patience);

    // The view goes away with its sink; the camera keeps running without one.
    root.reset();
    // The sink belonged to the output and is destroyed with it, so the local pointer must not be
    // used from here on. The preview has to report null instead of keeping the old address.
    QVERIFY(!scanner.preview()->sink());
    QSignalSpy stopped(&scanner, &CheckInScanner::stopped);
    scanner.stop();
    QVERIFY(stopped.wait(patience));
}

void ScannerTest::startFailures_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("problem");
    QTest::newRow("access refused") << QStringLiteral("refused") << CheckInScanner::accessRefused;
    QTest::newRow("no camera") << QStringLiteral("missing") << CheckInScanner::noCamera;
    QTest::newRow("camera cannot be opened")
        << QStringLiteral("open") << QStringLiteral("Could not open the camera: permission denied.");
    QTest::newRow("camera held by a recording")
        << QStringLiteral("busy")
        << QStringLiteral("The camera is in use. Finish recording before scanning.");
}

void ScannerTest::startFailures() {
    QFETCH(QString, failure);
    QFETCH(QString, problem);
    auto camera = std::make_shared<PictureCamera>(shownCode(deskCode));
    camera->allowed = failure != QStringLiteral("refused");
    camera->missing = failure == QStringLiteral("missing");
    camera->busy = failure == QStringLiteral("busy");
    // In this row the expected problem is also the input: the camera fails with this text, and the
    // scanner must pass it on unchanged.
    if (failure == QStringLiteral("open"))
        camera->openError = problem;
    CheckInScanner scanner(camera);
    QSignalSpy ready(&scanner, &CheckInScanner::readyChanged);
    ReceivedCodes deliveries;

    runTask(scanner.start(deliveries.receiver()));
    QCOMPARE(scanner.problem(), problem);
    QVERIFY(!scanner.ready());
    // Counting the signals also catches a ready that went up and down again during the failed
    // start.
    QCOMPARE(ready.count(), 0);
    // A refusal ends the start before a source is made, while the other failures show up only once
    // one has been asked for.
    QCOMPARE(camera->sourcesMade.load(), failure == QStringLiteral("refused") ? 0 : 1);

    // A failed start leaves the camera free: the same scanner starts once the cause is gone, and a start
    // never clears the earlier problem.
    camera->allowed = true;
    camera->missing = camera->busy = false;
    camera->openError.reset();
    runTask(scanner.start(deliveries.receiver()));
    QVERIFY(scanner.ready());
    QCOMPARE(scanner.problem(), problem);
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.codes, QStringList{deskCode}, patience);
    scanner.stop();
}

void ScannerTest::stopWhileAskingForAccess_data() {
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("problem");
    QTest::newRow("then allowed") << true << QString();
    // The refusal is still reported: the sheet's field remains the way to check in.
    QTest::newRow("then refused") << false << CheckInScanner::accessRefused;
}

void ScannerTest::stopWhileAskingForAccess() {
    QFETCH(bool, allowed);
    QFETCH(QString, problem);
    auto camera = std::make_shared<PictureCamera>(shownCode(deskCode));
    // The test holds the answer to the access question: the future stays pending until finish,
    // which fixes the moment at which the start continues.
    QPromise<bool> answer;
    answer.start();
    camera->answer = answer.future();
    CheckInScanner scanner(camera);
    QSignalSpy ready(&scanner, &CheckInScanner::readyChanged);
    ReceivedCodes deliveries;

    // A QCoro task runs at once up to its first real wait, here the access answer, so the stop
    // below falls in the middle of the start.
    QCoro::Task<> start = scanner.start(deliveries.receiver());
    scanner.stop();
    answer.addResult(allowed);
    answer.finish();
    runTask(std::move(start));

    // Even a granted access must not open the camera after the stop.
    QCOMPARE(camera->sourcesMade.load(), 0);
    QVERIFY(!scanner.ready());
    QCOMPARE(ready.count(), 0);
    QCOMPARE(scanner.problem(), problem);
}

void ScannerTest::stopWhileConfiguringUndoesTheStart() {
    auto camera = std::make_shared<PictureCamera>(shownCode(deskCode));
    // The semaphore begins with no permits and holds the camera inside its configuration until the
    // test releases one.
    QSemaphore gate;
    camera->gate = &gate;
    CheckInScanner scanner(camera);
    QSignalSpy ready(&scanner, &CheckInScanner::readyChanged);
    QSignalSpy stopped(&scanner, &CheckInScanner::stopped);
    ReceivedCodes deliveries;

    QCoro::Task<> start = scanner.start(deliveries.receiver());
    // This wait blocks the main thread without running its events, so the configuration has to be
    // under way on another thread. Once it passes, the stop is certain to fall within the
    // configuration.
    QVERIFY(camera->entered.tryAcquire(1, patience));
    scanner.stop();
    gate.release();
    runTask(std::move(start));

    QVERIFY(!scanner.ready());
    QCOMPARE(ready.count(), 0);
    QVERIFY(scanner.problem().isEmpty());
    // The test's stop and the start's own undo both release the camera; nothing was delivered meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 2, patience);
    QVERIFY(deliveries.codes.isEmpty());

    // The pipeline that had started is gone: a new start gets the camera and reads the code.
    camera->gate = nullptr;
    // The gate was taken away because nothing would release a second permit for this start.
    runTask(scanner.start(deliveries.receiver()));
    QVERIFY(scanner.ready());
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.codes, QStringList{deskCode}, patience);
    scanner.stop();
}

void ScannerTest::runningCameraFailure() {
    auto camera = std::make_shared<PictureCamera>(shownCode(deskCode));
    // The failure comes after a number of frames, so that the start succeeds first and the error
    // meets a running camera.
    camera->failAfterFrames = 40;
    CheckInScanner scanner(camera);
    QSignalSpy stopped(&scanner, &CheckInScanner::stopped);
    ReceivedCodes deliveries;

    runTask(scanner.start(deliveries.receiver()));
    QVERIFY(scanner.ready());
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.problem().isEmpty(), patience);
    // Only the beginning is compared, as the message may go on with details; on a mismatch the
    // whole text is printed.
    QVERIFY2(scanner.problem().startsWith(QStringLiteral("Could not read from the camera.")),
             qPrintable(scanner.problem()));
    QVERIFY(!scanner.ready());
    // The scanner lets the camera go itself and does not try again.
    QVERIFY(stopped.count() == 1 || stopped.wait(patience));
    QCOMPARE(camera->sourcesMade.load(), 1);
}

void ScannerTest::machineWithoutCamera() {
    // Device nodes are neither regular files nor directories, so QDir lists them only with the
    // System filter.
    const QStringList nodes = QDir(QStringLiteral("/dev"))
                                  .entryList({QStringLiteral("video*")}, QDir::System | QDir::NoDotAndDotDot);
    if (!nodes.isEmpty())
        QSKIP("This machine has video devices; the outcome depends on them.");
    // No camera is passed in, so the result depends on the machine and not on a PictureCamera. It
    // has to be the same problem text as for the simulated missing camera.
    CheckInScanner scanner;
    ReceivedCodes deliveries;
    runTask(scanner.start(deliveries.receiver()));
    QCOMPARE(scanner.problem(), CheckInScanner::noCamera);
    QVERIFY(!scanner.ready());
}

// The moc output is included below because the class with Q_OBJECT is defined in this source and
// not in a header; its meta-object code needs the full class.
QTEST_MAIN(ScannerTest)

#include "tst_app_scanner.moc"
