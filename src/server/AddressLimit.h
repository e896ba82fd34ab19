#pragma once

#include "server/LogAllowance.h"

#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>

// How many connections each peer address holds, so one address cannot take every slot. A
// connection holds a Slot for as long as it is open; the slot gives its place back when it goes.
// A refusal is logged at level 2 once a minute per address, the next line counting those between.
// What the connections of one address cause the log to say about them (their ends, their faults)
// shares one LogAllowance, so a flood of short connections costs a line a minute.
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
        // A line about this connection, under its address's allowance; written as it is when
        // the connection has no address.
        void log(int level, const std::string& line, time_t now);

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
        LogAllowance lines;
    };
    void release(const std::string& address);
    // Forgets addresses with nothing open whose last line is more than a minute old.
    void sweep(time_t now);

    std::unordered_map<std::string, Entry> m_entries;
    time_t m_lastSweep = 0;
};
