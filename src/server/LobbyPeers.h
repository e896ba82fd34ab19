#pragma once

#include "net/RfbMessage.h"

#include <string>

// The other servers of a cluster as the lobby sees them: where it asks before it seats a person
// who wants an opponent and finds nobody waiting here, to whom it hands a presented ticket, and
// whom it tells which of its rooms have one person waiting. Every call comes on the lobby's
// thread, and every answer goes back to the lobby on that thread (Lobby::seatHere,
// Lobby::sendElsewhere, Lobby::ticketChecked). Without peers the lobby seats everybody here.
class LobbyPeers {
public:
    virtual ~LobbyPeers() = default;

    // A person on the extension wants an opponent and nobody waits here: true when the peers look
    // for one elsewhere (the lobby then waits for their answer), false to seat them here at once.
    virtual bool lookElsewhere(int clientId) = 0;
    // A ticket a client presented in place of a join.
    virtual void checkTicket(int clientId, const RfbTicket& ticket) = 0;
    // Room `roomId` has one person waiting for an opponent, or no longer has.
    virtual void waitingChanged(int roomId, bool waiting) = 0;
    // A person on the extension asks for a seat back with a token this server does not know:
    // true when the peers look for the seat elsewhere (the lobby then waits for their answer:
    // Lobby::sendElsewhere, Lobby::takeOverRoom and Lobby::reclaimAgain, or
    // Lobby::reclaimAnswered), false to answer at once that it was not kept.
    virtual bool reclaimElsewhere(int clientId, const RfbSeatToken& token) = 0;
    // The friend's table of room `roomId` has the code `code` for `seconds` from now, or (0) no
    // longer has it.
    virtual void codeChanged(const std::string& code, int roomId, int seconds) = 0;
    // A person on the extension gives a friend's code no table here has: true when the peers
    // look for it elsewhere (answered with Lobby::sendElsewhere, or Lobby::joinByCodeHere).
    virtual bool codeElsewhere(int clientId, const std::string& code) = 0;
};
