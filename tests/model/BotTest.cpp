#include "TestCards.h"

#include "model/Bot.h"
#include "model/BotDetails.h"
#include "util/Random.h"
#include "util/ServerLog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int HUMAN = 9;
constexpr int BOT = 66010;

class BotPlay : public testing::Test {
protected:
    BotPlay()
    {
        game.createNewHandWithId(HUMAN, true, false);
        game.createNewHandWithId(BOT, true, true);
        hand(HAND_DECK).clear();
    }

    RFBHandClass& hand(int id) { return *game.getHandByID(id); }

    void setPile(int id, const std::vector<const char*>& names) { setCards(hand(id), names); }

    // The card the bot lays on the given table from the given hand, or 0 when it lays none.
    int laid(const std::vector<const char*>& handCards, const std::vector<const char*>& table, int level = 4)
    {
        setPile(BOT, handCards);
        setPile(HAND_TABLE, table);
        const size_t before = table.size();
        int result = Bot::throwOnTable(game, BOT, level);
        const RFBHandClass& t = hand(HAND_TABLE);
        if (result == 0) {
            EXPECT_EQ(t.cards.size(), before);
            return 0;
        }
        EXPECT_EQ(t.cards.size(), before + 1);
        EXPECT_TRUE(t.cards.back().faceUpPublic);
        EXPECT_TRUE(t.cards.back().faceUpOwner);
        EXPECT_FALSE(hand(BOT).isCardIdInHand(t.cards.back().id));
        return t.cards.back().id;
    }

    CribbageGameState game;
};

}

TEST_F(BotPlay, DiscardKeepsTheBestFour)
{
    setPile(BOT, {"5D", "5H", "TC", "KS", "2D", "3H"});
    EXPECT_EQ(Bot::throwOnCrib(game, BOT, 4), 1);
    EXPECT_EQ(cardIds(hand(HAND_CRIB)), (std::vector<int>{cid("2D"), cid("3H")}));
    EXPECT_EQ(cardIds(hand(BOT)), (std::vector<int>{cid("5D"), cid("5H"), cid("TC"), cid("KS")}));
    for (const RfbCardClass& c : hand(HAND_CRIB).cards) {
        EXPECT_FALSE(c.faceUpPublic);
        EXPECT_TRUE(c.faceUpOwner);
    }
}

TEST_F(BotPlay, DiscardWeighsTheKeptCardsOnly)
{
    struct Case { std::vector<const char*> dealt; std::vector<const char*> thrown; int level; };
    const Case cases[] = {
        // Four hearts kept weigh 5 for the flush (crib rule on four cards) plus 15s.
        {{"AS", "2H", "6H", "8H", "QH", "KC"}, {"AS", "KC"}, 4},
        // Ties go to the first of the 15 ways: below level 2 that is the first two cards.
        {{"5D", "5H", "TC", "KS", "2D", "3H"}, {"5D", "5H"}, 1},
        // 4-5-6-7 weighs 6, but 4-5-6 with a face card weighs 7; the first such way, (1,5), wins.
        {{"KD", "4C", "5S", "6H", "7D", "QS"}, {"KD", "7D"}, 2},
    };
    for (const Case& c : cases) {
        hand(HAND_CRIB).clear();
        setPile(BOT, c.dealt);
        Bot::throwOnCrib(game, BOT, c.level);
        std::vector<int> expected;
        for (const char* n : c.thrown)
            expected.push_back(cid(n));
        EXPECT_EQ(cardIds(hand(HAND_CRIB)), expected) << c.dealt[0] << " level " << c.level;
        EXPECT_EQ(hand(BOT).count, 4);
    }
}

TEST_F(BotPlay, DiscardNeedsSixCards)
{
    setPile(BOT, {"5D", "5H", "TC", "KS", "2D"});
    EXPECT_EQ(Bot::throwOnCrib(game, BOT, 4), 0);
    EXPECT_EQ(hand(BOT).count, 5);
    EXPECT_EQ(Bot::throwOnCrib(game, 4242, 4), 0);
}

