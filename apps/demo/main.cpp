// cribbage-demo: one round between two computer seats, told in plain text: the cut, the deal, the
// discards, the start card, the pegging, the shows of both hands and the crib, and the scores.

#include "model/Bot.h"
#include "model/BotDetails.h"
#include "model/GameText.h"
#include "model/ScoreCalculator.h"
#include "util/Random.h"
#include "util/UtilityFuncsCPP.h"
#include "util/Version.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* kUsage =
    "usage: cribbage-demo [--seed N]\n"
    "Plays one round of cribbage between two computer players and prints every step and score.\n"
    "  --seed N   deal the same cards every time for the same N\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

std::string cardName(const RfbCardClass& c)
{
    // The rank itself is the index, so it must lie in 0 to 13; slot 0 is an empty filler that puts
    // the ace at 1 and the king at 13. A suit outside 0 to 3 prints as '?'.
    static const char* ranks[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    static const char suits[] = {'D', 'H', 'C', 'S'};
    const int suit = c.getSuit();
    return std::string(ranks[c.getRank()]) + (suit >= 0 && suit < 4 ? suits[suit] : '?');
}

std::string cardList(const std::vector<RfbCardClass>& cards)
{
    std::string out;
    for (const RfbCardClass& c : cards)
        out += (out.empty() ? "" : " ") + cardName(c);
    return out;
}

// Puts the line's score in place of the first %d of its text. A text without that mark comes back
// unchanged.
std::string lineText(const RFBHandClass& line)
{
    std::string text = GameText::getTextForID(line.textId);
    const size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, UtilityFuncsCPP::intToString(line.score));
    return text;
}

class Demo {
public:
    // The second id is redrawn until it differs from the first, because the ids tell the two seats
    // apart; the loop needs at least two ids to draw from. Both hands must exist before a step
    // calls seat().
    Demo()
    {
        first = BotDetails::getIns()->getRandomBotId();
        do
            second = BotDetails::getIns()->getRandomBotId();
        while (second == first);
        game.setGameStage(STAGE_NEW_GAME);
        game.createNewHandWithId(first, true, true);
        game.createNewHandWithId(second, true, true);
    }

    void run()
    {
        std::printf("Players: %s and %s\n", name(first).c_str(), name(second).c_str());
        cut();
        deal();
        discard();
        startCard();
        pegging();
        shows();
        std::printf("\nScores: %s %d, %s %d\n", name(first).c_str(), seat(first).score, name(second).c_str(),
                    seat(second).score);
    }

private:
    std::string name(int id) const { return BotDetails::getIns()->getNicknameForId(id); }
    RFBHandClass& seat(int id) { return *game.getHandByID(id); }
    int other(int id) const { return id == first ? second : first; }

    // Prints the score lines added since `from`, each under its seat's name.
    void printLines(size_t from)
    {
        for (size_t i = from; i < game.scoreHands.size(); ++i) {
            const RFBHandClass& l = game.scoreHands[i];
            std::printf("  %s: %s%s%s\n", name(l.id).c_str(), lineText(l).c_str(), l.cards.empty() ? "" : "  (",
                        l.cards.empty() ? "" : (cardList(l.cards) + ")").c_str());
        }
    }

    void cut()
    {
        std::printf("\n== The cut\n");
        game.showCardsForCut();
        game.setGameStage(STAGE_CUT);
        for (int id : {first, second})
            Bot::playturn(game, id);
        // The cut cards are read from the seats here, before they are collected into the deck
        // further down.
        for (int id : {first, second})
            std::printf("  %s cuts %s\n", name(id).c_str(), cardName(seat(id).getTopCard()).c_str());
        game.setCribberIdFromCut();
        game.collectAllToDeckAndFlush();
        std::printf("  %s deals and owns the crib\n", name(game.getCribberId_()).c_str());
    }

    void deal()
    {
        std::printf("\n== The deal\n");
        game.distrubute6Each();
        game.setCurrentTurnPlayerId(game.getCribberId_());
        for (int id : {first, second})
            std::printf("  %s: %s\n", name(id).c_str(), cardList(seat(id).cards).c_str());
    }

    void discard()
    {
        std::printf("\n== The discards\n");
        game.setGameStage(STAGE_DISCARD);
        for (int id : {first, second}) {
            // A copy, because playturn changes the hand. The discards are then the cards of this
            // copy whose id the hand no longer holds.
            const std::vector<RfbCardClass> before = seat(id).cards;
            Bot::playturn(game, id);
            std::vector<RfbCardClass> thrown;
            for (const RfbCardClass& c : before)
                if (!seat(id).isCardIdInHand(c.id))
                    thrown.push_back(c);
            std::printf("  %s puts %s in the crib and keeps %s\n", name(id).c_str(), cardList(thrown).c_str(),
                        cardList(seat(id).cards).c_str());
        }
    }

    void startCard()
    {
        std::printf("\n== The start card\n");
        game.openStartCard();
        game.savePlayerHands();
        std::printf("  %s\n", cardName(game.getHandByID(HAND_DECK)->getTopCard()).c_str());
        // The player who does not own the crib leads. The score list is cleared before the heels
        // check, so printing from 0 shows what that check added.
        game.setCurrentTurnPlayerId(game.getNonCribberId());
        game.clearScoreHands();
        game.checkTwoForHeels();
        printLines(0);
    }

