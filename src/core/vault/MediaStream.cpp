/*
 * Reads a chunked medium in order while worker threads open the chunks ahead. The slots form a
 * ring: a worker fills its slot and settle() marks it ready, read() drains it, and launch() then
 * reuses it for the next unopened chunk. The reader's positions need no lock because only the
 * reading thread uses them after construction.
 */
#include "MediaStream.h"

#include <algorithm>
#include <cstring>

MediaStream::MediaStream(qint64 chunks, qint64 bytes, OpenChunk open, int ahead)
    : m_chunks(chunks)
    , m_bytes(bytes)
    , m_open(std::move(open))
    , m_slots(size_t(std::max(ahead, 1))) {
    // The slot vector keeps its size from here on, so the references held by workers stay valid.
    while (m_launched < m_chunks && m_launched < qint64(m_slots.size()))
        launch();
}

MediaStream::~MediaStream() {
    {
        // Cleared first, so that workers finishing during the joins below no longer call the
        // waker.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_wake = nullptr;
    }
    for (Slot &slot : m_slots) {
        if (slot.worker.joinable())
            slot.worker.join();
    }
}

void MediaStream::launch() {
    const qint64 n = m_launched++;
    // With three slots, chunks 0, 1 and 2 fill them and chunk 3 takes slot 0 again, once chunk 0
    // has been read.
    Slot &slot = m_slots[size_t(n % qint64(m_slots.size()))];
    // The slot's last worker has handed its chunk over already; it is at most on its way out.
    if (slot.worker.joinable())
        slot.worker.join();
    slot.ready = false;
    slot.failure = nullptr;
    slot.bytes = {};
    try {
        slot.worker = std::thread([this, n, &slot] {
            QByteArrayView bytes;
            std::exception_ptr failure;
            try {
                bytes = m_open(n, slot.box);
            } catch (...) {
                failure = std::current_exception();
            }
            settle(slot, bytes, failure);
        });
    } catch (...) {
        // No thread to open it: the reader meets that failure at this chunk.
        settle(slot, {}, std::current_exception());
    }
}

void MediaStream::settle(Slot &slot, QByteArrayView bytes, std::exception_ptr failure) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    slot.bytes = bytes;
    slot.failure = std::move(failure);
    slot.ready = true;
    m_changed.notify_all();
    // The waker runs with the mutex held, so it must not call read(), whenReady() or
    // waitUntilReady() itself; it should only signal the reader.
    if (m_wake)
        m_wake();
}

std::optional<qsizetype> MediaStream::read(char *buffer, qsizetype capacity) {
    if (m_next >= m_chunks)
        return 0;
    Slot &slot = current();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!slot.ready)
            return std::nullopt;
    }
    // Once `ready` was seen under the lock, the worker no longer changes the slot, so it is read
    // without the lock. A failure does not advance `m_next`.
    if (slot.failure)
        std::rethrow_exception(slot.failure);

    // A read stops at the chunk's end: with 10 bytes in the chunk, 8 of them read and a capacity
    // of 5, it returns 2.
    const qsizetype count = std::min(capacity, slot.bytes.size() - m_offset);
    std::memcpy(buffer, slot.bytes.data() + m_offset, size_t(count));
    m_offset += count;
    if (m_offset == slot.bytes.size()) {
        // The chunk is read: its slot takes the next one to open.
        m_offset = 0;
        ++m_next;
        if (m_launched < m_chunks)
            launch();
    }
    return count;
}

void MediaStream::whenReady(std::function<void()> wake) {
    // A chunk that was ready before this call does not trigger the new waker, so read() has to be
    // tried after setting it.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_wake = std::move(wake);
}

void MediaStream::waitUntilReady() {
    if (m_next >= m_chunks)
        return;
    Slot &slot = current();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&slot] { return slot.ready; });
    if (slot.failure)
        std::rethrow_exception(slot.failure);
}
