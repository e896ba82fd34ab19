/*
 * Tests three things the app does with finished and unfinished games: storing them in a file and
 * reading them back, replaying a deal step by step, and working out a player's figures. The store
 * tests write to a temporary folder and open the file again to prove that the data outlives the
 * object. The replay and statistics tests need no file; they start from the fixture deal, whose
 * scores are known, and change only the parts under test.
 */
#include "app/AppRecords.h"
#include "app/DealReplay.h"
#include "app/PlayerStatistics.h"
#include "app/RecordFixtures.h"
#include "engine/Log.h"
#include "engine_services/TempFolder.h"
#include "model/GameText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Place = std::vector<int>;

// The test framework builds a new fixture for each test, so each has its own folder and no records
// left from another. path() gives the same file every time, which lets a test open it twice.
class AppRecordsTest : public testing::Test {
protected:
    std::string path() const { return folder.path() + AppRecords::kFileName; }
    TempFolder folder;
};

TEST_F(AppRecordsTest, AGameAndItsDealsAreReadBackCardForCardAfterTheFileIsOpenedAgain)
{
    DealRecord deal = twentyNineDeal();
    // The fixture deal has no seed, so one is set here to have it covered by the comparison of
    // whole deals below.
    deal.seed = std::vector<std::uint8_t>{1, 2, 3};
    long long id = 0;
    {
        // The store lives only in this block. It is destroyed at the closing brace, so what is
        // read afterwards must come from the file.
        AppRecords records(path());
        ASSERT_TRUE(records.isOpen());
        AppGame game = computerGame(0, 0, 1000);
        // A winner seat of -1 marks a game still under way, as it is when the app first records
        // it.
        game.game.winnerSeat = -1;
        game.online = true;
        const std::optional<long long> started = records.startGame(game);
        ASSERT_TRUE(started.has_value());
        id = *started;
        ASSERT_TRUE(records.saveDeal(id, deal));
        GameRecord end = game.game;
        // 85 is below 91, which makes the win a single skunk, checked after reading back.
        end.scores = {121, 85};
        end.winnerSeat = 0;
        end.ended = 2000;
        ASSERT_TRUE(records.updateGame(id, end));
        ASSERT_TRUE(records.addRating({1500, 1562.5}));
    }
    AppRecords again(path());
    const std::vector<AppGame> games = again.allGamesWithDeals();
    ASSERT_EQ(games.size(), 1u);
    const AppGame& game = games.front();
    EXPECT_EQ(game.id, id);
    EXPECT_TRUE(game.online);
    EXPECT_TRUE(game.finished());
    EXPECT_TRUE(game.won());
    EXPECT_EQ(game.game.skunk(), GameRecord::Skunk::Single);
    EXPECT_EQ(game.game.names[1], "Computer");
    EXPECT_EQ(game.game.mode, GameRecord::Mode::Computer);
    EXPECT_EQ(game.game.ended, 2000);
    ASSERT_EQ(game.deals.size(), 1u);
    EXPECT_EQ(game.deals.front(), deal);
    EXPECT_TRUE(game.deals.front().isConsistent());
    // One game and one deal: updating the game at its end must not have added a second one.
    EXPECT_EQ(again.counts(), (std::pair<long long, long long>(1, 1)));
    ASSERT_EQ(again.ratings().size(), 1u);
    EXPECT_DOUBLE_EQ(again.ratings().front().rating, 1562.5);
}

TEST_F(AppRecordsTest, AFileThatIsNoDatabaseLeavesTheStoreClosedWithALogLineAndNothingThrown)
{
    {
        // The stream is closed at the end of the block, so the junk is on disk before the store
        // opens the file.
        std::ofstream junk(path());
        junk << std::string(4096, 'x');
    }
    // The capture has to exist before the store is made, because the failure is logged while
    // opening.
    engine::LogCapture log;
    AppRecords records(path());
    EXPECT_FALSE(records.isOpen());
    EXPECT_FALSE(records.startGame(computerGame(121, 100, 1)).has_value());
    EXPECT_FALSE(records.saveDeal(1, twentyNineDeal()));
    EXPECT_TRUE(records.recentGames(10).empty());
    EXPECT_TRUE(log.contains("records: opening " + path() + " failed"));
}

TEST_F(AppRecordsTest, TheLatestGamesComeNewestFirstAndNoMoreThanAsked)
{
    AppRecords records(path());
    // The other side's score tells the games apart: the start times rise with i, so the newest has
    // 104 and the third newest 102.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(records.startGame(computerGame(121, 100 + i, 1000 + i)).has_value());
    }
    const std::vector<AppGame> latest = records.recentGames(3);
    ASSERT_EQ(latest.size(), 3u);
    EXPECT_EQ(latest[0].game.scores[1], 104);
    EXPECT_EQ(latest[2].game.scores[1], 102);
}

