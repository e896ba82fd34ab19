/*
 * Keeps two maps that mirror each other: from a token's hash to its seat, and from a seat to its
 * hash. Issuing or adopting a token writes both, and forgetting one erases from both, whichever
 * side the search starts from. A token handed in by a client is hashed first and looked up by that
 * hash.
 */
#include "server/SeatTokens.h"

#include "util/SystemRandom.h"

#include <climits>
#include <vector>

SeatTokens::Hash SeatTokens::hashOf(const RfbSeatToken& token)
{
    return Sha256::of(token.data(), token.size());
}

std::optional<RfbSeatToken> SeatTokens::issue(int roomId, int clientId)
{
    // The old token goes first, so when no random bytes can be had the seat is left with no token
    // at all.
    forgetSeat(roomId, clientId);
    RfbSeatToken token;
    Hash hash;
    // 256 random bits never repeat in practice; a repeat is drawn again rather than trusted.
    do {
        if (!SystemRandom::fill(token.data(), token.size())) {
            return std::nullopt;
        }
        hash = hashOf(token);
    } while (m_seats.count(hash) != 0);
    m_seats[hash] = {roomId, clientId};
    m_bySeat[{roomId, clientId}] = hash;
    return token;
}

std::optional<SeatTokens::Seat> SeatTokens::find(const RfbSeatToken& token) const
{
    auto found = m_seats.find(hashOf(token));
    if (found == m_seats.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SeatTokens::forget(const RfbSeatToken& token)
{
    forgetHash(hashOf(token));
}

// The seat's entry is erased first, because its key is read from the record that the second erase
// destroys.
void SeatTokens::forgetHash(const Hash& hash)
{
    auto found = m_seats.find(hash);
    if (found != m_seats.end()) {
        m_bySeat.erase({found->second.roomId, found->second.clientId});
        m_seats.erase(found);
    }
}

std::optional<SeatTokens::Hash> SeatTokens::hashOfSeat(int roomId, int clientId) const
{
    auto found = m_bySeat.find({roomId, clientId});
    if (found == m_bySeat.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SeatTokens::adopt(const Hash& hash, int roomId, int clientId)
{
    forgetSeat(roomId, clientId);
    // The hash may already name another seat. If it named client 7 and is adopted for client 9,
    // client 7's entry must go, or both seats would point to one token.
    forgetHash(hash);
    m_seats[hash] = {roomId, clientId};
    m_bySeat[{roomId, clientId}] = hash;
}

void SeatTokens::forgetSeat(int roomId, int clientId)
{
    auto found = m_bySeat.find({roomId, clientId});
    if (found != m_bySeat.end()) {
        m_seats.erase(found->second);
        m_bySeat.erase(found);
    }
}

void SeatTokens::renameSeat(int roomId, int fromId, int toId)
{
    auto found = m_bySeat.find({roomId, fromId});
    if (found == m_bySeat.end()) {
        return;
    }
    // Copied before the erase, which destroys the entry it lives in. The token itself stays valid;
    // just the id it leads to changes.
    const Hash hash = found->second;
    m_bySeat.erase(found);
    m_seats[hash].clientId = toId;
    m_bySeat[{roomId, toId}] = hash;
}

void SeatTokens::forgetInRoomUnless(int roomId, const std::function<bool(int clientId)>& keep)
{
    std::vector<int> gone;
    // Pairs sort by room and then by client, so a room's seats lie side by side, starting at the
    // lowest possible client id. The ids are collected first because forgetSeat erases from the
    // map being walked.
    for (auto it = m_bySeat.lower_bound({roomId, INT_MIN}); it != m_bySeat.end() && it->first.first == roomId; ++it) {
        if (!keep(it->first.second)) {
            gone.push_back(it->first.second);
        }
    }
    for (int clientId : gone) {
        forgetSeat(roomId, clientId);
    }
}

void SeatTokens::forgetRoom(int roomId)
{
    forgetInRoomUnless(roomId, [](int) { return false; });
}

void SeatTokens::clear()
{
    m_seats.clear();
    m_bySeat.clear();
}
