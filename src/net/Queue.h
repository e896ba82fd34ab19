#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

// A thread-safe byte queue: grows at the back, is taken from the front. Every operation holds the
// queue's own mutex for its whole duration. Waiters sleep on a condition variable that every
// enqueue and interrupt() wakes, so a consumer never polls.
class Queue {
public:
    void enqueue(const unsigned char* data, int length);
    // Appends in one piece only while the queue holds at most `limit` bytes; returns whether it did.
    bool enqueueIfAtMost(const unsigned char* data, int length, int limit);
    // Copies the first `length` bytes to `out` and removes them. The caller has made sure they are
    // there; should fewer be held, only those are taken. Returns the number taken.
    int dequeue(unsigned char* out, int length);
    // Takes the first `length` bytes only if they are all there, in one step, so a clear() by
    // another thread can never make the take come back short; returns whether it did.
    bool dequeueIfAtLeast(unsigned char* out, int length);
    int size() const;
    void clear();

    // Waits until the queue holds at least `count` bytes, at most `timeout`; returns at once, and
    // from then on, after interrupt(). True when the bytes are there.
    bool waitForBytes(int count, std::chrono::milliseconds timeout);
    // Ends every present and future wait: the owner is shutting down.
    void interrupt();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<unsigned char> m_bytes;
    bool m_interrupted = false;
};
