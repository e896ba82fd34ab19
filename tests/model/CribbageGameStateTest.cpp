/*
 * Checks the cribbage rules kept in the game state, from the cut through the deal, start card,
 * pegging count and show to the end of the game. The Round fixture seats one person and one bot,
 * then tests lay chosen cards into seats and piles and call one rule at a time. Results are read
 * back from the same shared record: pile contents, seat scores and the list of score lines. The
 * show tests need their steps in order, because a hand is shown from the copy saved before
 * pegging, together with the top card of the deck.
 */
#include "TestCards.h"

#include "model/CribbageGameState.h"
#include "model/GameText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Seats and piles are looked up by id in one list, so these must differ from each other and from
// the piles' negative ids.
constexpr int HUMAN = 7;
constexpr int BOT = 66001;

// Two seats, a human first and a bot second, with a known deck (last name = top card).
class Round : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so cards and scores do not carry over. The
    // person is created first, which decides who is dealt to first and who wins an equal cut.
    Round()
    {
        game.setGameStage(STAGE_NEW_GAME);
        game.createNewHandWithId(HUMAN, true, false);
        game.createNewHandWithId(BOT, true, true);
    }

    // The pointer is dereferenced unchecked, so the id must belong to one of the four piles or the
    // two seats.
    RFBHandClass& hand(int id) { return *game.getHandByID(id); }

    void setPile(int id, const std::vector<const char*>& names) { setCards(hand(id), names); }

    // A dealt and discarded round: kept hands saved, crib full, start card on top of the deck.
    void dealtRound(const std::vector<const char*>& human, const std::vector<const char*>& bot,
                    const std::vector<const char*>& crib, const char* start, int cribber)
    {
        // Both seats must hold their kept cards before the save below, since the show works from
        // the saved copies and not from what is left after pegging.
        setPile(HUMAN, human);
        setPile(BOT, bot);
        setPile(HAND_CRIB, crib);
        setPile(HAND_DECK, {"2D", start});
        game.setCribberId_(cribber);
        game.openStartCard();
        game.savePlayerHands();
    }

    // Gives the kinds of the score lines in the order they were added, so one comparison covers
    // both what was scored and its sequence.
    std::vector<int> scoreTextIds() const
    {
        std::vector<int> out;
        for (const RFBHandClass& l : game.scoreHands)
            out.push_back(l.textId);
        return out;
    }

    CribbageGameState game;
};

}

TEST(CribbageGameStateNew, StartsIdleWithAFullRecord)
{
    CribbageGameState g;
    EXPECT_EQ(g.getGameStage(), STAGE_IDLE);
    EXPECT_EQ(g.numHands, 4);
    EXPECT_EQ(g.getHandByID(HAND_DECK)->count, 52);
}

TEST_F(Round, CutSpreadsTheDeckReversedOnTheTable)
{
    // The deck is shuffled and the cut empties it, so its order has to be copied first. The former
    // top card ends up first on the table.
    const std::vector<int> deck = cardIds(hand(HAND_DECK));
    game.showCardsForCut();
    EXPECT_EQ(hand(HAND_DECK).count, 0);
    std::vector<int> table = cardIds(hand(HAND_TABLE));
    ASSERT_EQ(table.size(), 52u);
    EXPECT_EQ(std::vector<int>(deck.rbegin(), deck.rend()), table);
    for (const RfbCardClass& c : hand(HAND_TABLE).cards) {
        EXPECT_FALSE(c.faceUpPublic);
        EXPECT_TRUE(c.faceUpOwner);
    }
    // The cut is complete once both seats hold a card; one seat drawing is not enough.
    EXPECT_FALSE(game.isCutComplete());
    game.MoveCard(table[3], HUMAN, true, true);
    EXPECT_FALSE(game.isCutComplete());
    game.MoveCard(table[9], BOT, true, true);
    EXPECT_TRUE(game.isCutComplete());
}

TEST_F(Round, CutForTheDeal)
{
    struct Case { const char* human; const char* bot; int cribber; };
    const Case cases[] = {
        {"7D", "7S", HUMAN},   // equal ranks: the earlier seat deals
        {"2D", "AS", BOT},     // the ace is lowest
        {"AH", "2C", HUMAN},
        {"KD", "QS", BOT},
        {nullptr, "KS", BOT},  // a seat with no card is skipped
    };
    for (const Case& c : cases) {
        // Clears the previous case's answer, so a call that decides nothing cannot pass by leaving
        // the right id in place.
        game.setCribberId_(-1);
        if (c.human)
            setPile(HUMAN, {c.human});
        else
            hand(HUMAN).clear();
        setPile(BOT, {c.bot});
        game.setCribberIdFromCut();
        EXPECT_EQ(game.getCribberId_(), c.cribber) << c.bot;
    }
    hand(HUMAN).clear();
    hand(BOT).clear();
    // With no card in either seat there is nothing to compare, and the cribber already set stays.
    game.setCribberId_(123);
    game.setCribberIdFromCut();
    EXPECT_EQ(game.getCribberId_(), 123);
}

