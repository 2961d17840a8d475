// Encodes and decodes a large synthetic workspace with the keyed JSON codec and, in the same run, with
// QJsonDocument, and prints the throughput of both. The last line is the encoder's speed-up.

#include "Workspace.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>

namespace {

// Builds a workspace of 3000 people in memory, then times encoding and decoding it. The first
// encoding, made outside the timers, gives the size behind each rate, the input of both decoders
// and the document QJsonDocument writes out. Two comparisons guard the figures: a mismatch in the
// reused buffer or the round trip returns 1 before anything is printed to stdout.
Workspace syntheticWorkspace() {
    Workspace w(QStringLiteral("owner-benchmark"), false, 1741082400);
    w.productions.append(
        Production(QStringLiteral("p1"), QStringLiteral("Benchmark"), QStringLiteral("Org"), true));
    // The fixed seed gives the same portraits on every run, so figures from separate runs compare.
    QRandomGenerator random(7);
    SessionDay day(QStringLiteral("p1"), QStringLiteral("2025-03-04"), {}, 1741000000.0, 3000);
    for (int i = 0; i < 3000; ++i) {
        Person person(QStringLiteral("audition-%1").arg(i), QStringLiteral("Talent"),
                      QStringLiteral("Number %1").arg(i), QStringLiteral("Lead"));
        person.bio = QStringLiteral("A short biography with a few words, \"quotes\" and an accent: é.");
        person.sides = QStringLiteral("INT. STAGE — NIGHT\nA line of sides.\n").repeated(20);
        person.scheduledTime = QStringLiteral("2025-03-04T10:00:00Z");
        QByteArray portrait(30 * 1024, Qt::Uninitialized);
        // Fills whole 32-bit words: 30720 bytes are 7680 words. A size not divisible by four would
        // leave its last bytes uninitialized.
        random.fillRange(reinterpret_cast<quint32 *>(portrait.data()), portrait.size() / 4);
        person.photoData = portrait;
        day.people.append(person);
        w.operations.append(
            Operation(w.ownerId, QStringLiteral("p1"), person.id, QStringLiteral("checkIn"), {}));
    }
    w.days.append(day);
    return w;
}

// Best of several runs, in seconds.
double best(const std::function<void()> &work) {
    // Starts above any real duration, so the first run replaces it.
    double fastest = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e9);
    }
    return fastest;
}

} // namespace

int main() {
    const Workspace workspace = syntheticWorkspace();
    QByteArray encoded = Json::encode(workspace);
    // Every rate divides this unescaped size, in units of 1e6 bytes, even for the save whose
    // escaped slashes make it longer.
    const double megabytes = encoded.size() / 1e6;
    const QJsonDocument document = QJsonDocument::fromJson(encoded);

    QByteArray sink;
    const double freshEncode = best([&] { sink = Json::encode(workspace, encoded.size()); });
    // The vault's saves reuse one buffer from save to save and escape slashes.
    QByteArray saveBuffer;
    const double ourEncode =
        best([&] { Json::encodeInto(workspace, saveBuffer, JsonWriter::Slashes::escaped); });
    // Works on a copy because replace edits in place and the decoders still need the unescaped
    // bytes. For example, a/b must appear as a\/b in the save buffer.
    if (saveBuffer != QByteArray(encoded).replace("/", "\\/")) {
        std::fprintf(stderr, "reused-buffer encoding differs\n");
        return 1;
    }
    const double qtEncode = best([&] { sink = document.toJson(QJsonDocument::Compact); });
    Workspace decoded;
    // Fills a whole Workspace, while the QJsonDocument figure below covers parsing only.
    const double ourDecode = best([&] { decoded = Json::decode<Workspace>(encoded); });
    QJsonDocument parsed;
    const double qtDecode = best([&] { parsed = QJsonDocument::fromJson(encoded); });
    if (!(decoded == workspace)) {
        std::fprintf(stderr, "round trip differs\n");
        return 1;
    }

    std::printf("document %.1f MB\n", megabytes);
    std::printf(
        "encode MB/s %.0f into a fresh buffer, %.0f into the reused save buffer (QJsonDocument %.0f)\n",
        megabytes / freshEncode, megabytes / ourEncode, megabytes / qtEncode);
    std::printf("decode MB/s %.0f (QJsonDocument parse alone %.0f)\n", megabytes / ourDecode,
                megabytes / qtDecode);
    // A ratio of times, so above 1 means the codec is faster: 0.4 s against 0.1 s prints 4.00.
    std::printf("fresh_buffer_speedup_vs_qjson %.2f\n", qtEncode / freshEncode);
    std::printf("encode_speedup_vs_qjson %.2f\n", qtEncode / ourEncode);
    return 0;
}
