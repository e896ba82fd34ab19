/*
 * Takes a snapshot of a game record as wire bytes, runs one operation on it and compares the bytes
 * again, so any change that reaches the encoded form shows up. The first test builds its records
 * by parsing a bare header, and the second fills real piles and seats but names an id that has no
 * seat. The operations sit in tables of named lambdas, each run on a fresh record so that one
 * cannot hide the effect of another. The last test leaves the snapshots aside and checks a deal
 * from a deck too short for two full hands.
 */
#include "TestCards.h"

#include "model/Bot.h"
#include "model/CribbageGameState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The rules and the computer player on records that lack the hands they name: a decoded record
// with no piles or seats at all, and a seat id that belongs to nobody. Nothing may crash, invent a
// card or move a point.

namespace {

constexpr int HUMAN = 7;
constexpr int BOT = 66001;
// No test gives this id a hand, so a lookup by it has nothing to find.
constexpr int NOBODY = 4242;

std::string wire(const RFBGameStateClass& g)
{
    // getInBuff writes into the zeroed buffer and returns the length it used. Trimming to that
    // length keeps the unused tail out of the comparison and makes a change of length count as a
    // difference.
    std::string bytes(10000, '\0');
    bytes.resize(static_cast<size_t>(g.getInBuff(bytes.data(), 10000)));
    return bytes;
}

// A record as a peer may send it: the header alone, with no hands of any kind.
CribbageGameState recordWithoutHands(GameStateStage stage)
{
    // Bytes without an initialiser are zero, so only byte 0 and the stage in byte 22 are set. The
    // parser must consume exactly the header and report no hands, or the tests that build on this
    // record would not be testing an empty one.
    unsigned char header[RFBGameStateClass::HEADER_SIZE] = {13};
    header[22] = static_cast<unsigned char>(stage);
    CribbageGameState g;
    EXPECT_EQ(g.parseFromBuff(reinterpret_cast<char*>(header), sizeof header), RFBGameStateClass::HEADER_SIZE);
    EXPECT_EQ(g.numHands, 0);
    return g;
}

// The name only labels a failure. Checks on a return value belong inside run, because the loops
// compare nothing but the record.
struct Op {
    const char* name;
    std::function<void(CribbageGameState&)> run;
};

const std::vector<Op>& everyChange()
{
    // Built once and shared by all stages. The lambdas capture nothing, so running them again on
    // another record carries no state over.
    static const std::vector<Op> ops = {
        {"showCardsForCut", [](CribbageGameState& g) { g.showCardsForCut(); }},
        {"setCribberIdFromCut", [](CribbageGameState& g) { g.setCribberIdFromCut(); }},
        {"collectAllToDeckAndFlush", [](CribbageGameState& g) { g.collectAllToDeckAndFlush(); }},
        {"distrubute6Each", [](CribbageGameState& g) { g.distrubute6Each(); }},
        {"openStartCard", [](CribbageGameState& g) { g.openStartCard(); }},
        {"checkTwoForHeels", [](CribbageGameState& g) { g.checkTwoForHeels(); }},
        {"moveTableCardsToWaste", [](CribbageGameState& g) { g.moveTableCardsToWaste(); }},
        {"showHand(false)", [](CribbageGameState& g) { g.showHand(false); }},
        {"showHand(true)", [](CribbageGameState& g) { g.showHand(true); }},
        {"showCrib", [](CribbageGameState& g) { g.showCrib(); }},
        {"switchCribber", [](CribbageGameState& g) { g.switchCribber(); }},
        {"savePlayerHands", [](CribbageGameState& g) { g.savePlayerHands(); }},
        {"setStatusGameOver", [](CribbageGameState& g) { g.setStatusGameOver(); }},
        {"MoveCard", [](CribbageGameState& g) { g.MoveCard(5, HAND_TABLE, true, true); }},
        {"Bot::playturn", [](CribbageGameState& g) { EXPECT_EQ(Bot::playturn(g, BOT), 0); }},
        {"Bot::throwOnCrib", [](CribbageGameState& g) { EXPECT_EQ(Bot::throwOnCrib(g, BOT, 4), 0); }},
        {"Bot::throwOnTable", [](CribbageGameState& g) { EXPECT_EQ(Bot::throwOnTable(g, BOT, 4), 0); }},
    };
    return ops;
}

}

