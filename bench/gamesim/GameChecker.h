#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

class GameRoom;
class RFBGameStateClass;

// Watches one room from outside, the way the server sees it after each call, and records every
// broken rule of the game: a card twice or lost, a score that moved without a score line, a game
// that ended below 121 or went on past it, and (for tables of computer players only, whose pace
// is fixed) a stage left too early or held too long.
class GameChecker {
public:
    explicit GameChecker(bool checkTiming) : m_checkTiming(checkTiming) {}

    // To be called after every call into the room; changed is what the call reported, and is
    // read only for the pace. Takes the score lines the way the server's broadcast does and
    // then empties them, so every line is counted once.
    void observe(GameRoom& room, bool changed);

    // A seat passed to a new id (a computer player took over a leaver's seat): its points go along.
    void seatPassed(int fromId, int toId);

    const std::vector<std::string>& violations() const { return m_violations; }
    int gamesFinished() const { return m_gamesFinished; }
    long dealsInFinishedGames() const { return m_dealsInFinishedGames; }
    // How many times pegging and the shows were reached, so a test can see it got that far.
    int peggingsSeen() const { return m_peggingsSeen; }
    int showsSeen() const { return m_showsSeen; }

private:
    void fail(const std::string& what);
    void checkCards(GameRoom& room);
    void checkShownHands(RFBGameStateClass& game, int stage);
    void checkScores(GameRoom& room);
    void checkPace(int stage, bool changed, time_t now);

    bool m_checkTiming;
    std::vector<std::string> m_violations;
    int m_previousStage = -1;
    // The last stage before the game-over stages, to know whether the shows had begun.
    int m_lastPlayStage = -1;
    time_t m_lastChange = 0;
    time_t m_gameStart = 0;
    bool m_gameOverSeen = false;
    int m_dealsThisGame = 0;
    std::map<int, int> m_linePoints;
    int m_gamesFinished = 0;
    long m_dealsInFinishedGames = 0;
    int m_peggingsSeen = 0;
    int m_showsSeen = 0;
};
