#pragma once

#include "model/BotLevel.h"

#include <array>
#include <map>

class GameRoom;

// What one side of a match scored, summed over every deal it played.
struct SideTotals {
    long pegging = 0;
    long hand = 0;
    long crib = 0;
    long heels = 0;
    long wins = 0;
    // Games it won with the other side below 91.
    long skunks = 0;
};

struct MatchTotals {
    std::array<SideTotals, 2> side{};
    long games = 0;
    long deals = 0;

    void add(const MatchTotals& other);
};

// Referees a match between two computer levels in one room: gives the seats their levels, lets
// them take the first crib in turn from game to game, and sums each side's points by where they
// were made (pegging, hand, crib, his heels), its wins and its skunks. Reads the score lines
// before the rule checker takes them.
class MatchRecorder {
public:
    MatchRecorder(GameRoom& room, BotLevel levelA, BotLevel levelB);

    // To be called after every call into the room, with the stage it was in before the call.
    void observe(int stageBefore);

    const MatchTotals& totals() const { return m_totals; }

private:
    int sideOf(int seatId) const;

    GameRoom& m_room;
    std::array<int, 2> m_seat{};
    MatchTotals m_totals;
    bool m_gameCounted = false;
    long m_gamesStarted = 0;
};