TEST(DealReplayTest, TheStepsLayEachCardScoreThePeggingAndExplainEveryShow)
{
    const DealRecord deal = twentyNineDeal();
    // Steps 0 to 2 are the deal, the discards and the starter, 3 to 10 the eight cards laid, 11
    // and 12 the hands, 13 the crib. The indexes below rely on this order.
    const std::vector<ReplayStep> steps = DealReplay::steps(deal, {"Bo", "Computer"});
    // Dealt, discarded, starter, eight cards, two hands and the crib.
    ASSERT_EQ(steps.size(), 14u);
    EXPECT_EQ(steps[0].hands[0], deal.dealt[0]);
    EXPECT_EQ(steps[1].hands[0], (Place{5, 18, 31, 50}));
    EXPECT_EQ(steps[1].crib, deal.crib);
    EXPECT_FALSE(steps[1].cribShown);
    EXPECT_EQ(steps[2].starterId, 44);
    // Step 6 is the fourth card: five, four, five and ace make 15.
    EXPECT_EQ(steps[6].table, (Place{5, 30, 18, 14}));
    EXPECT_EQ(steps[6].count, 15);
    ASSERT_EQ(steps[6].lines.size(), 1u);
    EXPECT_EQ(DealReplay::lineText(steps[6].lines[0]), "2 for 15");
    // The two of hearts ends a count at 25: the jack does not fit.
    EXPECT_EQ(steps[9].count, 25);
    ASSERT_EQ(steps[9].lines.size(), 1u);
    EXPECT_EQ(steps[9].lines[0].textId, TEXT_LAST_CARD);
    // The jack starts a new count, so the table holds it alone and the count is 10, not 35.
    EXPECT_EQ(steps[10].table, (Place{50}));
    EXPECT_EQ(steps[10].count, 10);
    EXPECT_EQ(steps[10].hands[0], (Place{}));

    int pegging[2] = {};
    for (const ReplayStep& step : steps) {
        if (step.kind == ReplayStep::Kind::Play) {
            for (const RFBHandClass& line : step.lines) {
                // In these lines the id is the seat that scored. The sums must be 1 for the player
                // and 3 for the computer: two for the fifteen and one for a last card.
                pegging[line.id] += line.score;
            }
        }
    }
    EXPECT_EQ(pegging[0], deal.points[0].pegging);
    EXPECT_EQ(pegging[1], deal.points[1].pegging);

    const ReplayStep& myHand = steps[11];
    EXPECT_EQ(myHand.shownSeat, 0);
    int total = 0;
    for (const RFBHandClass& line : myHand.lines) {
        total += line.score;
        EXPECT_FALSE(line.cards.empty()) << "a show's line names the cards that score";
    }
    EXPECT_EQ(total, 29);
    EXPECT_EQ(myHand.caption, "Bo's hand: 29");
    EXPECT_EQ(steps[12].caption, "Computer's hand: 7");
    EXPECT_TRUE(steps[13].cribShown);
    EXPECT_EQ(steps[13].caption, "Computer's crib: 6");
    // The player has 1 + 29 = 30 and the computer 3 + 7 + 6 = 16.
    EXPECT_EQ(steps[13].scores, deal.scoresAfter);
}

TEST(DealReplayTest, ADealCutShortByTheEndOfTheGameGivesTheStepsItCan)
{
    DealRecord deal = twentyNineDeal();
    // Three cards were laid, the crib holds only the player's own two discards, and the computer's
    // six are unknown.
    deal.pegging.resize(3);
    deal.crib = {13, 12};
    deal.dealt[1] = {};
    const std::vector<ReplayStep> steps = DealReplay::steps(deal, {"Bo", "Computer"});
    // Dealt, discarded, starter, three cards, then the player's hand; the computer's and the crib
    // were never seen.
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps.back().kind, ReplayStep::Kind::ShowHand);
}

TEST(PlayerStatisticsTest, FiguresCountFinishedGamesSkunksEachWayAndLatestWinRates)
{
    std::vector<AppGame> games;
    // Twelve games: lost the 3rd, 6th, 9th and 12th; won the first below 91 for the other, lost the
    // 6th below 91.
    for (int i = 0; i < 12; ++i) {
        // i % 3 is 2 for games 2, 5, 8 and 11, which leaves eight wins of twelve.
        const bool won = i % 3 != 2;
        AppGame game = computerGame(won ? 121 : 100, won ? (i == 0 ? 80 : 110) : 121, 1000 + i);
        if (i == 5) {
            // The winner was already set when the game was made, so lowering the loser's score
            // changes only the skunk.
            game.game.scores[0] = 70;
        }
        DealRecord deal = twentyNineDeal();
        // Pegging, hand, crib and heels. The pegging runs from 0 to 11, 66 in all; the crib is 6
        // in every second deal, 36 in all, so its average over the twelve deals is 3.
        deal.points[0] = {i, 4, i % 2 == 0 ? 0 : 6, 0};
        game.deals = {deal};
        games.push_back(game);
    }
    AppGame left = computerGame(40, 50, 5000);
    // A game left unfinished: it is the latest by time, yet it must not enter any count or win
    // rate.
    left.game.winnerSeat = -1;
    games.push_back(left);

    const PlayerStatistics stats = PlayerStatistics::from(games, {{1, 1500.0}, {2, 1540.0}});
    EXPECT_EQ(stats.games, 12);
    EXPECT_EQ(stats.wins, 8);
    EXPECT_EQ(stats.skunksGiven, 1);
    EXPECT_EQ(stats.skunksTaken, 1);
    // The latest ten are games 2 to 11, with wins at 3, 4, 6, 7, 9 and 10. Asking for fifty takes
    // the twelve there are.
    EXPECT_DOUBLE_EQ(*stats.winRate(10), 0.6);
    EXPECT_DOUBLE_EQ(*stats.winRate(50), 8.0 / 12.0);
    EXPECT_EQ(stats.deals, 12);
    EXPECT_DOUBLE_EQ(stats.pegging, 66.0 / 12.0);
    EXPECT_DOUBLE_EQ(stats.hand, 4.0);
    EXPECT_DOUBLE_EQ(stats.crib, 3.0);
    ASSERT_EQ(stats.pointsPerDealByGame.size(), 12u);
    EXPECT_FLOAT_EQ(stats.pointsPerDealByGame[3], 3.0f + 4.0f + 6.0f);
    EXPECT_EQ(stats.ratingHistory, (std::vector<float>{1500.0f, 1540.0f}));
    // With no games there is nothing to divide by, so the rate is absent instead of zero.
    EXPECT_FALSE(PlayerStatistics{}.winRate(10).has_value());
}

}  // namespace