TEST_F(Round, CollectEmptiesEveryHandAndRefillsTheDeckOnly)
{
    setPile(HUMAN, {"AD", "2D"});
    setPile(HAND_WASTE, {"3D"});
    // Score and text belong to the seat and outlast the round's cards. Saved hands and score lines
    // survive the collection as well, as the counts at the end show.
    hand(HUMAN).score = 40;
    hand(HUMAN).textId = TEXT_GO;
    game.savePlayerHands();
    game.addScoreHand(RFBHandClass());
    game.collectAllToDeckAndFlush();
    EXPECT_EQ(hand(HAND_DECK).count, 52);
    for (int id : {HAND_CRIB, HAND_TABLE, HAND_WASTE, HUMAN, BOT})
        EXPECT_EQ(hand(id).count, 0) << id;
    EXPECT_EQ(hand(HUMAN).score, 40);
    EXPECT_EQ(hand(HUMAN).textId, TEXT_GO);
    EXPECT_EQ(game.numOldHands, 2);
    EXPECT_EQ(game.numScoreHands, 1);
}

TEST_F(Round, DealGivesEachSeatSixFromTheTopInTurn)
{
    const std::vector<int> deck = cardIds(hand(HAND_DECK));
    game.distrubute6Each();
    EXPECT_EQ(hand(HAND_DECK).count, 40);
    // A seat gets its six cards in one go, not one card alternately: the top six go to the first
    // seat, the next six to the second, leaving 52 - 12 = 40.
    const std::vector<int> first(deck.rbegin(), deck.rbegin() + 6);
    const std::vector<int> second(deck.rbegin() + 6, deck.rbegin() + 12);
    EXPECT_EQ(cardIds(hand(HUMAN)), first);
    EXPECT_EQ(cardIds(hand(BOT)), second);
    for (const RfbCardClass& c : hand(BOT).cards) {
        EXPECT_FALSE(c.faceUpPublic);
        EXPECT_TRUE(c.faceUpOwner);
    }
}

TEST_F(Round, CribFullAndStartCard)
{
    setPile(HAND_CRIB, {"AD", "2D", "3D"});
    EXPECT_FALSE(game.isCribFull());
    hand(HAND_CRIB).addCard(cid("4D"));
    // Full means exactly four cards, so a fifth makes the answer false again.
    EXPECT_TRUE(game.isCribFull());
    hand(HAND_CRIB).addCard(cid("5D"));
    EXPECT_FALSE(game.isCribFull());

    setPile(HAND_DECK, {"9C", "8C"});
    game.openStartCard();
    // The start card is turned over where it lies and stays on the deck, which is where later
    // scoring finds it.
    EXPECT_EQ(hand(HAND_DECK).count, 2);
    EXPECT_TRUE(hand(HAND_DECK).cards[1].faceUpPublic);
    EXPECT_FALSE(hand(HAND_DECK).cards[0].faceUpPublic);
}

TEST_F(Round, HisHeels)
{
    struct Case { const char* start; int points; };
    for (const Case& c : {Case{"JC", 2}, Case{"QC", 0}, Case{"TC", 0}}) {
        // The score is set back to 10 for each start card, because the jack's case has added 2 to
        // it.
        hand(BOT).score = 10;
        game.clearScoreHands();
        RFBHandClass earlier;
        earlier.textId = TEXT_PAIR;
        game.addScoreHand(earlier);
        game.setCribberId_(BOT);
        setPile(HAND_DECK, {"AD", c.start});
        game.checkTwoForHeels();
        EXPECT_EQ(hand(BOT).score, 10 + c.points) << c.start;
        EXPECT_EQ(hand(HUMAN).score, 0);
        if (c.points) {
            // The heels line is appended after the pair line already there, so earlier score lines
            // are not cleared by this check.
            ASSERT_EQ(game.numScoreHands, 2);
            const RFBHandClass& line = game.scoreHands[1];
            EXPECT_EQ(line.id, BOT);
            EXPECT_EQ(line.textId, TEXT_HEELS);
            EXPECT_EQ(line.score, 2);
            EXPECT_TRUE(line.cards.empty());
        } else {
            EXPECT_EQ(game.numScoreHands, 1);
        }
    }
}

TEST_F(Round, NonCribberAndSwitchingTheDeal)
{
    game.setCribberId_(HUMAN);
    EXPECT_EQ(game.getNonCribberId(), BOT);
    game.switchCribber();
    EXPECT_EQ(game.getCribberId_(), BOT);
    EXPECT_EQ(game.getNonCribberId(), HUMAN);
    game.switchCribber();
    EXPECT_EQ(game.getCribberId_(), HUMAN);

    CribbageGameState empty;
    EXPECT_EQ(empty.getNonCribberId(), -1);
}

