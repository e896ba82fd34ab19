#pragma once

#include "app/AppRecords.h"
#include "model/GameStateStage.h"
#include "screens/GameViewListener.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

class RFBGameStateClass;

// Keeps the games of one visit to the table in the app's records, from what the player's own
// client saw: each game once its first deal is dealt, each deal once its crib has been shown (or the
// game ended in it), each game's end. The opponent's cards are known from the shows, where they are
// face up, and the crib's from its show; the pegging is the table's cards in the order they came.
// Points are the changes of the seats' scores, by the stage they came in. A table left half way
// keeps the deals it finished and a game with no winner. UI thread only.
class GameRecorder : public GameViewListener {
public:
    // Whether the table plays on the online server (not the app's own), asked as each game begins.
    using OnlineCheck = std::function<bool()>;

    // `records` outlives the recorder. Without a check every game counts as offline.
    explicit GameRecorder(AppRecords& records, OnlineCheck online = {});

    void gameViewChanged(const GameView& view, Change change) override;

    // The game being kept now, once its first deal came.
    std::optional<long long> currentGameId() const { return m_gameId; }

private:
    // Where a change of score came from.
    enum class Kind { Pegging, Hand, Crib };
    // A show the state holds up: of each seat's four cards, and then of the crib.
    struct Show {
        Kind kind;
        // The seats whose kept four are face up.
        std::vector<int> handsShown;
    };

    // The show on the table: told by the stage, or in a game that ended in a show (whose state
    // says only that the game is over) by what lies face up.
    std::optional<Show> showIn(const RFBGameStateClass& state) const;
    void onState(const GameView& view);
    // The two seats, in the state's order; false while the table has fewer.
    bool findSeats(const RFBGameStateClass& state, int myId);
    void startGame(const GameView& view);
    void startDeal(const RFBGameStateClass& state);
    void observeDeal(const RFBGameStateClass& state);
    void addPoints(const RFBGameStateClass& state);
    void finishDeal();
    void finishGame(const RFBGameStateClass& state);
    int seatOfId(int handId) const;

    AppRecords& m_records;
    OnlineCheck m_online;
    std::optional<long long> m_gameId;
    GameRecord m_game;
    // The seats' hand ids, seat 0 first.
    std::array<int, 2> m_seatIds{};
    int m_mySeat = 0;
    bool m_haveSeats = false;
    // The deal under way, while there is one.
    std::optional<DealRecord> m_deal;
    int m_dealsInGame = 0;
    // The four cards each seat kept, once seen.
    std::array<std::vector<int>, 2> m_kept;
    std::array<int, 2> m_lastScores{};
    GameStateStage m_lastStage = STAGE_IDLE;
    Kind m_kind = Kind::Pegging;
    bool m_gameOver = false;
};
