/*
 * Queues outgoing messages in order and bounds the backlog by dropping chat and superseded
 * messages. A sender takes the waiting pieces from peek(), then passes consume() the number of
 * bytes that went out. m_head and m_headSent mark how far sending has got, and m_size counts the
 * bytes still to go, so whatever removes unsent bytes must lower it too.
 */
#include "net/OutputQueue.h"

#include <algorithm>

OutputQueue::Push OutputQueue::push(const char* bytes, std::size_t length, Kind kind)
{
    if (kind == Kind::Chat) {
        if (m_size > kChatBacklogLimit) {
            return Push::ChatDropped;
        }
    }
    // Runs before the size check, so the bytes of the replaced message no longer count against the
    // limit.
    const bool replaced = kind != Kind::Essential && kind != Kind::Chat && dropUnsent(kind);
    if (kind != Kind::Chat && m_size > kMaxQueuedBytes) {
        dropUnsentChat();
        if (m_size > kMaxQueuedBytes) {
            return Push::Full;
        }
    }
    m_entries.push_back({std::string(bytes, length), kind});
    m_size += length;
    return replaced ? Push::Replaced : Push::Queued;
}

// The pointers lead into the queued strings, so they must be used before the queue is next
// changed.
int OutputQueue::peek(const char** data, std::size_t* lengths, int max) const
{
    int n = 0;
    for (std::size_t i = m_head; i < m_entries.size() && n < max; ++i, ++n) {
        const std::size_t skip = i == m_head ? m_headSent : 0;
        data[n] = m_entries[i].bytes.data() + skip;
        lengths[n] = m_entries[i].bytes.size() - skip;
    }
    return n;
}

void OutputQueue::consume(std::size_t count)
{
    count = std::min(count, m_size);
    m_size -= count;
    while (count > 0) {
        // With entries of 10 and 20 bytes and 4 already sent, consuming 10 finishes the first (6
        // left) and sets m_headSent to 4 in the second.
        const std::size_t left = m_entries[m_head].bytes.size() - m_headSent;
        if (count < left) {
            m_headSent += count;
            break;
        }
        count -= left;
        ++m_head;
        m_headSent = 0;
    }
    if (m_size == 0) {
        clear();
    } else if (m_head > 64 && m_head * 2 > m_entries.size()) {
        // Waiting until over half the entries are spent keeps the cost of shifting the rest low;
        // m_headSent still fits, as the same entry becomes index 0.
        m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
}

void OutputQueue::clear()
{
    // Gives the memory back: most clients are idle most of the time.
    std::vector<Entry>().swap(m_entries);
    m_head = 0;
    m_headSent = 0;
    m_size = 0;
}

bool OutputQueue::dropUnsent(Kind kind)
{
    // There is at most one: every push of the kind drops the one before.
    for (std::size_t i = firstUnsent(); i < m_entries.size(); ++i) {
        if (m_entries[i].kind == kind) {
            m_size -= m_entries[i].bytes.size();
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

void OutputQueue::dropUnsentChat()
{
    // The entry at the head may be half sent; it must go out whole.
    auto from = m_entries.begin() + static_cast<std::ptrdiff_t>(std::min(firstUnsent(), m_entries.size()));
    // A partition keeps the chat entries intact at the end, so their sizes can still be
    // subtracted, and stability preserves the sending order of the others.
    auto kept = std::stable_partition(from, m_entries.end(), [](const Entry& e) { return e.kind != Kind::Chat; });
    for (auto it = kept; it != m_entries.end(); ++it) {
        m_size -= it->bytes.size();
    }
    m_entries.erase(kept, m_entries.end());
}