TEST_F(Round, GoLimit)
{
    // King and queen count 10 each, so 10 + 10 + 2 = 22 and 9 remain up to 31. A hand of tens
    // cannot go, while one nine among them is enough.
    setPile(HAND_TABLE, {"KD", "QD", "2D"});
    EXPECT_EQ(game.getSumOnTable(), 22);
    struct Case { std::vector<const char*> cards; bool can; };
    const Case cases[] = {
        {{"KS", "TH", "JC"}, false},
        {{"KS", "9H"}, true},          // 22 + 9 = 31
        {{"AS"}, true},
        {{}, false},
    };
    for (const Case& c : cases) {
        setPile(HUMAN, c.cards);
        EXPECT_EQ(game.canThrowOnTable(HUMAN), c.can) << c.cards.size();
    }
    // An id without a seat gets false, the same answer as an empty hand.
    EXPECT_FALSE(game.canThrowOnTable(4242));
}

TEST_F(Round, CountOverMovesTheTableToTheWasteReversed)
{
    setPile(HAND_WASTE, {"AC"});
    setPile(HAND_TABLE, {"2C", "3C", "4C"});
    hand(HAND_TABLE).cards[0].faceUpPublic = true;
    game.moveTableCardsToWaste();
    EXPECT_EQ(hand(HAND_TABLE).count, 0);
    // Cards leave the table from the top, so 2C 3C 4C land behind the AC as 4C 3C 2C. The 2C,
    // turned up on the table, is therefore at index 3 and must be face down there.
    EXPECT_EQ(cardIds(hand(HAND_WASTE)), (std::vector<int>{cid("AC"), cid("4C"), cid("3C"), cid("2C")}));
    EXPECT_FALSE(hand(HAND_WASTE).cards[3].faceUpPublic);
    EXPECT_EQ(game.getSumOnTable(), 0);
}

TEST_F(Round, EmptyAndOkChecksAskOnlyTheRightHands)
{
    // The deck is full at this point, yet the answer is true, since piles are not counted as
    // players.
    EXPECT_TRUE(game.isAllPlayersEmpty());
    setPile(BOT, {"5C"});
    EXPECT_FALSE(game.isAllPlayersEmpty());

    game.setOkForAll(false);
    EXPECT_FALSE(game.isAllPlayersOK());
    game.setOkForHand(HUMAN, true);
    EXPECT_TRUE(game.isAllPlayersOK());   // the bot and the piles are not asked
}

TEST_F(Round, ShowOfTheNonCribbersHand)
{
    dealtRound({"5D", "5H", "5C", "JS"}, {"2C", "3C", "4C", "9H"}, {"AH", "2H", "3H", "4H"}, "5S", BOT);
    // Leaves the seat with one card, as if partly pegged out. The show has to bring back the four
    // saved cards and clear the table, the waste and the older score line.
    setPile(HUMAN, {"5H"});
    setPile(HAND_TABLE, {"KC"});
    setPile(HAND_WASTE, {"QC"});
    hand(HUMAN).score = 50;
    game.addScoreHand(RFBHandClass());
    game.showHand(false);

    EXPECT_EQ(hand(HAND_TABLE).count, 0);
    EXPECT_EQ(hand(HAND_WASTE).count, 0);
    EXPECT_EQ(cardIds(hand(HUMAN)), (std::vector<int>{5, 18, 31, 50}));
    for (const RfbCardClass& c : hand(HUMAN).cards) {
        EXPECT_TRUE(c.faceUpPublic);
        EXPECT_TRUE(c.faceUpOwner);
    }
    // The best possible hand: the jack with each of four fives gives four fifteens, and any three
    // of the fives give four more, so 16. Four of a kind adds 12 and the jack of the start card's
    // suit 1, making 29.
    std::vector<int> expected(8, TEXT_FIFTEEN);
    expected.push_back(TEXT_DOUBLE_ROYAL_PAIR);
    expected.push_back(TEXT_NOB);
    EXPECT_EQ(scoreTextIds(), expected);
    EXPECT_EQ(game.scoreHands.back().id, HUMAN);
    EXPECT_EQ(hand(HUMAN).score, 50 + 29);
    EXPECT_EQ(hand(BOT).score, 0);
    EXPECT_EQ(hand(HAND_DECK).count, 2);
}

