#include "CameraFormat.h"
#include "Clock.h"
#include "DiskSpace.h"
#include "DudidirError.h"
#include "MediaError.h"
#include "MediaFixtures.h"
#include "MediaPipeline.h"
#include "QmlPage.h"
#include "VideoFrames.h"
#include "platform/Camera.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QVideoFrame>
#include <QVideoSink>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

// Upper bound in milliseconds for each wait, so one minute. A wait ends as soon as its condition
// holds, so a generous bound costs time only when a test is about to fail.
constexpr int patience = 60000;

// The common beginning of the problem text after a cut-short take. It ends with a space because
// the tests append the cause directly.
const QString interrupted = QStringLiteral("The recording was interrupted. Recovering the captured file. ");

// An exception_ptr cannot be inspected in place, so it is thrown again to reach its type. An
// exception that fits neither handler leaves this function.
QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const DudidirError &e) {
        return e.errorDescription();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// The store's side of a take, as the camera sees it: a take and its file before recording, the finished file
// afterwards (taken over a moment later, as the real store does), and the error sink.
class FakeStore : public QObject, public CaptureBookkeeping {
    Q_OBJECT

public:
    // The arguments of one finishCapture call, kept so that a test can compare them with the take
    // that beginCapture gave out.
    struct Finished {
        Take take;
        QString path;
        bool recovered;
    };

    explicit FakeStore(QString folder)
        : m_folder(std::move(folder)) {}

    // Set by beginCapture and cleared by finishCapture. A test sets it beforehand to present a
    // store that is already busy.
    bool recording = false;
    // Turned off in the middle of a take to imitate a workspace that was closed while the camera
    // was recording.
    bool workspace = true;
    // When set, beginCapture throws this text before it changes anything, so a refused take leaves
    // no trace in begun or slates.
    std::optional<QString> refusal;
    // Takes in the order they were begun. Entry n of slates belongs to entry n here, because
    // beginCapture appends to both.
    RecordList<Take> begun;
    QList<bool> slates;
    QList<Finished> finished;
    QStringList errors;
    // Where the moment the store has a take is written down, beside what else a test records.
    QStringList *log = nullptr;

    bool isRecording() const override { return recording; }
    bool hasWorkspace() const override { return workspace; }

    // Numbers takes from 1: with begun empty the first gets 0 + 1 = 1, the next 2. Only the path
    // is made up here, not the file, so the file's appearance can later tell recordsFor that the
    // take has joined the capture. The fresh UUID keeps takes of several tests apart in one
    // folder.
    std::pair<Take, QString> beginCapture(const Person &person, bool addSlates) override {
        if (refusal)
            throw DudidirError::invalid(*refusal);
        Take take;
        take.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        take.auditionId = person.id;
        take.talentName = person.name();
        take.number = int(begun.size()) + 1;
        take.fileName = QStringLiteral("dudidir-") + take.id + QStringLiteral(".mov");
        begun.append(take);
        slates.append(addSlates);
        recording = true;
        return {take, m_folder + QLatin1Char('/') + take.fileName};
    }

    // Take and path come by value because the coroutine suspends before it uses them, and
    // references could dangle by then. The zero-length sleep still goes through the event loop, so
    // a camera that did not await this task would move on before the log and the list are filled.
    QCoro::Task<> finishCapture(Take take, QString path, bool recovered) override {
        co_await QCoro::sleepFor(0ms);
        if (log)
            log->append(QStringLiteral("store"));
        finished.append({take, path, recovered});
        recording = false;
    }

    // Keeps the texts rather than the exceptions, so a test can compare the whole list with the
    // errors it expects.
    void handle(std::exception_ptr error) override { errors.append(describe(error)); }

private:
    QString m_folder;
};

// The test camera and microphone, with the faults of real machines to order.
class FakeDevices : public CaptureDevices {
public:
    FakeDevices()
        : CaptureDevices(MediaSources::Kind::test) {}

    // The faults are read anew at each find() or makeSource(), so a test can set them before it
    // hands the object to a Camera, or change them between two enables through a pointer it kept.
    bool noCamera = false;
    bool noMicrophone = false;
    bool refused = false;
    // Thrown as a MediaError when the camera's source is made, which is after the lookup has
    // already found the device.
    std::optional<QString> cameraFault;
    // The camera stops sending after this many pictures, as one does that is unplugged.
    int cameraPictures = -1;
    // Runs on the capture thread while the capture is being set up.
    std::function<void()> duringSetup;

    // Starts from the test devices and takes away what the test wants missing. The refusal flag is
    // overwritten in both directions, so it depends on the test alone.
    Found find() const override {
        Found found = CaptureDevices::find();
        if (noCamera)
            found.camera.reset();
        if (noMicrophone)
            found.microphone.reset();
        found.refused = refused;
        return found;
    }

    // The hook runs before the fault is thrown and before the source exists. Both apply to the
    // camera only; the microphone's source is made without interference.
    GstElement *makeSource(const Device &device) const override {
        if (device.role == Device::Role::camera) {
            if (duringSetup)
                duringSetup();
            if (cameraFault)
                throw MediaError(*cameraFault);
        }
        GstElement *source = CaptureDevices::makeSource(device);
        // GStreamer sources end their stream after num-buffers buffers. With the default of -1 the
        // property is left alone and the camera keeps sending.
        if (device.role == Device::Role::camera && cameraPictures > 0)
            g_object_set(source, "num-buffers", cameraPictures, nullptr);
        return source;
    }
};

Person person() {
    return Person(QStringLiteral("AUD-1"), QStringLiteral("Ada"), QStringLiteral("Okafor"),
                  QStringLiteral("Lead"));
}

// Takes the task by reference, so the caller keeps it alive while the event loop runs. Returns
// false if the time runs out first.
bool finishes(QCoro::Task<> &task) {
    return QTest::qWaitFor([&] { return task.isReady(); }, patience);
}

// Both parts count: the task also finishes when a device is missing or refused, and then the
// camera is not ready. Tests that expect such a failure therefore await camera.enable()
// themselves.
bool enable(Camera &camera) {
    QCoro::Task<> task = camera.enable();
    return finishes(task) && camera.ready();
}

// Waits until the camera's preview has shown `seconds` of pictures, by the pictures' own times.
bool waitForPictures(Camera &camera, double seconds) {
    // The sink is declared before the times its handler writes to, but it is detached below before
    // any of them go out of scope.
    QVideoSink sink;
    qint64 first = -1, last = -1;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &frame) {
        // The first picture sets the zero point, since the capture may have been running for a
        // while and its times need not begin at 0.
        if (first < 0)
            first = frame.startTime();
        last = frame.startTime();
    });
    camera.preview()->setSink(&sink);
    // Frame times are in microseconds: for 0.5 seconds the last picture must start at least 500000
    // after the first.
    const bool shown =
        QTest::qWaitFor([&] { return first >= 0 && last - first >= qint64(seconds * 1e6); }, patience);
    // The sink lives on this function's stack, so the preview must let go of it on success and on
    // timeout alike. The preview is left without a sink, whatever it had before.
    camera.preview()->setSink(nullptr);
    return shown;
}

