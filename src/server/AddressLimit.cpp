/*
 * Counts open connections per address through move-only slots: take adds one and hands out a Slot,
 * whose end subtracts it again. Each entry also carries the refusal count and log allowance, so it
 * may outlive its last connection until sweep drops it. Slots point back at their AddressLimit,
 * which must therefore outlive them.
 */
#include "server/AddressLimit.h"

#include "util/ServerLog.h"

#include <utility>

namespace {

std::string refusalLine(const std::string& address, long refused)
{
    std::string line = "Connection refused: max_connections_per_address reached for " + address;
    if (refused > 1) {
        line += " (" + std::to_string(refused) + " refused since the last line)";
    }
    return line;
}

} // namespace

// The source loses its owner, so just one of the two slots gives the place back.
AddressLimit::Slot::Slot(Slot&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr)), m_address(std::move(other.m_address))
{
}

AddressLimit::Slot& AddressLimit::Slot::operator=(Slot&& other) noexcept
{
    if (this != &other) {
        // Gives back the place held so far before taking over the other's.
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_address = std::move(other.m_address);
    }
    return *this;
}

AddressLimit::Slot::~Slot()
{
    release();
}

void AddressLimit::Slot::release()
{
    if (m_owner != nullptr) {
        std::exchange(m_owner, nullptr)->release(m_address);
    }
}

void AddressLimit::Slot::log(int level, const std::string& line, time_t now)
{
    if (m_owner == nullptr) {
        ServerLog::log(level, line);
        return;
    }
    // The entry exists already: it is not erased while this slot is counted in it.
    m_owner->m_entries[m_address].lines.log(level, line, now);
}

std::optional<AddressLimit::Slot> AddressLimit::take(const std::string& address, int limit, time_t now)
{
    if (address.empty()) {
        // This slot has no owner, so it is not counted and its release does nothing.
        return Slot();
    }
    // Comes before the lookup, because sweeping could erase the entry that the reference below
    // points to.
    sweep(now);
    Entry& entry = m_entries[address];
    if (limit > 0 && entry.open >= limit) {
        ++entry.refusedUnlogged;
        // The first refusal says so at once; a flood of them then costs one line a minute.
        if (entry.lastLogged == 0 || now - entry.lastLogged >= kLogInterval) {
            // Refusals at seconds 100, 110, 120 and 165 write two lines: one at 100, and one at
            // 165 that counts 3.
            ServerLog::log(LOGLEVEL_INFO, refusalLine(address, entry.refusedUnlogged));
            entry.refusedUnlogged = 0;
            entry.lastLogged = now;
        }
        return std::nullopt;
    }
    ++entry.open;
    return Slot(this, address);
}

int AddressLimit::openFrom(const std::string& address) const
{
    auto found = m_entries.find(address);
    return found == m_entries.end() ? 0 : found->second.open;
}

void AddressLimit::release(const std::string& address)
{
    auto found = m_entries.find(address);
    if (found == m_entries.end()) {
        return;
    }
    // An address that was refused or logged about lately is kept, so closing and reopening does
    // not reset its allowance.
    if (--found->second.open <= 0 && found->second.lastLogged == 0 && !found->second.lines.used()) {
        m_entries.erase(found);
    }
}

void AddressLimit::sweep(time_t now)
{
    if (now - m_lastSweep < kLogInterval) {
        return;
    }
    m_lastSweep = now;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool idle =
            it->second.open <= 0 && now - it->second.lastLogged >= kLogInterval && it->second.lines.idle(now);
        // Refusals not yet written would be lost with the entry, so they are logged before it is
        // erased.
        if (idle && it->second.refusedUnlogged > 0) {
            ServerLog::log(LOGLEVEL_INFO, refusalLine(it->first, it->second.refusedUnlogged));
        }
        if (idle) {
            it->second.lines.flush("connections from " + it->first);
        }
        it = idle ? m_entries.erase(it) : std::next(it);
    }
}
