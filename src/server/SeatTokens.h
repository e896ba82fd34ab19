#pragma once

#include "net/RfbExtensionMessages.h"
#include "util/Sha256.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>

// The core's reconnect identities: which seat each token names, as (room id, client id). The
// client id is the seat's person while connected and the id their held seat is kept under after a
// drop. A token is issued to a person on the extension when they take a seat, spent when the seat
// is given back, and forgotten once the seat is no longer theirs to take back. Tokens are secrets:
// only their hashes are kept, so nothing here can log, report or store one.
class SeatTokens {
public:
    struct Seat {
        int roomId;
        int clientId;
    };
    using Hash = Sha256::Digest;
    static Hash hashOf(const RfbSeatToken& token);

    // A fresh token for the seat, replacing any it had; nothing when the system gave no random
    // bytes (the person then cannot take the seat back).
    std::optional<RfbSeatToken> issue(int roomId, int clientId);
    std::optional<Seat> find(const RfbSeatToken& token) const;
    void forget(const RfbSeatToken& token);
    void forgetSeat(int roomId, int clientId);
    // The seat's token now names it by another id; nothing when the seat has none.
    void renameSeat(int roomId, int fromId, int toId);
    // Forgets every token of the room whose client id `keep` turns down.
    void forgetInRoomUnless(int roomId, const std::function<bool(int clientId)>& keep);
    void forgetRoom(int roomId);
    // For a room's snapshot and its restoring: the hash of the seat's token, and a seat named by
    // a hash kept from before (replacing any token the seat had).
    std::optional<Hash> hashOfSeat(int roomId, int clientId) const;
    void adopt(const Hash& hash, int roomId, int clientId);
    void clear();
    std::size_t size() const { return m_seats.size(); }

private:
    void forgetHash(const Hash& hash);

    std::map<Hash, Seat> m_seats;
    // (room id, client id) to its token's hash: one token per seat.
    std::map<std::pair<int, int>, Hash> m_bySeat;
};