TEST(MissingHands, RulesOnARecordWithNoHandsAtAllChangeNothing)
{
    for (GameStateStage stage : {STAGE_CUT, STAGE_DISCARD, STAGE_PEGGING, STAGE_SHOW_CRIB}) {
        for (const Op& op : everyChange()) {
            CribbageGameState g = recordWithoutHands(stage);
            // Both ids are set before the snapshot, so the setters' own effect is not mistaken for
            // a change made by the operation. Neither id has a seat in this record.
            g.setCribberId_(HUMAN);
            g.setCurrentTurnPlayerId(BOT);
            const std::string before = wire(g);
            op.run(g);
            EXPECT_EQ(wire(g), before) << op.name << " in stage " << stage;
        }
        const CribbageGameState g = recordWithoutHands(stage);
        EXPECT_FALSE(g.isCribFull());
        EXPECT_EQ(g.getNonCribberId(), -1);
        EXPECT_EQ(g.getSumOnTable(), 0);
        EXPECT_FALSE(g.canThrowOnTable(HUMAN));
        // With no players, both questions about all of them are answered true, so a caller cannot
        // take a true answer as proof that somebody is seated.
        EXPECT_TRUE(g.isAllPlayersEmpty());
        EXPECT_TRUE(g.isAllPlayersOK());
        EXPECT_FALSE(g.IsGameOver());
    }
}

// A cribber or a computer seat that has no hand: his heels, the crib's show and the bot's moves
// leave the record exactly as it was.
TEST(MissingHands, ASeatIdWithNoHandChangesNothing)
{
    const std::vector<Op> ops = {
        {"checkTwoForHeels", [](CribbageGameState& g) { g.checkTwoForHeels(); }},
        {"showCrib", [](CribbageGameState& g) { g.showCrib(); }},
        {"Bot::playturn in the cut", [](CribbageGameState& g) {
             // The lambda changes the stage itself to reach another branch of playturn, then puts
             // STAGE_PEGGING back. Without that last step the snapshots would differ by the stage
             // alone.
             g.setGameStage(STAGE_CUT);
             EXPECT_EQ(Bot::playturn(g, NOBODY), 0);
             g.setGameStage(STAGE_PEGGING);
         }},
        {"Bot::playturn in the discard", [](CribbageGameState& g) {
             g.setGameStage(STAGE_DISCARD);
             EXPECT_EQ(Bot::playturn(g, NOBODY), 0);
             g.setGameStage(STAGE_PEGGING);
         }},
        {"Bot::playturn on its turn", [](CribbageGameState& g) { EXPECT_EQ(Bot::playturn(g, NOBODY), 0); }},
        {"Bot::throwOnTable", [](CribbageGameState& g) { EXPECT_EQ(Bot::throwOnTable(g, NOBODY, 4), 0); }},
        {"Bot::throwOnCrib", [](CribbageGameState& g) { EXPECT_EQ(Bot::throwOnCrib(g, NOBODY, 4), 0); }},
        {"setOkForHand", [](CribbageGameState& g) { g.setOkForHand(NOBODY, false); }},
    };
    for (const Op& op : ops) {
        CribbageGameState g;
        g.setGameStage(STAGE_PEGGING);
        g.createNewHandWithId(HUMAN, true, false);
        g.createNewHandWithId(BOT, true, true);
        RFBHandClass& deck = *g.getHandByID(HAND_DECK);
        deck.clear();
        // There are points to be had here: a jack is added last, so it lies on top of the deck,
        // and the crib holds fifteens such as 5H with KH. An operation that credited them to some
        // other seat would alter the bytes.
        for (const char* n : {"2D", "3D", "JC"})
            deck.addCard(cid(n));
        for (const char* n : {"AH", "5H", "9H", "KH"})
            g.getHandByID(HAND_CRIB)->addCard(cid(n));
        for (const char* n : {"4S", "5S"})
            g.getHandByID(HUMAN)->addCard(cid(n));
        g.getHandByID(HAND_TABLE)->addCard(cid("6C"));
        g.setCribberId_(NOBODY);
        // The missing seat is also the one to move, so the bot calls cannot return early merely
        // because it is another player's turn.
        g.setCurrentTurnPlayerId(NOBODY);
        const std::string before = wire(g);
        op.run(g);
        EXPECT_EQ(wire(g), before) << op.name;
    }
}

TEST(MissingHands, ADealFromAShortDeckHandsOutOnlyTheCardsThereAre)
{
    CribbageGameState g;
    g.createNewHandWithId(HUMAN, true, false);
    g.createNewHandWithId(BOT, true, true);
    RFBHandClass& deck = *g.getHandByID(HAND_DECK);
    deck.clear();
    // Eight cards for two seats that want six each. Cards leave from the end of the deck and the
    // first seat is filled before the second, so HUMAN gets 8 down to 3 and BOT is left with 2 and
    // 1.
    for (int id = 1; id <= 8; ++id)
        deck.addCard(id);
    g.distrubute6Each();
    EXPECT_EQ(cardIds(*g.getHandByID(HUMAN)), (std::vector<int>{8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(cardIds(*g.getHandByID(BOT)), (std::vector<int>{2, 1}));
    EXPECT_EQ(g.getHandByID(HAND_DECK)->count, 0);
    // Nothing to turn up, nothing to score for his heels.
    g.setCribberId_(BOT);
    g.openStartCard();
    g.checkTwoForHeels();
    EXPECT_EQ(g.numScoreHands, 0);
    EXPECT_EQ(g.getHandByID(BOT)->score, 0);
}
