/*
 * Saves changed rooms to the snapshot sink and rebuilds rooms from what was saved. A change only
 * queues the room's id; takeSnapshots later writes the queued rooms in one go, so several changes
 * in between cost one save. restoreRoom goes the other way and queues the rebuilt room again if a
 * person belongs to it.
 */
#include "server/Lobby.h"

#include "util/Clock.h"

#include <algorithm>
#include <utility>

// The pending flag keeps a room from being queued twice; takeSnapshots clears it.
void Lobby::snapshotLater(GameRoom* r)
{
    if (m_snapshots != nullptr && !r->m_snapshotPending) {
        r->m_snapshotPending = true;
        m_snapshotsDue.push_back(r->m_roomId);
    }
}

void Lobby::takeSnapshots()
{
    if (m_snapshotsDue.empty()) {
        return;
    }
    const time_t now = Clock::now();
    // The queue is emptied before the loop runs, so the loop never walks a list that is being
    // added to.
    for (int roomId : std::exchange(m_snapshotsDue, {})) {
        // A room removed since it changed has told the sink already.
        GameRoom* r = room(roomId);
        if (r == nullptr || m_snapshots == nullptr) {
            continue;
        }
        r->m_snapshotPending = false;
        // A game among computer players, or with nobody seated yet, is not worth keeping.
        if (!r->hasPerson()) {
            // Removes an earlier snapshot once, when the last person has gone; the flag spares the
            // sink further calls.
            if (r->m_snapshotStored) {
                m_snapshots->removeRoom(roomId);
                r->m_snapshotStored = false;
            }
            continue;
        }
        ++r->m_snapshotSequence;
        RoomSnapshot snapshot = r->snapshot(now);
        std::vector<int> seats = r->m_players;
        for (const GameRoom::HeldSeat& held : r->m_heldSeats) {
            seats.push_back(held.clientId);
        }
        for (int seatId : seats) {
            // Only a token's hash is put in the snapshot. Seats without a token are left out.
            if (const std::optional<SeatTokens::Hash> hash = m_seatTokens.hashOfSeat(roomId, seatId)) {
                snapshot.tokens.push_back({seatId, *hash});
            }
        }
        m_snapshots->saveRoom(roomId, r->m_snapshotSequence, snapshot.encode());
        r->m_snapshotStored = true;
    }
}

// Never lowers the counter: with 3 next, a restored room 7 makes it 8, and a restored room 5 then
// leaves it at 8.
void Lobby::keepRoomIdsAbove(int roomId)
{
    m_nextRoomId = std::max(m_nextRoomId, roomId + 1);
}

bool Lobby::restoreRoom(const RoomSnapshot& snapshot)
{
    const int roomId = snapshot.roomId;
    if (roomId <= 0 || room(roomId) != nullptr) {
        return false;
    }
    keepRoomIdsAbove(roomId);
    const time_t now = Clock::now();
    auto owned = std::make_unique<GameRoom>(0, snapshot.singlePlayer, m_settings, m_metrics);
    GameRoom* r = owned.get();
    r->restore(snapshot, now);
    r->setThinker(m_thinker);
    for (const RoomSnapshot::SeatToken& token : snapshot.tokens) {
        m_seatTokens.adopt(token.hash, roomId, token.seatId);
    }
    const auto hasToken = [this, roomId](int clientId) { return m_seatTokens.hashOfSeat(roomId, clientId).has_value(); };
    // The tokens must be adopted before this, as hasToken looks them up. A seat that gets a new
    // number here takes its token along.
    for (const auto& [from, to] : r->holdEverySeat(now, hasToken)) {
        m_seatTokens.renameSeat(roomId, from, to);
    }
    // Nobody is at the table to read what became of the seats.
    r->takeNotices();
    m_rooms[roomId] = std::move(owned);
    m_roomIndex[roomId] = r;
    // Must follow the renaming: a token still under its seat's old number could be taken for stale
    // and dropped.
    forgetStaleTokens(r);
    // The store holds this room's snapshot; the next one says the seats are held.
    r->m_snapshotStored = true;
    // The room is already in both maps here, so this false does not mean that nothing was changed.
    if (!r->hasPerson()) {
        roomChanged(r);
        return false;
    }
    snapshotLater(r);
    roomChanged(r);
    return true;
}
