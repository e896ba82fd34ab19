#include "TestCards.h"

#include "model/Bot.h"
#include "model/ExpertBot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int HUMAN = 9;
constexpr int BOT = 66010;

// A deal in progress between a person and the expert, laid out by hand.
class ExpertSeat : public testing::Test {
protected:
    ExpertSeat()
    {
        game.createNewHandWithId(HUMAN, true, false);
        game.createNewHandWithId(BOT, true, true);
    }

    RFBHandClass& hand(int id) { return *game.getHandByID(id); }

    // The discard stage: both seats dealt six, the rest in the deck.
    void dealSix(const std::vector<const char*>& bot, const std::vector<const char*>& human, bool botDeals)
    {
        game.collectAllToDeckAndFlush();
        for (const char* n : bot)
            game.MoveCard(cid(n), BOT, false, true);
        for (const char* n : human)
            game.MoveCard(cid(n), HUMAN, false, true);
        game.setCribberId_(botDeals ? BOT : HUMAN);
        game.setGameStage(STAGE_DISCARD);
    }

    // The pegging stage: the start card turned, the crib thrown, some cards laid, the bot to move.
    void pegging()
    {
        game.collectAllToDeckAndFlush();
        auto give = [&](int to, std::initializer_list<const char*> names) {
            for (const char* n : names)
                game.MoveCard(cid(n), to, false, true);
        };
        give(BOT, {"KD", "8C", "4S", "6H"});
        give(HUMAN, {"9H", "2S", "QC", "7D"});
        give(HAND_CRIB, {"3C", "JH", "5D", "AC"});
        game.setCribberId_(HUMAN);
        game.MoveCard(cid("TS"), HAND_DECK, true, true);
        game.savePlayerHands();
        // First count: bot 6H, human 9H (15), bot 4S, human QC: 29, bot cannot go, human goes... and a
        // second count begun by the human's 2S.
        game.MoveCard(cid("6H"), HAND_TABLE, true, true);
        game.MoveCard(cid("9H"), HAND_TABLE, true, true);
        game.MoveCard(cid("4S"), HAND_TABLE, true, true);
        game.MoveCard(cid("QC"), HAND_TABLE, true, true);
        game.moveTableCardsToWaste();
        game.MoveCard(cid("2S"), HAND_TABLE, true, true);
        hand(BOT).score = 40;
        hand(HUMAN).score = 52;
        game.setGameStage(STAGE_PEGGING);
        game.setCurrentTurnPlayerId(BOT);
    }

    // Gives the cards the bot cannot see (the person's hand, the crib, the deck beneath the start
    // card) new places among themselves, keeping how many each pile holds.
    void shuffleHidden(std::uint32_t seed)
    {
        std::vector<RFBHandClass*> piles = {&hand(HUMAN), &hand(HAND_CRIB), &hand(HAND_DECK)};
        std::vector<int> hidden;
        for (RFBHandClass* p : piles) {
            const bool deck = p->id == HAND_DECK && game.getGameStage() >= STAGE_PEGGING;
            const std::size_t keep = deck && !p->cards.empty() ? 1 : 0;
            for (std::size_t i = 0; i + keep < p->cards.size(); ++i)
                hidden.push_back(p->cards[i].id);
        }
        std::mt19937 rng(seed);
        std::shuffle(hidden.begin(), hidden.end(), rng);
        std::size_t next = 0;
        for (RFBHandClass* p : piles) {
            const bool deck = p->id == HAND_DECK && game.getGameStage() >= STAGE_PEGGING;
            const std::size_t keep = deck && !p->cards.empty() ? 1 : 0;
            for (std::size_t i = 0; i + keep < p->cards.size(); ++i)
                p->cards[i].id = hidden[next++];
        }
        // The person's saved hand follows its cards, as the room keeps it.
        for (RFBHandClass& saved : game.oldHands)
            if (saved.id == HUMAN)
                saved = hand(HUMAN);
    }

    CribbageGameState game;
};

}

TEST_F(ExpertSeat, DiscardsDoNotDependOnCardsItCannotSee)
{
    for (BotLevel level : {BotLevel::EXPERT, BotLevel::MASTER}) {
        dealSix({"KS", "6D", "AS", "7C", "8D", "5C"}, {"2H", "3H", "4H", "9S", "TD", "JC"}, false);
        const CribbageGameState before = game;
        ASSERT_EQ(ExpertBot::playturn(game, BOT, level), 1);
        const std::vector<int> thrown = cardIds(hand(HAND_CRIB));
        if (level == BotLevel::EXPERT) {
            EXPECT_EQ(thrown, (std::vector<int>{cid("KS"), cid("AS")}));
        }
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            game = before;
            shuffleHidden(seed);
            ASSERT_EQ(ExpertBot::playturn(game, BOT, level), 1);
            EXPECT_EQ(cardIds(hand(HAND_CRIB)), thrown) << botLevelName(level) << " " << seed;
        }
    }
}

