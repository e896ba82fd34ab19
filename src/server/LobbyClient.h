#pragma once

#include "net/RfbClientInfo.h"
#include "server/CodeGuesses.h"
#include "net/RfbMessage.h"
#include "server/LogAllowance.h"

#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>

// One admitted client as the lobby knows it: its record, where it sits, and its allowances of
// chat and of messages its room must answer.
struct LobbyClient {
    RfbClientInfo info;
    // It answered the extended version text.
    bool extension = false;
    // It came on a TCP connection of its own (not a browser's WebSocket, not the app's in-memory
    // pair): it can follow a redirect to another server.
    bool onTcp = false;
    // It sent its record; until then it can join nothing.
    bool identified = false;
    // The room it sits in; 0 for none.
    int roomId = 0;
    // It asked for an opponent and the lobby's peers look for one on another server; it is seated
    // when they answer.
    bool awaitingPeers = false;
    time_t chatWindowStart = 0;
    int chatLinesInWindow = 0;
    bool chatDropLogged = false;
    // Messages the room answers to all its members (OKs, moves, reclaims, identities) in the
    // current window, and when that window began.
    time_t answerWindowStart = 0;
    int answersInWindow = 0;
    // Friends' codes it gave that led nowhere.
    CodeGuesses guesses;
    // Player keys (docs/protocol.md): the challenge open on this connection, good for one proof,
    // and the public id of the key it proved (empty: none, the records know it not).
    std::optional<RfbKeyChallengeBytes> keyChallenge;
    std::string playerId;
    // Challenges given so far: each proof costs the loop a signature check, so a connection gets
    // only a few.
    int keyChallenges = 0;
    // What it makes the log say: a line, then a count once a minute.
    LogAllowance log;
};

// Every admitted client, by client id.
using LobbyClients = std::unordered_map<int, LobbyClient>;
