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

// The bytes per element of the last list split, for sizing the next one's parts: a part's writer that has
// to grow copies its text again each time.
std::atomic<qsizetype> lastBytesPerElement = 0;

// The buffers of the last list's parts, kept by the thread that wrote it for its next: a long list is saved
// again at every change, and memory fresh from the system costs about as much to fault in as writing the text
// into it. Fresh buffers come from the worker threads' own heaps, which give little of it back.
thread_local std::vector<QByteArray> spareBuffers;
constexpr qsizetype spareBudget = 16 * 1024 * 1024;

// One list being written. Shared with the workers, as one may start only after the list is written (and
// then finds no part left).
struct Job {
    Job(const void *write, JsonListSplitter::PartWriter partWriter, JsonWriter::Slashes slashes,
        qsizetype count, qsizetype parts)
        : write(write)
        , partWriter(partWriter)
        , slashes(slashes)
        , count(count)
        , parts(parts)
        , partBytes(std::max<qsizetype>(4096, lastBytesPerElement.load() * count / parts * 5 / 4))
        , unfinished(parts)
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
    if (parts < 2) {
        partWriter(write, w, 0, count);
        return;
    }
    const auto job = std::make_shared<Job>(write, partWriter, w.slashes(), count, parts);
    for (qsizetype part = 1; part < parts && !spareBuffers.empty(); ++part) {
        job->texts[size_t(part)] = std::move(spareBuffers.back());
        spareBuffers.pop_back();
    }
    QThreadPool *const pool = workers();
    const qsizetype helpers = std::min<qsizetype>(parts - 1, pool->maxThreadCount());
    for (qsizetype helper = 0; helper < helpers; ++helper)
        pool->start([job] { job->work(); });

    std::exception_ptr error;
    try {
        partWriter(write, w, 0, job->from(1));
    } catch (...) {
        error = std::current_exception();
    }
    job->finish();
    job->work();
    job->waitForAll();

    for (qsizetype part = 1; part < parts && !error; ++part)
        error = job->errors[size_t(part)];
    if (error)
        std::rethrow_exception(error);
    const qsizetype start = w.size();
    for (qsizetype part = 1; part < parts; ++part)
        w.raw(job->texts[size_t(part)]);
    lastBytesPerElement = (w.size() - start) / (count - job->from(1));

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
