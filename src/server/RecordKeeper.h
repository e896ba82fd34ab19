#pragma once

#include "net/RfbMessage.h"
#include "records/DealRecord.h"
#include "records/GameRecord.h"

#include <string>
#include <utility>
#include <vector>

// A connection that proved a key: its client id and the player it proved, so an answer that
// comes after the connection is gone never reaches a later one with the same id.
struct RecordsRecipient {
    int clientId = 0;
    std::string playerId;
};

// Something the records have to tell clients, handed back to the lobby on its own thread.
struct RecordsAnswer {
    std::vector<RecordsRecipient> to;
    RfbMessage message;
};

// One game as the lobby saw it begin: a fresh unique id, and who sits where.
struct GameStart {
    std::string uid;
    GameRecord game;
    std::array<int, GameRecord::kSeats> pictures{};
};

struct DealEnd {
    std::string gameUid;
    DealRecord deal;
    std::time_t ended = 0;
    // Who is told once the deal is in the database.
    std::vector<RecordsRecipient> announceTo;
};

struct GameEnd {
    std::string uid;
    GameRecord game;
};

// Where the lobby hands what is to be kept: the server's records (RecordWriter), which write
// off the lobby's thread. Every call returns at once; answers come back through
// Lobby::recordsAnswered. Without one (the app's own server, the browser) nothing is kept and
// keys are answered with RfbKeyResult::NoRecords.
class RecordKeeper {
public:
    virtual ~RecordKeeper() = default;

    // The public id of the key when the proof verifies, else empty: a signature check, done at
    // once on the caller's thread.
    virtual std::string verifyKey(const RfbPlayerKey& publicKey, const RfbKeyChallengeBytes& challenge,
                           const RfbKeySignature& signature) const = 0;
    virtual void playerKnown(const std::string& playerId, const std::string& name, int picture) = 0;
    virtual void gameStarted(GameStart start) = 0;
    virtual void dealEnded(DealEnd deal) = 0;
    virtual void gameEnded(GameEnd end) = 0;
    // Answered with an RfbLeaderboardMsg to `asker`; an empty player id has no own rank.
    virtual void leaderboardAsked(RecordsRecipient asker) = 0;
};