TEST_F(Round, ShowOfTheCribbersHandUsesTheOrderFifteensFlushPairsRunsNob)
{
    dealtRound({"KD", "9S", "8S", "AD"}, {"JH", "4H", "6H", "5H"}, {"AC", "2C", "3C", "TC"}, "QH", BOT);
    game.showHand(true);
    // 4-5-6 run, four hearts with a heart start, two fifteens (4+5+6, J+5), the nob.
    EXPECT_EQ(scoreTextIds(), (std::vector<int>{TEXT_FIFTEEN, TEXT_FIFTEEN, TEXT_FIFTEEN, TEXT_FLUSH_FIVE, TEXT_SEQUENCE, TEXT_NOB}));
    // Fifteens are 4+5+6, J+5 and Q+5 for 6 points, then 5 for five hearts, 3 for the run and 1
    // for the nob: 15 in total.
    EXPECT_EQ(hand(BOT).score, 6 + 5 + 3 + 1);
    EXPECT_EQ(hand(HUMAN).score, 0);
}

TEST_F(Round, ShowWithoutSeatOrSavedCopy)
{
    CribbageGameState lone;
    // With no seats there is no hand to show. Table and waste are still emptied, but the existing
    // score line stays.
    lone.setCribberId_(-1);
    lone.getHandByID(HAND_TABLE)->addCard(3);
    lone.getHandByID(HAND_WASTE)->addCard(4);
    lone.addScoreHand(RFBHandClass());
    lone.showHand(false);
    EXPECT_EQ(lone.getHandByID(HAND_TABLE)->count, 0);
    EXPECT_EQ(lone.getHandByID(HAND_WASTE)->count, 0);
    EXPECT_EQ(lone.numScoreHands, 1);

    // A seat with no saved copy is shown with no cards; the start card alone scores nothing.
    setPile(HUMAN, {"5C"});
    // The live five and this jack would make fifteen, so a score of 0 proves that the cards in the
    // seat are not used in place of a saved copy.
    setPile(HAND_DECK, {"JD"});
    game.setCribberId_(BOT);
    game.showHand(false);
    EXPECT_EQ(hand(HUMAN).count, 0);
    EXPECT_EQ(game.numScoreHands, 0);
    EXPECT_EQ(hand(HUMAN).score, 0);
}

TEST_F(Round, ShowOfTheCrib)
{
    // The first two cribs differ just in the start card: four hearts score nothing in the crib
    // unless the start card is a heart too. In the last one J+5 gives 2, the run 3-4-5 gives 3 and
    // the nob 1, so 6.
    struct Case { std::vector<const char*> crib; const char* start; std::vector<int> texts; int points; };
    const Case cases[] = {
        {{"AH", "2H", "8H", "QH"}, "9H", {TEXT_FLUSH_FIVE}, 5},
        {{"AH", "2H", "8H", "QH"}, "9S", {}, 0},
        // A jack of the start card's suit counts in the crib as in any hand.
        {{"JS", "2H", "4C", "8D"}, "KS", {TEXT_NOB}, 1},
        {{"5D", "5H", "TC", "JS"}, "AD", {TEXT_FIFTEEN, TEXT_FIFTEEN, TEXT_FIFTEEN, TEXT_FIFTEEN, TEXT_PAIR}, 10},
        {{"3D", "4H", "5C", "JD"}, "9D", {TEXT_FIFTEEN, TEXT_SEQUENCE, TEXT_NOB}, 6},
    };
    for (const Case& c : cases) {
        dealtRound({"AC", "2C", "3C", "KC"}, {"AS", "2S", "3S", "KS"}, c.crib, c.start, HUMAN);
        hand(HUMAN).score = 100;
        // Taken before the show, which moves these cards out of the crib.
        std::vector<int> cribIds = cardIds(hand(HAND_CRIB));
        game.showCrib();
        EXPECT_EQ(scoreTextIds(), c.texts) << c.start;
        EXPECT_EQ(hand(HUMAN).score, 100 + c.points) << c.start;
        EXPECT_EQ(hand(BOT).score, 0);
        EXPECT_EQ(hand(HAND_CRIB).count, 0);
        for (const RFBHandClass& l : game.scoreHands)
            EXPECT_EQ(l.id, HUMAN);

        const RFBHandClass& shown = hand(HUMAN);
        ASSERT_EQ(shown.count, 8);
        // The cribber ends up with eight cards: four face down, then the crib's four face up in
        // their crib order.
        for (int i = 0; i < 8; ++i) {
            const RfbCardClass& card = shown.cards[static_cast<size_t>(i)];
            EXPECT_EQ(card.faceUpPublic, i >= 4);
            EXPECT_EQ(card.faceUpOwner, i >= 4);
            if (i >= 4) {
                EXPECT_EQ(card.id, cribIds[static_cast<size_t>(i - 4)]);
            }
        }
    }
}

TEST_F(Round, GameEndsAt121NotAt120)
{
    // One seat reaching 121 ends the game, whichever it is; 120 is still one short.
    hand(HUMAN).score = 120;
    EXPECT_FALSE(game.IsGameOver());
    hand(BOT).score = 121;
    EXPECT_TRUE(game.IsGameOver());
}