TEST_F(ExpertSeat, PeggingDoesNotDependOnCardsItCannotSee)
{
    pegging();
    const CribbageGameState before = game;
    const PeggingView seen = ExpertBot::viewFor(game, BOT);
    EXPECT_EQ(seen.hand, (std::vector<int>{cid("KD"), cid("8C")}));
    EXPECT_EQ(seen.pile, (std::vector<int>{cid("2S")}));
    EXPECT_EQ(seen.played.size(), 4u);
    EXPECT_EQ(seen.starter, cid("TS"));
    EXPECT_EQ(seen.theirCards, 1);
    EXPECT_EQ(seen.mineOnTop, 0);
    EXPECT_FALSE(seen.dealer);
    EXPECT_EQ(seen.myScore, 40);
    EXPECT_EQ(seen.theirScore, 52);
    for (BotLevel level : {BotLevel::EXPERT, BotLevel::MASTER}) {
        game = before;
        ASSERT_EQ(ExpertBot::playturn(game, BOT, level), 1);
        const int laid = hand(HAND_TABLE).getTopCard().id;
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            game = before;
            shuffleHidden(seed);
            ASSERT_EQ(ExpertBot::playturn(game, BOT, level), 1);
            EXPECT_EQ(hand(HAND_TABLE).getTopCard().id, laid) << botLevelName(level) << " " << seed;
        }
    }
}

TEST_F(ExpertSeat, CountsItsOwnCardsOnTopOfThePile)
{
    // A count of the person's 7 and the bot's king; then the bot's 8, as after the person's go.
    pegging();
    game.moveTableCardsToWaste();
    game.MoveCard(cid("7D"), HAND_TABLE, true, true);
    game.MoveCard(cid("KD"), HAND_TABLE, true, true);
    EXPECT_EQ(ExpertBot::viewFor(game, BOT).mineOnTop, 1);
    EXPECT_EQ(ExpertBot::viewFor(game, HUMAN).mineOnTop, 0);
    game.MoveCard(cid("8C"), HAND_TABLE, true, true);
    EXPECT_EQ(ExpertBot::viewFor(game, BOT).mineOnTop, 2);
}

TEST_F(ExpertSeat, PlaysOnlyWhenTheStageAsksItToAndLevelsSwitchBetweenPlayers)
{
    pegging();
    game.setCurrentTurnPlayerId(HUMAN);
    EXPECT_EQ(ExpertBot::playturn(game, BOT), 0);
    game.setGameStage(STAGE_SHOW_HAND);
    EXPECT_EQ(ExpertBot::playturn(game, BOT), 0);
    EXPECT_EQ(ExpertBot::playturn(game, 4242), 0);

    // From the same deal the normal player throws the five and king to the person's crib, the
    // expert keeps the five.
    for (BotLevel level : {BotLevel::NORMAL, BotLevel::EXPERT}) {
        dealSix({"KS", "6D", "AS", "7C", "8D", "5C"}, {"2H", "3H", "4H", "9S", "TD", "JC"}, false);
        ASSERT_EQ(Bot::playturn(game, BOT, level), 1);
        const std::vector<int> expected = level == BotLevel::NORMAL ? std::vector<int>{cid("KS"), cid("5C")}
                                                                    : std::vector<int>{cid("KS"), cid("AS")};
        EXPECT_EQ(cardIds(hand(HAND_CRIB)), expected) << botLevelName(level);
    }
    for (BotLevel level : allBotLevels())
        EXPECT_EQ(botLevelFromName(botLevelName(level)), level);
    EXPECT_EQ(botLevelFromName("expert"), BotLevel::EXPERT);
    EXPECT_EQ(botLevelFromName("normal"), BotLevel::NORMAL);
    EXPECT_EQ(botLevelFromName("master"), BotLevel::MASTER);
    EXPECT_EQ(botLevelFromName("Expert"), std::nullopt);
    EXPECT_EQ(botLevelFromName(""), std::nullopt);
    // A menu that cycles them goes up and then round.
    EXPECT_EQ(nextBotLevel(BotLevel::NORMAL), BotLevel::EXPERT);
    EXPECT_EQ(nextBotLevel(BotLevel::EXPERT), BotLevel::MASTER);
    EXPECT_EQ(nextBotLevel(BotLevel::MASTER), BotLevel::NORMAL);
}
