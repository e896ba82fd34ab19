#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The messages waiting to go out to one client, whole and in order.
//
// A client that reads slowly must not be pushed off the table by what others do: at most one game
// state, one client list and one turn-limit notice wait for it at a time (a newer one replaces one
// not yet begun, since only the latest counts), chat lines are queued only while the queue is
// short, and when anything else finds the queue over its limit, the chat lines not yet begun are
// dropped to make room before the client is given up on. Only a client that cannot take even its
// games is refused.
class OutputQueue {
public:
    enum class Kind {
        // Replies and pings: every one must arrive.
        Essential,
        // Chat lines: the first to go when the client falls behind.
        Chat,
        // Messages only the latest of which counts: each replaces one of its kind not yet begun.
        GameState,
        ClientList,
        TurnLimit,
    };
    enum class Push {
        Queued,
        // Queued in the place of one of its kind that had not begun to go out.
        Replaced,
        // A chat line the backed-up client will not get.
        ChatDropped,
        // The queue holds more than kMaxQueuedBytes even without its chat: nothing was queued.
        Full,
    };

    // A queue holding more than this refuses (one holding exactly this still accepts).
    static constexpr std::size_t kMaxQueuedBytes = 9999;
    // Chat lines are queued only while at most this much waits, keeping the rest for games.
    static constexpr std::size_t kChatBacklogLimit = 4999;

    Push push(const char* bytes, std::size_t length, Kind kind);
    // Bytes not yet sent.
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The unsent bytes as up to `max` pieces, front first: fills `data` and `lengths`, returns
    // how many pieces.
    int peek(const char** data, std::size_t* lengths, int max) const;
    // Marks the first `count` unsent bytes as sent.
    void consume(std::size_t count);
    void clear();

private:
    struct Entry {
        std::string bytes;
        Kind kind;
    };
    // Drops the chat lines of which nothing was sent yet.
    void dropUnsentChat();
    // Drops the entry of that kind of which nothing was sent yet, if there is one; true if it did.
    bool dropUnsent(Kind kind);
    std::size_t firstUnsent() const { return m_headSent > 0 ? m_head + 1 : m_head; }

    // Entries from m_head on are unsent or partly sent.
    std::vector<Entry> m_entries;
    std::size_t m_head = 0;
    // Bytes of the entry at m_head already sent.
    std::size_t m_headSent = 0;
    std::size_t m_size = 0;
};
