#pragma once

#include "model/CribbageGameState.h"
#include "model/DealShuffle.h"
#include "server/RecordKeeper.h"

#include <ctime>
#include <functional>
#include <optional>

// Who sits in a seat, as the records name them.
struct SeatPlayer {
    bool computer = false;
    // The public id of a person who proved a key; empty otherwise.
    std::string playerId;
    std::string name;
    int picture = 0;
    // The connection to tell when a deal is recorded: 0 for none.
    int clientId = 0;
};

// Follows one room's game from the states it is sent, and hands the records what they keep: the
// game when it begins and ends, and each deal of a game between two people when it ends (the next
// deal begins, or the game is over). It sees every state the room's members are sent, so it
// learns the cards as they are dealt, laid away and pegged, and the points as they are scored,
// by the stage they are scored in. It holds nothing of the room but what it took from the states.
class RoomRecorder {
public:
    using Seats = std::function<SeatPlayer(int handId)>;

    // After each change of the room's game, with who sits where now.
    void observe(const CribbageGameState& game, const Seats& seats, RecordKeeper& keeper, std::time_t now);
    // The seed the deal under way was dealt from (its commitment follows from it), kept with the
    // deal's record; the first seed noted for a deal stands.
    void noteSeed(const DealShuffle::Seed& seed);

private:
    enum class Kind { Pegging, Hand, Crib, Heels };

    struct Game {
        std::string uid;
        bool betweenPeople = false;
        GameRecord record;
        int deals = 0;
        bool over = false;
    };

    void beginGame(const CribbageGameState& game, const Seats& seats, RecordKeeper& keeper, std::time_t now);
    void learnLateKeys(const CribbageGameState& game, const Seats& seats);
    void beginDeal(const CribbageGameState& game);
    void followCards(const CribbageGameState& game);
    void countPoints(const CribbageGameState& game, GameStateStage stage);
    void endDeal(const CribbageGameState& game, const Seats& seats, RecordKeeper& keeper, std::time_t now);
    void endGame(RecordKeeper& keeper, std::time_t now);
    int seatHolding(int cardId) const;

    std::optional<Game> m_game;
    std::optional<DealRecord> m_deal;
    std::array<int, GameRecord::kSeats> m_scores{};
    GameStateStage m_lastStage = STAGE_IDLE;
    bool m_heelsCounted = false;
};