    // Scores either the card just played or the end of a count. The scorer returns its lines and
    // writes their points separately: the lines go on the game's list, the points on the seat.
    void scorePlay(int id, bool endOfCount)
    {
        int points = 0;
        const RFBHandClass& table = *game.getHandByID(HAND_TABLE);
        std::vector<RFBHandClass> lines = endOfCount ? ScoreCalculator::scoreForLastCard(table, id, &points)
                                                     : ScoreCalculator::scoreOnTable(table, id, &points);
        const size_t from = game.scoreHands.size();
        for (const RFBHandClass& l : lines)
            game.addScoreHand(l);
        seat(id).score += points;
        printLines(from);
    }

    // Scoring comes first because it reads the table cards, which the next step moves away.
    // Resetting textId lifts the go marks for the new count, and the lead passes to the opponent
    // of whoever played last.
    void endCount()
    {
        scorePlay(game.lastThrowerId, true);
        game.moveTableCardsToWaste();
        for (int id : {first, second})
            seat(id).textId = 0;
        game.setCurrentTurnPlayerId(other(game.lastThrowerId));
        if (!game.isAllPlayersEmpty())
            std::printf("  -- new count\n");
    }

    // Each pass makes one play, passes one go or closes the count. Say the count is 25 and B holds
    // kings alone: B gets the turn, says go, and A plays a 4 for 29. B is marked, so A keeps the
    // turn, and once A is stuck too, endCount runs.
    void pegging()
    {
        std::printf("\n== The pegging\n");
        game.setGameStage(STAGE_PEGGING);
        while (!game.isAllPlayersEmpty() && !game.IsGameOver()) {
            const int turn = game.getCurrentTurnPlayerId();
            if (game.canThrowOnTable(turn)) {
                Bot::playturn(game, turn);
                game.lastThrowerId = turn;
                const RFBHandClass& table = *game.getHandByID(HAND_TABLE);
                std::printf("  %s plays %s, count %d\n", name(turn).c_str(), cardName(table.getTopCard()).c_str(),
                            game.getSumOnTable());
                scorePlay(turn, false);
                // endCount picks the next turn itself. Below 31 the turn stays put if the opponent
                // has said go and still cannot play.
                if (game.getSumOnTable() == 31)
                    endCount();
                else if (game.canThrowOnTable(other(turn)) || seat(other(turn)).textId != TEXT_GO)
                    game.setCurrentTurnPlayerId(other(turn));
            } else if (game.canThrowOnTable(other(turn))) {
                if (seat(turn).textId != TEXT_GO)
                    std::printf("  %s: %s\n", name(turn).c_str(), GameText::getTextForID(TEXT_GO).c_str());
                seat(turn).textId = TEXT_GO;
                game.setCurrentTurnPlayerId(other(turn));
            } else {
                endCount();
            }
        }
        // The loop stops as soon as both hands are empty, which can leave a count open; its last
        // card is scored here. After a closing 31 the table is already bare and nothing more is
        // done.
        if (game.getHandByID(HAND_TABLE)->count > 0 && !game.IsGameOver())
            endCount();
    }

    // Prints what the game's last show call left in the score list and in the seat's face-up
    // cards. The total is for printing and is not added to the seat's score here.
    void show(const char* title, int seatId)
    {
        std::printf("\n== %s\n", title);
        const RFBHandClass& shown = seat(seatId);
        std::vector<RfbCardClass> faceUp;
        for (const RfbCardClass& c : shown.cards)
            if (c.faceUpPublic)
                faceUp.push_back(c);
        std::printf("  %s with %s\n", cardList(faceUp).c_str(), cardName(game.getHandByID(HAND_DECK)->getTopCard()).c_str());
        int total = 0;
        for (const RFBHandClass& l : game.scoreHands)
            total += l.score;
        printLines(0);
        std::printf("  total %d\n", total);
    }

    // Cribbage counts the non-dealer's hand first, then the dealer's, then the crib. Each game
    // call must come right before its show(), which reads what it leaves; the crib is read from
    // the cribber's own seat.
    void shows()
    {
        const int cribber = game.getCribberId_();
        const int pone = game.getNonCribberId();
        game.showHand(false);
        show(("The show of " + name(pone) + "'s hand").c_str(), pone);
        game.showHand(true);
        show(("The show of " + name(cribber) + "'s hand").c_str(), cribber);
        game.showCrib();
        show(("The show of " + name(cribber) + "'s crib").c_str(), cribber);
    }

    CribbageGameState game;
    int first = 0;
    int second = 0;
};

}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("cribbage-demo %s\n", kCribVersion);
            return 0;
        }
        // A --seed without a value falls through to the usage error. strtoull reads leading
        // digits, so "12x" seeds 12 and "abc" seeds 0.
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            Random::seed(static_cast<std::uint64_t>(std::strtoull(argv[++i], nullptr, 10)));
            continue;
        }
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Built after the options are read, because the constructor already draws the random players
    // and must see the seed.
    Demo demo;
    demo.run();
    return 0;
}