// Waits until the take has `seconds` of pictures: its branch joins the running capture on the capture queue,
// which on a busy machine may be well after start() and after pictures the preview already showed; its movie
// file appears when it joins.
bool recordsFor(Camera &camera, double seconds) {
    // The active take is looked up again at every poll, because it can end while this waits; the
    // path is then no longer there to read.
    const bool joined = QTest::qWaitFor(
        [&] { return camera.active() && QFileInfo::exists(camera.active()->second); }, patience);
    return joined && waitForPictures(camera, seconds);
}

// The store's entry appears while the camera may still hold the take, so both sides are awaited.
// The count is the store's total, not the number of new takes: after a second take the caller
// passes 2.
bool handedOver(const FakeStore &store, int takes, const Camera &camera) {
    return QTest::qWaitFor([&] { return store.finished.size() == takes && !camera.active(); }, patience);
}

// The name is logged only once stopAndSave has completed, which makes the order of completion
// visible. The camera and the log are references and must outlive the returned task.
QCoro::Task<> stopAndSaveThenLog(Camera &camera, QStringList &log, QString name) {
    co_await camera.stopAndSave();
    log.append(name);
}

} // namespace

class CameraTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the class and removed with it. The takes' file names are unique, so
    // files left by one test do not disturb the next.
    QTemporaryDir m_dir;

