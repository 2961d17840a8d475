#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A medium made of chunks, restored while it is read: worker threads open the chunks ahead of the reader, in
// order, at most `ahead` at once, so that memory holds that many chunks whatever the length of the medium and
// the reader seldom waits. One thread reads; the workers are joined before the stream goes away.
class MediaStream {
public:
    // Opens chunk `n` into `box` (its buffer, reused from chunk to chunk) and returns where its bytes lie
    // there. Runs on a worker thread; what it throws is what the reader gets at that chunk.
    using OpenChunk = std::function<QByteArrayView(qint64 n, QByteArray &box)>;

    // `bytes` is the length of the whole medium: `open` gives each chunk's bytes, none empty, adding up to
    // exactly that.
    MediaStream(qint64 chunks, qint64 bytes, OpenChunk open, int ahead);
    MediaStream(const MediaStream &) = delete;
    MediaStream &operator=(const MediaStream &) = delete;
    ~MediaStream();

    qint64 size() const { return m_bytes; }

    // Copies the next bytes, at most `capacity`, and says how many; 0 at the end. Nothing while the next
    // chunk is still being opened: the function given to whenReady() is called once it is. Throws what
    // opening the chunk threw, at that chunk and every later read.
    std::optional<qsizetype> read(char *buffer, qsizetype capacity);
    // Called on a worker thread whenever a chunk is ready; never again once this returns with an empty
    // function.
    void whenReady(std::function<void()> wake);
    // Blocks until the next bytes can be read, or throws why they cannot.
    void waitUntilReady();

private:
    struct Slot {
        QByteArray box;
        QByteArrayView bytes;
        bool ready = false;
        std::exception_ptr failure;
        std::thread worker;
    };

    // Starts opening the next chunk in its slot; a chunk that cannot be started is settled as failed.
    void launch();
    // Hands a chunk's outcome to the reader.
    void settle(Slot &slot, QByteArrayView bytes, std::exception_ptr failure);
    Slot &current() { return m_slots[size_t(m_next % qint64(m_slots.size()))]; }

    const qint64 m_chunks;
    const qint64 m_bytes;
    const OpenChunk m_open;
    std::vector<Slot> m_slots;
    // The chunk being read, how much of it has been read, and the next chunk to open.
    qint64 m_next = 0;
    qsizetype m_offset = 0;
    qint64 m_launched = 0;

    // Guards every slot's `ready`, `bytes` and `failure`, and the waker.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_wake;
};