TEST_F(BotPlay, PeggingExamples)
{
    struct Case { std::vector<const char*> hand, table; const char* expected; };
    const Case cases[] = {
        // Leading: both nines weigh 4/11, the five and the king -1.4; the lower id wins.
        {{"5D", "9C", "9H", "KS"}, {}, "9H"},
        // The five would pair but weighs 2 - 2.8; the king makes 15.
        {{"5D", "9C", "9H", "KS"}, {"5S"}, "KS"},
        // After a ten the nine weighs -12/11; the five makes 15.
        {{"5D", "7D", "9H", "KS"}, {"TH"}, "5D"},
        // Leading with a 4 and a 6 favours both over the 2; the 6D has the lower id.
        {{"4C", "6D", "2H"}, {}, "6D"},
        // A run on the table is taken.
        {{"KD", "5C"}, {"3D", "4H"}, "5C"},
        // A pair royal beats a fifteen.
        {{"7C", "5D"}, {"TH", "7D", "7S"}, "7C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(laid(c.hand, c.table), cid(c.expected)) << c.expected;
}

TEST_F(BotPlay, LeadingWeightsApplyOnlyFromLevelThree)
{
    // At level 4 the pair of nines draws the lead; at level 2 all weigh 0 and the lowest id leads.
    EXPECT_EQ(laid({"5D", "9C", "9H", "KS"}, {}, 4), cid("9H"));
    EXPECT_EQ(laid({"5D", "9C", "9H", "KS"}, {}, 2), cid("5D"));
}

TEST_F(BotPlay, BestCardPastThirtyOneFallsBackToTheFirstThatFits)
{
    // Count 29: the 9S weighs 2 for the pair but does not fit. The ace would be next best (lowest id
    // among the zeros), yet the first card in hand order that fits is laid: the 2C.
    EXPECT_EQ(laid({"KH", "9S", "2C", "AD"}, {"TD", "KC", "9H"}), cid("2C"));
    EXPECT_EQ(laid({"KH", "QH"}, {"TD", "KC", "5H"}), 0);
    EXPECT_EQ(laid({}, {"TD"}), 0);
}

TEST_F(BotPlay, PlayTurnByStage)
{
    // The cut: a random table card, face up for everybody; only once.
    game.setGameStage(STAGE_CUT);
    game.collectAllToDeckAndFlush();
    game.showCardsForCut();
    EXPECT_EQ(Bot::playturn(game, BOT), 1);
    ASSERT_EQ(hand(BOT).count, 1);
    EXPECT_TRUE(hand(BOT).cards[0].faceUpPublic);
    EXPECT_TRUE(hand(BOT).cards[0].faceUpOwner);
    EXPECT_EQ(hand(HAND_TABLE).count, 51);
    EXPECT_EQ(Bot::playturn(game, BOT), 0);
    EXPECT_EQ(Bot::playturn(game, 4242), 0);

    // The discard.
    game.collectAllToDeckAndFlush();
    game.distrubute6Each();
    game.setGameStage(STAGE_DISCARD);
    EXPECT_EQ(Bot::playturn(game, BOT), 1);
    EXPECT_EQ(hand(BOT).count, 4);
    EXPECT_EQ(hand(HAND_CRIB).count, 2);
    EXPECT_EQ(Bot::playturn(game, BOT), 0);

    // The pegging, only on the bot's turn.
    game.setGameStage(STAGE_PEGGING);
    game.setCurrentTurnPlayerId(HUMAN);
    EXPECT_EQ(Bot::playturn(game, BOT), 0);
    game.setCurrentTurnPlayerId(BOT);
    EXPECT_EQ(Bot::playturn(game, BOT), 1);
    EXPECT_EQ(hand(BOT).count, 3);
    EXPECT_EQ(hand(HAND_TABLE).count, 1);

    for (GameStateStage s : {STAGE_IDLE, STAGE_DEAL, STAGE_SHOW_HAND, STAGE_GAME_OVER}) {
        game.setGameStage(s);
        EXPECT_EQ(Bot::playturn(game, BOT), 0);
    }
}

TEST_F(BotPlay, DiscardFromAnOddHandLogsAndThrowsAtRandom)
{
    const int level = ServerLog::getLogLevel();
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
    ServerLog::setTimestamps(false);
    game.setGameStage(STAGE_DISCARD);
    setPile(BOT, {"AD", "2D", "3D", "4D", "5D", "6D", "7D"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(Bot::playturn(game, BOT), 1);
    const std::string out = testing::internal::GetCapturedStderr();
    ServerLog::setLogLevel(level);
    EXPECT_EQ(out, "<3>ERROR in Bot::throwOnCrib, not able to throw anything...\n");
    EXPECT_EQ(hand(BOT).count, 4);
    EXPECT_EQ(hand(HAND_CRIB).count, 3);
}

TEST(BotDetails, IdsNamesAndNicknames)
{
    Random::seed(3);
    std::set<int> ids;
    for (int i = 0; i < 2000; ++i) {
        int id = BotDetails::getIns()->getRandomBotId();
        EXPECT_GE(id, 66000);
        EXPECT_LE(id, 66069);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 70u);
    EXPECT_EQ(BotDetails::getIns(), BotDetails::getIns());
    EXPECT_EQ(BotDetails::getIns()->getNameForId(66000), "Computer");
    EXPECT_EQ(BotDetails::getIns()->getNameForId(-3), "Computer");

    std::set<std::string> nicknames;
    for (int id = 66000; id <= 66069; ++id) {
        std::string n = BotDetails::getIns()->getNicknameForId(id);
        EXPECT_FALSE(n.empty());
        nicknames.insert(n);
    }
    EXPECT_EQ(nicknames.size(), 70u);
    EXPECT_EQ(BotDetails::getIns()->getNicknameForId(65999), "");
    EXPECT_EQ(BotDetails::getIns()->getNicknameForId(66070), "");
}