private slots:
    // Comes before every test, including cameraFormat, which calls GStreamer directly without a
    // Camera.
    void initTestCase() { MediaPipeline::initialize(); }
    // The disk space source outlives a single test. Resetting it here also covers a test that a
    // failed check left early, so a simulated full disk does not reach the next one.
    void cleanup() { DiskSpace::setSource({}); }

    // Each row pairs the formats a camera offers with the one to be chosen, both in GStreamer's
    // caps notation. Several rows put the expected format second, so taking the first offer would
    // fail them.
    void cameraFormat_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("full HD") << "video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1;"
                                    "video/x-raw,format=YUY2,width=1920,height=1080,framerate=30/1"
                                 << "video/x-raw,format=YUY2,width=1920,height=1080,framerate=30/1";
        // A smooth rate outweighs raw pictures: full HD at 5 pictures a second loses to JPEG of
        // the same size at 30.
        QTest::newRow("full HD smooth only as JPEG")
            << "video/x-raw,format=YUY2,width=1920,height=1080,framerate=5/1;"
               "image/jpeg,width=1920,height=1080,framerate=30/1"
            << "image/jpeg,width=1920,height=1080,framerate=30/1";
        QTest::newRow("no full HD: the largest picture")
            << "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1;"
               "video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1"
            << "video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1";
        QTest::newRow("a larger picture that is too slow")
            << "video/x-raw,format=YUY2,width=2592,height=1944,framerate=2/1;"
               "video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1"
            << "video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1";
        // When no offer is smooth, size decides again: 1920x1080 at 5 wins over 1280x720 at 10.
        QTest::newRow("full HD only too slow, nothing smooth")
            << "video/x-raw,format=YUY2,width=1920,height=1080,framerate=5/1;"
               "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1"
            << "video/x-raw,format=YUY2,width=1920,height=1080,framerate=5/1";
        // Ranges are narrowed to single values. The width could go up to 4096, yet the choice
        // stays at full HD and 30 pictures a second.
        QTest::newRow("ranges")
            << "video/x-raw,format=I420,width=[16,4096],height=[16,2160],framerate=[1/1,60/1]"
            << "video/x-raw,format=I420,width=1920,height=1080,framerate=30/1";
        // The distances from 30 are 30 for 60/1, 5 for 25/1 and 15 for 15/1, so 25/1 is chosen.
        QTest::newRow("the rate nearest 30")
            << "video/x-raw,format=NV12,width=1920,height=1080,framerate={60/1,25/1,15/1}"
            << "video/x-raw,format=NV12,width=1920,height=1080,framerate=25/1";
        // Size and rate are equal here, so only the preference for raw pictures can decide,
        // against the order of the offers.
        QTest::newRow("raw before JPEG") << "image/jpeg,width=1280,height=720,framerate=30/1;"
                                            "video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1"
                                         << "video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1";
        // The result names no pixel format, which leaves the choice between YUY2 and NV12 to the
        // later negotiation.
        QTest::newRow("formats left open")
            << "video/x-raw,format={YUY2,NV12},width=1920,height=1080,framerate=30/1"
            << "video/x-raw,width=1920,height=1080,framerate=30/1";
        // Without any video offer the result is ANY, caps that restrict nothing, rather than empty
        // caps that would match nothing.
        QTest::newRow("no video") << "audio/x-raw,rate=48000"
                                  << "ANY";
    }

    void cameraFormat() {
        QFETCH(QString, offered);
        QFETCH(QString, chosen);
        GstCaps *available = gst_caps_from_string(offered.toUtf8().constData());
        GstCaps *expected = gst_caps_from_string(chosen.toUtf8().constData());
        // The result is a reference of its own and is released separately; the offered caps still
        // belong to this test after the call.
        GstCaps *result = CameraFormat::choose(available);
        gchar *text = gst_caps_to_string(result);
        const QString got = QString::fromUtf8(text);
        g_free(text);
        // Compares the caps by meaning, not as text, so field order and spelling do not matter.
        // The outcome is kept in a variable because a failing QVERIFY2 returns at once and would
        // skip the releases below.
        const bool equal = gst_caps_is_equal(result, expected);
        gst_caps_unref(result);
        gst_caps_unref(expected);
        gst_caps_unref(available);
        QVERIFY2(equal, qPrintable(got));
    }

    void enableStartsThePreview() {
        Camera camera(MediaSources::Kind::test);
        QSignalSpy enabling(&camera, &Camera::enablingChanged);
        QCoro::Task<> first = camera.enable();
        // The coroutine runs up to its first suspension inside the call, so the flag is already
        // set before the event loop has turned.
        QVERIFY(camera.enabling());
        // A second enable while the first runs returns at once.
        QCoro::Task<> second = camera.enable();
        QVERIFY(second.isReady());
        QVERIFY(finishes(first));
        QVERIFY(camera.ready());
        QVERIFY(!camera.enabling());
        QCOMPARE(camera.problem(), QString());
        // One change to enabling and one back. The second call must not add a pair of its own.
        QCOMPARE(enabling.size(), 2);

        QVideoSink sink;
        camera.preview()->setSink(&sink);
        QVERIFY(QTest::qWaitFor([&] { return sink.videoFrame().isValid(); }, patience));
        QCOMPARE(sink.videoFrame().size(), QSize(640, 360));
        QVERIFY(waitForPictures(camera, 0.5));

        // Enabling a ready camera changes nothing.
        QCoro::Task<> again = camera.enable();
        QVERIFY(again.isReady());
        // Still the two signals from the first enable: a ready camera does not even pass through
        // the enabling state.
        QCOMPARE(enabling.size(), 2);
        QVERIFY(camera.ready());
    }

    void recordsATakeAsAQuickTimeMovie() {
        Camera camera(MediaSources::Kind::test);
        FakeStore store(m_dir.path());
        QVERIFY(enable(camera));
        // The take starts well after the capture did; its movie still starts at its own beginning.
        QVERIFY(waitForPictures(camera, 2));

        const double before = Clock::now();
        camera.start(&store, person());
        QVERIFY(camera.recording());
        QVERIFY(!camera.stopping());
        QVERIFY(camera.startedAt() && *camera.startedAt() >= before);
        QVERIFY(camera.startedAtValue().isValid());
        QCOMPARE(store.begun.size(), 1);
        QCOMPARE(store.slates, QList<bool>{true});
        QVERIFY(camera.active() && camera.active()->first == store.begun[0]);
        QVERIFY(recordsFor(camera, 2));

        QSignalSpy stopping(&camera, &Camera::stoppingChanged);
        camera.stop();
        // The repeated stop must be harmless; the spy below sees a single change to stopping.
        camera.stop();
        QVERIFY(camera.stopping());
        QCOMPARE(stopping.size(), 1);
        QVERIFY(handedOver(store, 1, camera));
        QVERIFY(!camera.recording());
        QVERIFY(!camera.stopping());
        QVERIFY(!camera.startedAt());
        QCOMPARE(camera.problem(), QString());

        const FakeStore::Finished take = store.finished[0];
        QCOMPARE(take.take, store.begun[0]);
        QCOMPARE(take.path, m_dir.filePath(store.begun[0].fileName));
        QVERIFY(!take.recovered);
        const std::optional<MediaInfo> probed = MediaFixtures::probe(take.path);
        QVERIFY(probed);
        const MediaInfo &movie = *probed;
        QCOMPARE(movie.container, QStringLiteral("video/quicktime"));
        QFile file(take.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first four bytes hold the size of the opening box and are skipped. The next eight
        // are its type, ftyp, and the major brand, which QuickTime pads with two spaces.
        QCOMPARE(file.read(12).mid(4), QByteArray("ftypqt  ")); // a QuickTime movie, not MPEG-4
        // The take's branch joins the running capture on the capture queue, a moment after start() on a busy
        // machine, so the movie may be shorter than the two seconds shown; it is never as long as the capture
        // that ran before it plus the take.
        QVERIFY2(movie.duration > 0.5 && movie.duration < 3.5, qPrintable(QString::number(movie.duration)));
        QCOMPARE(movie.videos.size(), 1);
        QCOMPARE(movie.videos[0].codec, QStringLiteral("video/x-h264"));
        QCOMPARE(QSize(movie.videos[0].width, movie.videos[0].height), QSize(640, 360));
        QCOMPARE(movie.audios.size(), 1);
        QCOMPARE(movie.audios[0].codec, QStringLiteral("audio/mpeg"));
        // MP3 and AAC share the name audio/mpeg; version 4 tells that this is AAC.
        QCOMPARE(movie.audios[0].mpegVersion, 4);
        // Decodes a picture from the middle, since the headers probed above could be right around
        // data that does not play.
        QVERIFY(!VideoFrames::frameAt(take.path, movie.duration / 2).isNull());

        // The camera is ready for the next take without being enabled again.
        QVERIFY(camera.ready());
        camera.start(&store, person());
        QVERIFY(camera.recording());
        QVERIFY(recordsFor(camera, 0.3));
        camera.stop();
        QVERIFY(handedOver(store, 2, camera));
        // If probing fails, the default MediaInfo makes this an ordinary failed comparison instead
        // of a read from an empty optional.
        QCOMPARE(MediaFixtures::probe(store.finished[1].path).value_or(MediaInfo()).videos.size(), 1);
    }

    // In the first two rows start() returns silently. Only a refusal by the store produces an
    // error, and it goes to the store's own handler, not to the camera's problem text.
    void startDoesNothingUnlessItCan_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("storeRecording");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("camera not ready") << false << false << QString() << QStringList();
        QTest::newRow("store already recording") << true << true << QString() << QStringList();
        QTest::newRow("store refuses")
            << true << false << "Free up at least 1 GB before recording a take."
            << QStringList{QStringLiteral("Free up at least 1 GB before recording a take.")};
    }

    void startDoesNothingUnlessItCan() {
        QFETCH(bool, enabled);
        QFETCH(bool, storeRecording);
        QFETCH(QString, refusal);
        QFETCH(QStringList, errors);
        Camera camera(MediaSources::Kind::test);
        FakeStore store(m_dir.path());
        store.recording = storeRecording;
        if (!refusal.isEmpty())
            store.refusal = refusal;
        if (enabled)
            QVERIFY(enable(camera));
        QSignalSpy recording(&camera, &Camera::recordingChanged);
        camera.start(&store, person());
        QVERIFY(!camera.recording());
        QVERIFY(!camera.active());
        QCOMPARE(recording.size(), 0);
        QCOMPARE(store.begun.size(), 0);
        QCOMPARE(store.errors, errors);
        QCOMPARE(camera.problem(), QString());
        // A refused or ignored start leaves the capture as it was: a ready camera stays ready.
        QCOMPARE(camera.ready(), enabled);
    }

    void stopAndSaveWithoutATakeShutsDown() {
        Camera camera(MediaSources::Kind::test);
        QVERIFY(enable(camera));
        const int epoch = camera.previewEpoch();
        QCoro::Task<> task = camera.stopAndSave();
        // With no take to wait for, everything happens inside the call and the task never needs
        // the event loop.
        QVERIFY(task.isReady());
        QVERIFY(!camera.ready());
        QCOMPARE(camera.previewEpoch(), epoch + 1);
        // The capture can be set up again afterwards.
        QVERIFY(enable(camera));
    }

    void stopAndSaveWaitsUntilTheStoreHasTheTake() {
        Camera camera(MediaSources::Kind::test);
        FakeStore store(m_dir.path());
        QStringList log;
        store.log = &log;
        QVERIFY(enable(camera));
        camera.start(&store, person());
        QVERIFY(waitForPictures(camera, 0.5));

        // Three callers wait for the same take. Each must be resumed, in the order they called,
        // and only after the store has finished.
        QCoro::Task<> first = stopAndSaveThenLog(camera, log, QStringLiteral("first"));
        QCoro::Task<> second = stopAndSaveThenLog(camera, log, QStringLiteral("second"));
        QCoro::Task<> third = stopAndSaveThenLog(camera, log, QStringLiteral("third"));
        QVERIFY(camera.stopping());
        // Waiting for the last caller is enough, because the two before it have to be done by
        // then.
        QVERIFY(finishes(third));
        QVERIFY(first.isReady() && second.isReady());
        // FakeStore logs its entry after a suspension, so a caller resumed too early would stand
        // before "store" in this list.
        QCOMPARE(log, (QStringList{"store", "first", "second", "third"}));
        QCOMPARE(store.finished.size(), 1);
        QVERIFY(!store.finished[0].recovered);
        QVERIFY(!camera.ready());
        QVERIFY(!camera.active());
    }

    void shutdownWhileRecordingOnlyMovesTheEpoch() {
        Camera camera(MediaSources::Kind::test);
        FakeStore store(m_dir.path());
        QVERIFY(enable(camera));
        camera.start(&store, person());
        // Read after start(), so the difference below comes from shutdown() alone.
        const int epoch = camera.previewEpoch();
        camera.shutdown();
        QCOMPARE(camera.previewEpoch(), epoch + 1);
        QVERIFY(camera.ready());
        QVERIFY(camera.recording());
        QVERIFY(recordsFor(camera, 1));
        camera.stop();
        QVERIFY(handedOver(store, 1, camera));
        QVERIFY(!store.finished[0].recovered);
        QVERIFY(MediaFixtures::probe(store.finished[0].path).value_or(MediaInfo()).duration > 0.5);
        // The shutdown during the take is not made up for later: once the take is over the capture
        // still runs.
        QVERIFY(camera.ready());
    }

    void shutdownDuringEnableWins_data() {
        QTest::addColumn<bool>("duringSetup");
        QTest::newRow("while the devices are looked up") << false;
        QTest::newRow("while the capture is set up") << true;
    }

    void shutdownDuringEnableWins() {
        QFETCH(bool, duringSetup);
        auto devices = std::make_unique<FakeDevices>();
        // Ownership moves into the camera on the next line but one, so this pointer is the way to
        // change the hook later. It stays valid as long as the camera does.
        FakeDevices *fake = devices.get();
        Camera camera(std::move(devices));
        if (duringSetup)
            fake->duringSetup = [&camera] {
                // The hook runs on the capture thread, so the shutdown is posted to the camera's
                // own thread and arrives there while enable() is still waiting for the setup.
                QMetaObject::invokeMethod(
                    &camera, [&camera] { camera.shutdown(); }, Qt::QueuedConnection);
            };
        QCoro::Task<> task = camera.enable();
        // In the other row enable() has returned at its first suspension, and the shutdown
        // overtakes the device lookup.
        if (!duringSetup)
            camera.shutdown();
        QVERIFY(finishes(task));
        QVERIFY(!camera.ready());
        QVERIFY(!camera.enabling());
        QCOMPARE(camera.problem(), QString());

        // Without this the next enable would post another shutdown and could not succeed.
        fake->duringSetup = {};
        QVERIFY(enable(camera));
        QVERIFY(waitForPictures(camera, 0.3));
    }

    void deviceProblems_data() {
        QTest::addColumn<bool>("noCamera");
        QTest::addColumn<bool>("noMicrophone");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("problem");
        const QString connect = QStringLiteral("Connect a camera and microphone to this computer.");
        const QString allow =
            QStringLiteral("Allow Camera and Microphone for ORV Voridez in System Settings → "
                           "Privacy & Security, then try again.");
        QTest::newRow("no camera") << true << false << false << QString() << connect;
        QTest::newRow("no microphone") << false << true << false << QString() << connect;
        QTest::newRow("no rights to the devices") << false << false << true << QString() << allow;
        // With devices missing and access refused at once, the refusal decides the text.
        QTest::newRow("refusal before missing devices") << true << true << true << QString() << allow;
        QTest::newRow("a source that cannot be made")
            << false << false << false << "Could not open the camera."
            << "Could not open the camera.";
    }

    void deviceProblems() {
        QFETCH(bool, noCamera);
        QFETCH(bool, noMicrophone);
        QFETCH(bool, refused);
        QFETCH(QString, fault);
        QFETCH(QString, problem);
        auto devices = std::make_unique<FakeDevices>();
        devices->noCamera = noCamera;
        devices->noMicrophone = noMicrophone;
        devices->refused = refused;
        if (!fault.isEmpty())
            devices->cameraFault = fault;
        Camera camera(std::move(devices));
        QCoro::Task<> task = camera.enable();
        // Only the end of the task is awaited, since the camera is not meant to become ready in
        // any row.
        QVERIFY(finishes(task));
        QCOMPARE(camera.problem(), problem);
        QVERIFY(!camera.ready());
        QVERIFY(!camera.enabling());
    }

    void devicesOfThisMachine() {
        // Device nodes are not regular files, so QDir lists them only with the System filter. Only
        // cameras are looked for: a missing camera alone already leads to the expected text,
        // whether or not there is a microphone.
        if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
            QSKIP("This machine has camera devices.");
        Camera camera;
        QCoro::Task<> task = camera.enable();
        QVERIFY(finishes(task));
        QVERIFY(!camera.ready());
        QCOMPARE(camera.problem(), QStringLiteral("Connect a camera and microphone to this computer."));
    }

    // A take stopped the moment it started may end before a single picture reached its movie: the file then
    // holds a movie's header around nothing, and nothing reports a failure. Whatever a take holds, the camera
    // hands it over as good only when it plays; otherwise as cut short, kept for recovery, with the reason
    // shown.
    void aTakeIsGoodOnlyWhenItsMoviePlays() {
        Camera camera(MediaSources::Kind::test);
        FakeStore store(m_dir.path());
        QVERIFY(enable(camera));
        for (int take = 1; take <= 3; ++take) {
            // No event loop runs between start and stop, which gives the take the least possible
            // time. Which of the two outcomes results depends on timing, so three attempts are
            // made and both are accepted.
            camera.start(&store, person());
            camera.stop();
            QVERIFY(handedOver(store, take, camera));
            const FakeStore::Finished &finished = store.finished.last();
            QVERIFY(QFile::exists(finished.path));
            if (finished.recovered)
                QCOMPARE(camera.problem(), interrupted + "The camera did not record a playable movie.");
            else
                QVERIFY2(MediaFixtures::probe(finished.path).value_or(MediaInfo()).duration > 0,
                         qPrintable(finished.path));
            QVERIFY(camera.ready());
        }
    }

    void aCutShortTakeIsRecovered_data() {
        QTest::addColumn<bool>("diskLow");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("readyAfterwards");
        QTest::newRow("disk almost full")
            << true << "Recording stopped because the disk is almost full." << true;
        QTest::newRow("camera unplugged") << false << "The camera or microphone was disconnected." << false;
    }

    void aCutShortTakeIsRecovered() {
        QFETCH(bool, diskLow);
        QFETCH(QString, cause);
        QFETCH(bool, readyAfterwards);
        auto devices = std::make_unique<FakeDevices>();
        if (!diskLow)
            devices->cameraPictures = 90;
        Camera camera(std::move(devices));
        FakeStore store(m_dir.path());
        QVERIFY(enable(camera));
        // Set after enabling, so the shortage meets the take rather than the setup. 100 shifted
        // left by 20 is 104857600 bytes, or 100 MiB.
        if (diskLow)
            DiskSpace::setSource([](const QString &) { return std::optional<qint64>(100LL << 20); });
        camera.start(&store, person());
        // No stop() comes before this wait: the take has to end by itself.
        QVERIFY(handedOver(store, 1, camera));
        QVERIFY(store.finished[0].recovered);
        QCOMPARE(store.finished[0].path, m_dir.filePath(store.begun[0].fileName));
        QCOMPARE(camera.problem(), interrupted + cause);
        QVERIFY(!camera.recording());
        QCOMPARE(camera.ready(), readyAfterwards);
        QCOMPARE(MediaFixtures::probe(store.finished[0].path).value_or(MediaInfo()).videos.size(), 1);

        // The text stays through later takes and shutdowns; only a successful enable clears it.
        DiskSpace::setSource({});
        // Only the disk row gets here, as an unplugged camera ends the capture too. The disk is
        // reported normally again by now, so this take can run to its stop.
        if (camera.ready()) {
            camera.start(&store, person());
            QVERIFY(recordsFor(camera, 0.3));
            camera.stop();
            QVERIFY(handedOver(store, 2, camera));
            QVERIFY(!store.finished[1].recovered);
            QCOMPARE(camera.problem(), interrupted + cause);
        }
        camera.shutdown();
        QCOMPARE(camera.problem(), interrupted + cause);
        if (diskLow) {
            QVERIFY(enable(camera));
            QCOMPARE(camera.problem(), QString());
        }
    }

    void aFileThatCannotBeWrittenIsHandedOverAsCutShort() {
        Camera camera(MediaSources::Kind::test);
        // The folder is not created anywhere, so the path handed out by beginCapture cannot be
        // opened for writing.
        FakeStore store(m_dir.filePath(QStringLiteral("no-such-folder")));
        QVERIFY(enable(camera));
        camera.start(&store, person());
        QVERIFY(handedOver(store, 1, camera));
        QVERIFY(store.finished[0].recovered);
        // The cause comes from the failed write and its wording is left open; the text only has to
        // say more than the common beginning.
        QVERIFY2(camera.problem().startsWith(interrupted) && camera.problem().size() > interrupted.size(),
                 qPrintable(camera.problem()));
        QVERIFY(!camera.recording());
        // The capture itself goes on.
        QVERIFY(camera.ready());
        QVERIFY(waitForPictures(camera, 0.3));
    }

    void aStoreThatIsGoneGetsNoFile() {
        Camera camera(MediaSources::Kind::test);
        auto store = std::make_unique<FakeStore>(m_dir.path());
        QVERIFY(enable(camera));
        camera.start(store.get(), person());
        // The path must be read while the store still exists, because the store is destroyed in
        // the middle of the take.
        const QString path = m_dir.filePath(store->begun[0].fileName);
        QVERIFY(recordsFor(camera, 0.3));
        store.reset();
        QStringList log;
        QCoro::Task<> saved = stopAndSaveThenLog(camera, log, QStringLiteral("saved"));
        // Nobody is left to take the file, yet a caller waiting in stopAndSave must still be
        // resumed.
        QVERIFY(finishes(saved));
        QVERIFY(!camera.active());
        QVERIFY(!camera.recording());
        // The capture file stays where it is, for the store's recovery at the next start.
        QVERIFY(QFileInfo::exists(path));
    }

    void aClosedWorkspaceShutsTheCameraDown() {
        Camera camera(MediaSources::Kind::test);
        FakeStore store(m_dir.path());
        QVERIFY(enable(camera));
        camera.start(&store, person());
        QVERIFY(waitForPictures(camera, 0.3));
        store.workspace = false;
        camera.stop();
        // The take reaches the store even though its workspace is closed; only afterwards is the
        // capture shut down.
        QVERIFY(handedOver(store, 1, camera));
        QVERIFY(!camera.ready());
    }

    void cameraPreviewShowsTheCamera() {
        Camera camera(MediaSources::Kind::test);
        QVERIFY(enable(camera));
        QmlPage page(QSize(640, 360));
        const QVariantMap properties{
            {QStringLiteral("preview"), QVariant::fromValue<QObject *>(camera.preview())}};
        QQuickItem *first = page.load(QStringLiteral("CameraPreview"), properties);
        QVERIFY(first);
        // A QPointer turns null when its object is destroyed, which is how the test sees the first
        // preview go away.
        QPointer<QVideoSink> firstOutput = camera.preview()->sink();
        QVERIFY(firstOutput);
        QVERIFY(QTest::qWaitFor([&] { return firstOutput->videoFrame().isValid(); }, patience));
        QCOMPARE(firstOutput->videoFrame().size(), QSize(640, 360));

        // Shown again, the preview takes the picture over from the one before, which then goes away.
        QQuickItem *second = page.load(QStringLiteral("CameraPreview"), properties);
        QVERIFY(second);
        // The old item may be deleted a little later than load() returns, so its sink is awaited,
        // not checked at once.
        QVERIFY(QTest::qWaitFor([&] { return !firstOutput; }, patience));
        QVideoSink *secondOutput = camera.preview()->sink();
        QVERIFY(secondOutput);
        // Waits for a new picture on the second sink, since having a sink does not yet show that
        // pictures arrive there.
        QSignalSpy frames(secondOutput, &QVideoSink::videoFrameChanged);
        QVERIFY(frames.wait(patience));

        // The picture follows the item's size. A window manager answers the resize in its own time.
        page.window()->resize(320, 180);
        QVERIFY(page.settle());
        QTRY_COMPARE(second->size(), QSizeF(320, 180));
        // Resizing must keep the same sink; a replaced one would mean the preview had been
        // connected anew.
        QCOMPARE(camera.preview()->sink(), secondOutput);
    }
};

// FakeStore and CameraTest declare Q_OBJECT in a source file, so their generated meta-object code
// has to be included below, after both classes.
QTEST_MAIN(CameraTest)

#include "tst_app_camera.moc"
