#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>

// How many connections each peer address holds, so one address cannot take every slot. A
// connection holds a Slot for as long as it is open; the slot gives its place back when it goes.
// A refusal is logged at level 2 once a minute per address, the next line counting those between.
class AddressLimit {
public:
    class Slot {
    public:
        Slot() = default;
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&& other) noexcept;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot();

    private:
        friend class AddressLimit;
        Slot(AddressLimit* owner, std::string address) : m_owner(owner), m_address(std::move(address)) {}
        void release();
        AddressLimit* m_owner = nullptr;
        std::string m_address;
    };

    // A place for one more connection from `address`, or nothing when it holds `limit` already.
    // An empty address (a stream of the process itself) and a limit of 0 are never refused.
    std::optional<Slot> take(const std::string& address, int limit, time_t now);
    // Connections open from `address`.
    int openFrom(const std::string& address) const;

    static constexpr time_t kLogInterval = 60;

private:
    struct Entry {
        int open = 0;
        // Refusals since the last line, and when that line was written (0: none yet).
        long refusedUnlogged = 0;
        time_t lastLogged = 0;
    };
    void release(const std::string& address);
    // Forgets addresses with nothing open whose last line is more than a minute old.
    void sweep(time_t now);

    std::unordered_map<std::string, Entry> m_entries;
    time_t m_lastSweep = 0;
};
