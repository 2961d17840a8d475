#include "SerialQueue.h"

SerialQueue::SerialQueue() {
    // One thread takes the queued work first in, first out; it stays for the queue's life.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

SerialQueue::~SerialQueue() {
    drain();
}

void SerialQueue::post(std::function<void()> work) {
    m_pool.start(std::move(work));
}

void SerialQueue::drain() {
    m_pool.waitForDone();
}
