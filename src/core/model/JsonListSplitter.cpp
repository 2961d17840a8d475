#include "JsonListSplitter.h"

#include "JsonWriter.h"

#include <QByteArray>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

namespace {

// Threads of their own: the shared pool runs file and media work that may keep every thread busy for long.
QThreadPool *startWorkers() {
    static QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    return &pool;
}

QThreadPool *workers() {
    static QThreadPool *const pool = startWorkers();
    return pool;
}

// The buffers of the last list's parts, kept by the thread that wrote it for its next: a long list is saved
// again at every change, and memory fresh from the system costs about as much to fault in as writing the text
// into it. Fresh buffers come from the worker threads' own heaps, which give little of it back. A list whose
// parts would not fit is written on the calling thread alone, straight into its writer's buffer, which is
// kept from save to save: a workspace with portraits is mostly Base64, written fast enough by one thread.
thread_local std::vector<QByteArray> spareBuffers;
constexpr qsizetype spareBudget = 16 * 1024 * 1024;

// One list being written. Shared with the workers, as one may start only after the list is written (and
// then finds no part left).
struct Job {
    Job(const void *write, JsonListSplitter::PartWriter partWriter, JsonWriter::Slashes slashes,
        qsizetype count, qsizetype parts, qsizetype partBytes)
        : write(write)
        , partWriter(partWriter)
        , slashes(slashes)
        , count(count)
        , parts(parts)
        , partBytes(partBytes)
        , unfinished(parts - 1)
        , texts(size_t(parts))
        , errors(size_t(parts)) {}

    qsizetype from(qsizetype part) const { return count * part / parts; }

    // Writes parts while any are left.
    void work() {
        for (;;) {
            const qsizetype part = next.fetch_add(1);
            if (part >= parts)
                return;
            try {
                QByteArray &text = texts[size_t(part)];
                JsonWriter writer = text.capacity() >= partBytes ? JsonWriter(std::move(text), slashes)
                                                                 : JsonWriter(partBytes, slashes);
                writer.setSplitsLists(false);
                partWriter(write, writer, from(part), from(part + 1));
                texts[size_t(part)] = writer.take();
            } catch (...) {
                errors[size_t(part)] = std::current_exception();
            }
            finish();
        }
    }

    void finish() {
        if (unfinished.fetch_sub(1) == 1)
            unfinished.notify_all();
    }

    void waitForAll() {
        for (qsizetype left = unfinished.load(); left != 0; left = unfinished.load())
            unfinished.wait(left);
    }

    // The caller's, valid until every part has ended.
    const void *const write;
    const JsonListSplitter::PartWriter partWriter;
    const JsonWriter::Slashes slashes;
    const qsizetype count;
    const qsizetype parts;
    const qsizetype partBytes;
    // The first part is the caller's.
    std::atomic<qsizetype> next = 1;
    std::atomic<qsizetype> unfinished;
    std::vector<QByteArray> texts;
    std::vector<std::exception_ptr> errors;
};

} // namespace

qsizetype JsonListSplitter::partCount(qsizetype count) {
    if (count < smallest)
        return 1;
    // A few parts per thread, so that a thread held up elsewhere leaves its share to the others.
    static const qsizetype most = 4 * std::max(1, QThread::idealThreadCount());
    return std::max<qsizetype>(2, std::min(count / shortestPart, most));
}

void JsonListSplitter::writeParts(JsonWriter &w, qsizetype count, PartWriter partWriter, const void *write) {
    const qsizetype parts = partCount(count);
    const qsizetype first = count / parts;
    // The first part goes straight into `w` and tells how long the others will be.
    const qsizetype start = w.size();
    partWriter(write, w, 0, first);
    const qsizetype firstBytes = w.size() - start;
    if (parts < 2 || firstBytes * (parts - 1) > spareBudget) {
        partWriter(write, w, first, count);
        return;
    }

    const auto job =
        std::make_shared<Job>(write, partWriter, w.slashes(), count, parts, firstBytes + firstBytes / 4 + 64);
    for (qsizetype part = 1; part < parts && !spareBuffers.empty(); ++part) {
        job->texts[size_t(part)] = std::move(spareBuffers.back());
        spareBuffers.pop_back();
    }
    QThreadPool *const pool = workers();
    const qsizetype helpers = std::min<qsizetype>(parts - 1, pool->maxThreadCount());
    for (qsizetype helper = 0; helper < helpers; ++helper)
        pool->start([job] { job->work(); });
    job->work();
    job->waitForAll();

    for (qsizetype part = 1; part < parts; ++part) {
        if (job->errors[size_t(part)])
            std::rethrow_exception(job->errors[size_t(part)]);
    }
    for (qsizetype part = 1; part < parts; ++part)
        w.raw(job->texts[size_t(part)]);

    qsizetype kept = 0;
    for (const QByteArray &spare : spareBuffers)
        kept += spare.capacity();
    for (qsizetype part = parts - 1; part >= 1; --part) {
        QByteArray &text = job->texts[size_t(part)];
        if (kept + text.capacity() > spareBudget)
            break;
        kept += text.capacity();
        spareBuffers.push_back(std::move(text));
    }
}
