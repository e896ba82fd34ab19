/*
 * Turns the two final scores and the games won so far into the facts of a finished game, then
 * words them from the player's side. from() settles winner, loser and skunk once, and title() and
 * message() only read those fields.
 */
#include "screens/GameOverFacts.h"

namespace {

// A loser short of these is skunked, or double skunked.
constexpr int kSkunkLine = 91;
constexpr int kDoubleSkunkLine = 61;

// Only 1 takes the singular: 1 gives "1 point", 0 gives "0 points".
std::string points(int n)
{
    return std::to_string(n) + (n == 1 ? " point" : " points");
}

}  // namespace

GameOverFacts GameOverFacts::from(int myScore, int theirScore, const std::string& theirName, int gamesMine, int gamesTheirs)
{
    GameOverFacts facts;
    facts.won = myScore >= theirScore;
    facts.winnerScore = facts.won ? myScore : theirScore;
    facts.loserScore = facts.won ? theirScore : myScore;
    // The lower line must be tested first, since a score under 61 is also under 91. A loser on 60
    // is a Double, on 61 or 90 a Single, on 91 None.
    facts.skunk = facts.loserScore < kDoubleSkunkLine ? Skunk::Double
                  : facts.loserScore < kSkunkLine     ? Skunk::Single
                                                      : Skunk::None;
    facts.theirName = theirName.empty() ? "The other player" : theirName;
    facts.gamesMine = gamesMine;
    facts.gamesTheirs = gamesTheirs;
    return facts;
}

std::string GameOverFacts::title() const
{
    return won ? "You Win" : "You Lost";
}

std::string GameOverFacts::message() const
{
    const std::string score = std::to_string(winnerScore) + " to " + std::to_string(loserScore);
    std::string text = (won ? "You won " : theirName + " won ") + score + ", by " + points(margin()) + ".";
    if (skunk == Skunk::Double) {
        text += won ? "\nA double skunk!" : "\nA double skunk against you.";
    } else if (skunk == Skunk::Single) {
        text += won ? "\nA skunk!" : "\nA skunk against you.";
    }
    // Both counts include this game, so after the first one they add up to 1 and the line stays
    // out.
    if (gamesMine + gamesTheirs >= 2) {
        text += "\nGames at this table: you " + std::to_string(gamesMine) + ", " + theirName + " " +
                std::to_string(gamesTheirs);
    }
    return text;
}
