// The records' screens as a player meets them: from the menu, on a database seeded with known
// games, in both shapes of window; the leaderboard against a real server and a server played by
// the test.
#include "shell/ShellTestSupport.h"

#include "app/AppRecords.h"
#include "app/HistoryLayer.h"
#include "app/LeaderboardLayer.h"
#include "app/MainMenuLayer.h"
#include "app/RecordFixtures.h"
#include "app/ReplayLayer.h"
#include "app/SceneManager.h"
#include "app/StatisticsLayer.h"
#include "client/FakeServer.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "net/MessageCodec.h"
#include "screens/HUDLayer.h"
#include "net/RfbProtocol.h"
#include "screens/ExplainScorePopup.h"
#include "ui/LineChart.h"
#include "ui/PopupManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using Place = ReplayLayer::Place;
using Cards = std::vector<int>;

// Twelve games against the computer, oldest first; game i has two deals, in which the player
// makes i and 2 from pegging, 4 and 8 from the hand, and a crib of 6 in the odd games. The player
// loses every third game, the sixth below 91, and skunks the computer in the first. The last
// game's second deal is the hand of 29.
struct SeededGames {
    // The tests spell out figures that follow from this count, such as "12" games and the 24 deals
    // behind the average hand, so changing it means working those out again.
    static constexpr int kGames = 12;

    // Games 2, 5, 8 and 11 are lost, which leaves 8 wins of 12.
    static bool won(int i) { return i % 3 != 2; }
    // The sum of both deals' points, halved. Game 3: the first deal gives 3 + 4 + 6 = 13, the
    // second 2 + 8 = 10, so 23 / 2 = 11.5. It does not hold for the last game, whose second hand
    // is 29 instead of 8.
    static float pointsPerDeal(int i) { return (static_cast<float>(i + 2) + 12.0f + (i % 2 == 1 ? 6.0f : 0.0f)) / 2.0f; }

    // Returns nothing because the ASSERT macros need a void function. A failed one leaves only
    // this function, and the calling test runs on.
    static void write(AppRecords& records)
    {
        for (int i = 0; i < kGames; ++i) {
            // The player's score comes first. Game 0 ends 121-80 and game 5 ends 70-121, the two
            // skunks; the other losers stand at 100 or 110, above the line of 91. The times rise
            // by 3600 a game, so a higher index is a later game.
            AppGame game = computerGame(won(i) ? 121 : (i == 5 ? 70 : 100), won(i) ? (i == 0 ? 80 : 110) : 121,
                                        1700000000 + 3600 * i);
            const std::optional<long long> id = records.startGame(game);
            ASSERT_TRUE(id.has_value());
            // Both deals take their cards from the same fixture, so the deal number and the points
            // have to be overwritten to tell them apart.
            DealRecord first = twentyNineDeal();
            DealRecord second = twentyNineDeal();
            second.dealNumber = 2;
            // Index 0 is the player. The values are pegging, hand and crib in that order, with the
            // fourth left at 0.
            first.points[0] = {i, 4, i % 2 == 1 ? 6 : 0, 0};
            second.points[0] = {2, 8, 0, 0};
            // The fixture's cards are those of a 29 hand in every deal, but only this one keeps 29
            // as its points, so the best hand comes from a single deal.
            if (i == kGames - 1) {
                second.points[0] = {2, 29, 0, 0};
            }
            // A deal keeps the game's scores as they stand after it.
            second.scoresAfter = game.game.scores;
            ASSERT_TRUE(records.saveDeal(*id, first));
            ASSERT_TRUE(records.saveDeal(*id, second));
        }
        // All five ratings carry the same time, so the order the rating chart is expected to show
        // is the order in which they are added here.
        for (double rating : {1500.0, 1536.0, 1512.0, 1571.0, 1590.0}) {
            ASSERT_TRUE(records.addRating({1700000000, rating}));
        }
    }
};

// Each test runs once for each window size given at the end of the file, with the app launched
// anew and its records at hand.
class RecordsScreens : public ShellTest, public testing::WithParamInterface<engine::Size> {
protected:
    // The window and the user name are set before the launch so that the app starts with both; the
    // records can be fetched only afterwards. "Bo" turns up again in the replay's captions and in
    // the online game's names. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ShellTest::SetUp();
        useWindow(GetParam());
        UserPreferences::getInstance()->setUsername("Bo");
        launch();
        records = SceneManager::getInst()->getRecords();
        ASSERT_NE(records, nullptr);
        ASSERT_TRUE(records->isOpen());
        driver->step(10);
    }

    // Taps the menu's entry and hands back the screen it opened.
    template <typename T>
    T* open(const std::string& entry)
    {
        // The main menu has to be showing. A function that returns a value cannot use ASSERT, so a
        // missing menu or entry gives nullptr, and callers check for that before using the screen.
        MainMenuLayer* menu = findFirst<MainMenuLayer>();
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr || menu->entryButton(entry) == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(driver->tapNode(menu->entryButton(entry)));
        // The tap needs some frames to take effect before the new screen can be looked for.
        driver->step(10);
        return findFirst<T>();
    }

    // The shape goes into the file name, so the two runs of a test do not overwrite each other's
    // picture: "statistics" at 1280 x 720 becomes "statistics-landscape.png".
    void shot(const std::string& name)
    {
        std::filesystem::create_directories(CRIB_SHOT_DIR);
        EXPECT_TRUE(driver->saveScreenshot(std::string(CRIB_SHOT_DIR) + "/" + name + "-" +
                                           (GetParam().width > GetParam().height ? "landscape" : "portrait") + ".png"));
    }

    // Every node of the screen lies inside the window.
    void expectInsideWindow(engine::Node* node)
    {
        const engine::Size win = GameConfig::Ins()->m_winSize;
        // The bounding box is in the parent's coordinates, so the parent converts its two corners
        // to the window's. The node must therefore have a parent. Half a unit of slack on each
        // side allows for rounding.
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 low = node->getParent()->convertToWorldSpace(box.origin);
        const engine::Vec2 high = node->getParent()->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
        EXPECT_GE(low.x, -0.5f) << node->getDescription();
        EXPECT_GE(low.y, -0.5f) << node->getDescription();
        EXPECT_LE(high.x, win.width + 0.5f) << node->getDescription();
        EXPECT_LE(high.y, win.height + 0.5f) << node->getDescription();
    }

    // The leaderboard of a server on this machine at `port`.
    LeaderboardLayer* openLeaderboard(int port)
    {
        // Host and port are stored before the screen is opened, because opening it is what starts
        // the request.
        engine::UserDefault::getInstance()->setStringForKey("remoteServerHost", "127.0.0.1");
        engine::UserDefault::getInstance()->setIntegerForKey("remoteServerPort", port);
        return open<LeaderboardLayer>("Leaderboard");
    }

    // Borrowed from the SceneManager in SetUp; the fixture does not delete it.
    AppRecords* records = nullptr;
};

// Encodes with the app's own codec, so the fake server sends the same bytes as a real sender of
// this message would.
void send(clienttest::FakeServer& server, const RfbMessage& message)
{
    const std::string bytes = MessageCodec::encoded(message);
    server.send(clienttest::Bytes(bytes.begin(), bytes.end()));
}

// The points of a chart stand for its values: evenly along the foot, at their share of the axis.
void expectPointsFollowValues(const LineChart& chart, const std::vector<float>& values)
{
    // These two checks come first because the loop below indexes the points by the values'
    // positions. `values` must not be empty, as its smallest and largest elements are read.
    ASSERT_EQ(chart.getValues(), values);
    ASSERT_EQ(chart.getPlotPoints().size(), values.size());
    const engine::Rect plot = chart.getPlotArea();
    EXPECT_LE(chart.getAxisLow(), *std::min_element(values.begin(), values.end()));
    EXPECT_GE(chart.getAxisHigh(), *std::max_element(values.begin(), values.end()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const engine::Vec2 point = chart.getPlotPoints()[i];
        // Five values stand at 0, 0.25, 0.5, 0.75 and 1 of the width. A single value goes to the
        // middle, which also avoids dividing 0 by 0.
        const float share = values.size() == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(values.size() - 1);
        EXPECT_NEAR(point.x, plot.getMinX() + share * plot.size.width, 0.01f);
        // The value's share of the axis, scaled to the plot's height: on an axis from 1500 to
        // 1600, a value of 1536 would stand at 0.36 of the height.
        const float y = plot.getMinY() + (values[i] - chart.getAxisLow()) / (chart.getAxisHigh() - chart.getAxisLow()) *
                                             plot.size.height;
        EXPECT_NEAR(point.y, y, 0.01f);
        EXPECT_GE(point.y, plot.getMinY() - 0.01f);
        EXPECT_LE(point.y, plot.getMaxY() + 0.01f);
    }
}

TEST_P(RecordsScreens, StatisticsShowTheSeededGamesAndChartTheirPointsADeal)
{
    // The games must be in the database before the screen is opened, since its figures are checked
    // as they stand right after opening.
    SeededGames::write(*records);
    StatisticsLayer* stats = open<StatisticsLayer>("Statistics");
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->rowValue("Games"), "12");
    EXPECT_EQ(stats->rowValue("Wins"), "8 (4 lost)");
    // Given is game 0, won 121-80; taken is game 5, lost 70-121.
    EXPECT_EQ(stats->rowValue("Skunks"), "1 given, 1 taken");
    // The last ten games are 2 to 11 and hold all four losses, so 6 of 10 are won. There are only
    // twelve games, so the last 50 and all of them both give 8 of 12, rounded to 67%.
    EXPECT_EQ(stats->rowValue("Won of 10/50/all"), "60% / 67% / 67%");
    // (12 x 4 + 11 x 8 + 29) / 24.
    EXPECT_EQ(stats->rowValue("Hand a deal").substr(0, 4), "6.88");
    EXPECT_NE(stats->rowValue("Hand a deal").find("expert 7.62"), std::string::npos);
    EXPECT_EQ(stats->rowValue("Best hand"), "29");
    // The four cards of the hand and the starter.
    ASSERT_EQ(stats->getBestHandCards().size(), 5u);

    std::vector<float> perGame;
    for (int i = 0; i < SeededGames::kGames; ++i) {
        // The list has the newest game first, while the chart runs from the oldest: i = 0 reads
        // index 11, i = 11 reads index 0.
        const std::vector<DealRecord> deals = records->dealsOf(records->recentGames(100)[SeededGames::kGames - 1 - i].id);
        float points = 0.0f;
        for (const DealRecord& deal : deals) {
            points += static_cast<float>(deal.points[0].total());
        }
        perGame.push_back(points / static_cast<float>(deals.size()));
    }
    expectPointsFollowValues(*stats->getPointsChart(), perGame);
    // The expected values were read back from the database, so one of them is also held against
    // the seeding formula: 11.5 for game 3.
    EXPECT_FLOAT_EQ(perGame[3], SeededGames::pointsPerDeal(3));
    expectPointsFollowValues(*stats->getRatingChart(), {1500.0f, 1536.0f, 1512.0f, 1571.0f, 1590.0f});
    EXPECT_FALSE(stats->getRatingChart()->getEmptyLabel()->isVisible());
    // Everything on screen, and no figure under a chart.
    expectInsideWindow(stats->getPointsChart());
    expectInsideWindow(stats->getRatingChart());
    // Built with the chart's position as its lower left corner.
    const engine::Rect ratingChart(stats->getRatingChart()->getPosition(), stats->getRatingChart()->getContentSize());
    for (const auto& [name, value] : stats->getRows()) {
        expectInsideWindow(name);
        expectInsideWindow(value);
        EXPECT_FALSE(value->getBoundingBox().intersectsRect(ratingChart)) << value->getString();
        EXPECT_LT(name->getBoundingBox().getMaxX(), value->getBoundingBox().getMinX()) << name->getString();
    }
    shot("statistics");

    // Turned to the other shape, the screen is laid out again for it.
    const bool wasPortrait = GameConfig::Ins()->isPortrait();
    // Width and height change places, so the landscape run goes on in portrait and the portrait
    // run in landscape.
    app->viewResized(engine::Size(GetParam().height, GetParam().width));
    driver->step(2);
    // Without a real change of shape, the checks below would only repeat those on the first
    // layout.
    ASSERT_NE(GameConfig::Ins()->isPortrait(), wasPortrait);
    expectInsideWindow(stats->getPointsChart());
    expectInsideWindow(stats->getRatingChart());
    for (const auto& row : stats->getRows()) {
        expectInsideWindow(row.second);
    }
    // Heights grow upwards, so the chart's top is its position plus its height. In portrait it
    // must stay below the last row of figures.
    const float chartTop = stats->getRatingChart()->getPositionY() + stats->getRatingChart()->getContentSize().height;
    if (GameConfig::Ins()->isPortrait()) {
        EXPECT_LT(chartTop, stats->getRows().back().second->getPositionY()) << "the charts under the figures";
    } else {
        EXPECT_GT(stats->getRatingChart()->getPositionX(), stats->getRows().front().second->getPositionX())
            << "the charts beside the figures";
    }

    ASSERT_TRUE(driver->tapNode(stats->getHomeButton()));
    driver->step(2);
    EXPECT_NE(findFirst<MainMenuLayer>(), nullptr);
}

TEST_P(RecordsScreens, AFreshInstallHasEmptyStatisticsAndHistory)
{
    StatisticsLayer* stats = open<StatisticsLayer>("Statistics");
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->rowValue("Games"), "0");
    // With no games there is nothing to divide by, so each share is shown as a dash instead of a
    // percentage.
    EXPECT_EQ(stats->rowValue("Won of 10/50/all"), "- / - / -");
    EXPECT_TRUE(stats->getPointsChart()->getEmptyLabel()->isVisible());
    EXPECT_TRUE(stats->getPointsChart()->getPlotPoints().empty());
    // Back to the main menu, where `open` looks for its next entry.
    driver->keyRelease(engine::KEY_BACK);
    driver->step(2);
    HistoryLayer* history = open<HistoryLayer>("History");
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->getEmptyLabel()->isVisible());
    EXPECT_EQ(history->numberOfCellsInTableView(history->getTableView()), 0);
}

TEST_P(RecordsScreens, HistoryListsTheLatestHundredGamesAndReplaysADealForwardAndBack)
{
    SeededGames::write(*records);
    // Together with the 12 seeded games and the newest one below, this makes 106, more than the
    // list may show. These times lie before the seeded ones, so the surplus is among the oldest
    // games.
    for (int i = 0; i < 93; ++i) {
        ASSERT_TRUE(records->startGame(computerGame(121, 90, 1600000000 + i)).has_value());
    }
    // The latest time of all, which puts this game in the first row. It gets a single deal, and
    // that is the one replayed.
    AppGame newest = computerGame(121, 98, 1800000000);
    const std::optional<long long> id = records->startGame(newest);
    ASSERT_TRUE(id.has_value());
    DealRecord last = twentyNineDeal();
    last.scoresAfter = newest.game.scores;
    ASSERT_TRUE(records->saveDeal(*id, last));

    HistoryLayer* history = open<HistoryLayer>("History");
    ASSERT_NE(history, nullptr);
    // The list stops at its limit although 106 games are stored.
    EXPECT_EQ(history->numberOfCellsInTableView(history->getTableView()), HistoryLayer::kGames);
    EXPECT_EQ(history->getGames().front().id, *id);
    EXPECT_NE(HistoryLayer::rowText(history->getGames().front()).find("vs Computer   Won 121-98"), std::string::npos);
    engine::TableViewCell* first = history->getTableView()->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    driver->step(3);
    shot("history");
    ASSERT_TRUE(driver->tapNode(first));
    driver->step(5);
    ReplayLayer* replay = history->getReplay();
    ASSERT_NE(replay, nullptr);
    // Step 0 is the deal, 1 the discards, 2 the starter, 3 to 10 the eight cards of the pegging,
    // 11 the player's hand, 12 the computer's and 13 the crib.
    EXPECT_EQ(replay->getStepCount(), 14);

    const DealRecord deal = twentyNineDeal();
    EXPECT_EQ(replay->shownCards(Place::MyHand), deal.dealt[0]);
    EXPECT_EQ(replay->shownCards(Place::OtherHand), deal.dealt[1]);
    // A 0 stands for a card lying face down.
    EXPECT_EQ(replay->shownCards(Place::Starter), Cards{0});
    EXPECT_FALSE(replay->getBackButton()->isEnabled());
    ASSERT_TRUE(driver->tapNode(replay->getForwardButton()));
    EXPECT_EQ(replay->shownCards(Place::Crib), (Cards{0, 0, 0, 0})) << "the crib lies face down";
    ASSERT_TRUE(driver->tapNode(replay->getForwardButton()));
    EXPECT_EQ(replay->shownCards(Place::Starter), Cards{44});
    // Four cards of the pegging, which leads from step 2 to step 6.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(driver->tapNode(replay->getForwardButton()));
    }
    // The cards lie in the order they were laid. The last, 14, is the Ace of Hearts that brings
    // the count to 15.
    EXPECT_EQ(replay->shownCards(Place::Table), (Cards{5, 30, 18, 14}));
    EXPECT_EQ(replay->explanationLines(), std::vector<std::string>{"2 for 15"});
    EXPECT_EQ(replay->getCaption(), "Computer lays Ace of Hearts: 15, 2 for 15");
    // The ASSERT ends the test if a step is refused; otherwise the loop would never reach step 11.
    while (replay->getStepIndex() < 11) {
        ASSERT_TRUE(replay->stepForward());
    }
    EXPECT_EQ(replay->getCaption(), "Bo's hand: 29");
    EXPECT_EQ(replay->shownCards(Place::MyHand), (Cards{5, 18, 31, 50}));
    const std::vector<std::string> lines = replay->explanationLines();
    // Four fives and a jack: each five makes 15 with the jack, and so does each of the four sets
    // of three fives, hence 4 + 4 = 8. With 12 for the four of a kind and 1 for the nob, 16 + 12 +
    // 1 = 29.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "2 for 15"), 8);
    EXPECT_EQ(lines.back(), "1 for Nob");
    driver->step(3);
    for (engine::Node* button : {replay->getPreviousDealButton(), replay->getBackButton(), replay->getForwardButton(),
                                 replay->getNextDealButton(), replay->getExplainButton()}) {
        expectInsideWindow(button);
    }
    shot("replay");
    ASSERT_TRUE(replay->getExplainButton()->isVisible());
    ASSERT_TRUE(driver->tapNode(replay->getExplainButton()));
    ExplainScorePopup* explain = findFirst<ExplainScorePopup>();
    ASSERT_NE(explain, nullptr);
    EXPECT_EQ(explain->getTotalScore(), 29);
    EXPECT_TRUE(PopupManager::getInstance()->closeTopmost());
    // Frames for the popup to go away before the replay's buttons are tapped again.
    driver->step(20);

    // To the crib's show and back: the crib turns face down again.
    ASSERT_TRUE(replay->stepForward());
    ASSERT_TRUE(replay->stepForward());
    EXPECT_EQ(replay->shownCards(Place::Crib), deal.crib);
    // Step 13 is the last: a step beyond it is refused and the button is disabled.
    EXPECT_FALSE(replay->stepForward());
    EXPECT_FALSE(replay->getForwardButton()->isEnabled());
    ASSERT_TRUE(driver->tapNode(replay->getBackButton()));
    EXPECT_EQ(replay->shownCards(Place::Crib), (Cards{0, 0, 0, 0}));
    EXPECT_EQ(replay->getCaption(), "Computer's hand: 7");
    // Ends by itself, as stepping back is refused at the first step. The hand must then hold all
    // the dealt cards again, discards included.
    while (replay->stepBack()) {
    }
    EXPECT_EQ(replay->shownCards(Place::MyHand), deal.dealt[0]);

    // The back key leaves the replay first, then the screen.
    driver->keyRelease(engine::KEY_BACK);
    driver->step(2);
    EXPECT_EQ(history->getReplay(), nullptr);
    EXPECT_NE(findFirst<HistoryLayer>(), nullptr);
    driver->keyRelease(engine::KEY_BACK);
    driver->step(2);
    EXPECT_NE(findFirst<MainMenuLayer>(), nullptr);
}

TEST_P(RecordsScreens, AGamesSecondDealIsReachedWithTheDealButtons)
{
    SeededGames::write(*records);
    HistoryLayer* history = open<HistoryLayer>("History");
    ASSERT_NE(history, nullptr);
    // Opened directly, as tapping a row is covered by the test above. Row 0 is the last seeded
    // game, which has two deals.
    ReplayLayer* replay = history->openReplay(0);
    ASSERT_NE(replay, nullptr);
    EXPECT_FALSE(replay->getPreviousDealButton()->isEnabled());
    // Moves off step 0 first, so that the check below shows the next deal starting from its
    // beginning.
    replay->stepForward();
    ASSERT_TRUE(driver->tapNode(replay->getNextDealButton()));
    EXPECT_EQ(replay->getDealIndex(), 1);
    EXPECT_EQ(replay->getStepIndex(), 0);
    EXPECT_FALSE(replay->nextDeal());
    // The replay's own home button leads back to the history, not to the main menu.
    ASSERT_TRUE(driver->tapNode(replay->getHomeButton()));
    driver->step(2);
    EXPECT_EQ(history->getReplay(), nullptr);
}

TEST_P(RecordsScreens, WithoutAnOnlineServerTheLeaderboardIsNotAvailable)
{
    // Opened without storing a host or port first, unlike the tests that use `openLeaderboard`.
    LeaderboardLayer* board = open<LeaderboardLayer>("Leaderboard");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getStatus(), LeaderboardFetch::Status::NotAvailable);
    EXPECT_EQ(board->getStatusLabel()->getString(), LeaderboardLayer::kNotAvailableText);
}

TEST_P(RecordsScreens, TheLeaderboardShowsTheServersAnswerAndKeepsTheRating)
{
    // The server is declared before the frame loop, so it is destroyed after it. The loop is given
    // the step that moves the app on while the test plays the server's side.
    clienttest::FakeServer server;
    clienttest::FrameLoop frames([this] { driver->step(); });
    LeaderboardLayer* board = openLeaderboard(server.port());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getStatusLabel()->getString(), LeaderboardLayer::kAskingText);
    ASSERT_TRUE(server.accept());
    // The extended version is what makes the app go on to prove its key and ask for the
    // leaderboard; with the plain handshake it stops, as a later test shows.
    server.handshake(RfbProtocol::extendedVersionMessage());
    // The player's key first, so that the answer can name the player's rank.
    clienttest::Bytes message = server.readMessageSkippingPings();
    ASSERT_FALSE(message.empty());
    ASSERT_EQ(message[0], static_cast<char>(rfbKeyChallenge));
    send(server, RfbKeyChallengeMsg{{7, 7, 7}});
    message = server.readMessageSkippingPings();
    ASSERT_FALSE(message.empty());
    ASSERT_EQ(message[0], static_cast<char>(rfbKeyProof));
    // Accepts whatever proof came: only the type of the message, its first byte, is checked here.
    send(server, RfbKeyResultMsg{RfbKeyResult::Accepted});
    const clienttest::Bytes request = server.readMessageSkippingPings();
    ASSERT_FALSE(request.empty());
    EXPECT_EQ(request[0], static_cast<char>(rfbLeaderboardRequest));
    RfbLeaderboardMsg answer;
    // Rank, rating, deviation, games played and games won, as the label below spells them out.
    answer.own = {2, 1688, 61, 30, 19, ""};
    const char* names[] = {"Ann", "Bo", "Cy", "Dee", "Eve", "Flo", "Gus"};
    for (int i = 0; i < 7; ++i) {
        // The second entry is rated 1750 - 31 = 1719, not the 1688 of `own`, so the player's line
        // cannot have been put together from the list.
        answer.entries.push_back({i + 1, 1750 - 31 * i, 50 + 3 * i, 40 - i, 25 - i, names[i]});
    }
    send(server, answer);
    ASSERT_TRUE(clienttest::eventually([board] { return board->getStatus() != LeaderboardFetch::Status::Asking; }));
    EXPECT_EQ(board->getStatus(), LeaderboardFetch::Status::Answered);
    EXPECT_EQ(board->numberOfCellsInTableView(board->getTableView()), 7);
    // The two bytes are the plus-minus sign in UTF-8. The literal is split after them because a
    // hex escape takes in every hex digit that follows, and "61" would become part of it.
    EXPECT_EQ(board->getOwnLabel()->getString(), "You: rank 2, 1688 \xC2\xB1" "61, 19 of 30 won");
    EXPECT_EQ(LeaderboardLayer::rowText(answer.entries[0]), "1.   Ann   1750 \xC2\xB1" "50   25 of 40 won");
    // The own line stands above the list, never over it.
    const engine::Rect list(board->getTableView()->getPosition(), board->getTableView()->getViewSize());
    EXPECT_GE(board->getOwnLabel()->getBoundingBox().getMinY(), list.getMaxY() - 0.5f);
    // Nothing was seeded, so this one rating can only come from the answer: showing the
    // leaderboard also records the player's own rating.
    ASSERT_EQ(records->ratings().size(), 1u);
    EXPECT_DOUBLE_EQ(records->ratings().front().rating, 1688.0);
    driver->step(3);
    shot("leaderboard");
}

TEST_P(RecordsScreens, TheStandaloneServerAnswersWithItsLeaderboard)
{
    // The stand-alone server as operators run it, with its records; nobody has a rated game yet.
    StandaloneServer server;
    // Kept in a variable because the app must be pointed at the same port the server listens on.
    const int gamePort = freePort();
    ASSERT_TRUE(server.start(gamePort, freePort(), 1));
    LeaderboardLayer* board = openLeaderboard(gamePort);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(pumpUntil([board] { return board->getStatus() != LeaderboardFetch::Status::Asking; }));
    EXPECT_EQ(board->getStatus(), LeaderboardFetch::Status::Answered);
    EXPECT_EQ(board->getStatusLabel()->getString(), "Nobody is rated on this server yet");
    EXPECT_EQ(board->getOwnLabel()->getString(), "You are not ranked yet: play people online");
    // An answer without a rank for the player must not add a rating to the records.
    EXPECT_TRUE(records->ratings().empty());
}

TEST_P(RecordsScreens, AGameOnTheOnlineServerIsKeptAsPlayedOnline)
{
    if (GetParam().width < GetParam().height) {
        GTEST_SKIP() << "the window's shape changes nothing here";
    }
    StandaloneServer server;
    const int gamePort = freePort();
    ASSERT_TRUE(server.start(gamePort, freePort(), 1));
    // Stored before the tap on the menu, so that the game is played on this server.
    engine::UserDefault::getInstance()->setStringForKey("remoteServerHost", "127.0.0.1");
    engine::UserDefault::getInstance()->setIntegerForKey("remoteServerPort", gamePort);
    MainMenuLayer* menu = findFirst<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    // The first buttons slide into place: a tap before they stand lands on the one below.
    driver->step(30);
    ASSERT_TRUE(driver->tapNode(menu->entryButton("Play online")));
    // The server seats the computer at once and deals after the cut, on its own clock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // Ends as soon as a game is recorded, or after 40 seconds. The server is a real one on its own
    // clock, so the loop sleeps between frames instead of rushing through them.
    while (records->counts().first == 0 && std::chrono::steady_clock::now() < end) {
        driver->step();
        // Fetched anew on each pass, as there may be no HUD until the table is shown.
        HUDLayer* hud = SceneManager::getInst()->m_hudLayer;
        if (hud != nullptr && hud->getShownStage() == STAGE_CUT) {
            // The cut is the only move the test makes.
            if (engine::Node* card = nextTap(STAGE_CUT)) {
                driver->tapNode(card);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::vector<AppGame> games = records->recentGames(1);
    // Also catches the loop having run out of time, when there would be no first game to look at.
    ASSERT_EQ(games.size(), 1u);
    EXPECT_TRUE(games.front().online);
    // Who the opponent is and where the game was played are kept apart: a computer opponent on the
    // online server still counts as online.
    EXPECT_EQ(games.front().game.mode, GameRecord::Mode::Computer);
    // The player's seat is looked up rather than assumed.
    EXPECT_EQ(games.front().game.names[static_cast<std::size_t>(games.front().mySeat)], "Bo");
}

TEST_P(RecordsScreens, AServerOfTheDescribedProtocolHasNoLeaderboard)
{
    clienttest::FakeServer server;
    clienttest::FrameLoop frames([this] { driver->step(); });
    LeaderboardLayer* board = openLeaderboard(server.port());
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(server.accept());
    // No extended version is offered, so the app has to settle on its answer without any
    // leaderboard message being exchanged.
    server.handshake();
    ASSERT_TRUE(clienttest::eventually([board] { return board->getStatus() != LeaderboardFetch::Status::Asking; }));
    EXPECT_EQ(board->getStatusLabel()->getString(), LeaderboardLayer::kNotAvailableText);
    EXPECT_TRUE(server.seesClose()) << "the connection is closed once the answer is known";
}

TEST_P(RecordsScreens, AServerThatNeverAnswersIsNotAvailableAfterTheTimeLimit)
{
    clienttest::FakeServer server;
    clienttest::FrameLoop frames([this] { driver->step(); });
    LeaderboardLayer* board = openLeaderboard(server.port());
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(server.accept());
    server.handshake(RfbProtocol::extendedVersionMessage());
    // Frames of 0.05 s: the limit passes in frame time, not on the wall clock.
    driver->step(static_cast<int>(LeaderboardFetch::kAnswerLimit / 0.05f) - 20);
    // At most 20 frames, or one second, are left before the limit. The margin leaves room for the
    // frames that ran during the connection and the handshake.
    EXPECT_EQ(board->getStatus(), LeaderboardFetch::Status::Asking);
    // Two more seconds of frame time, which carries the request past the limit.
    driver->step(40);
    EXPECT_EQ(board->getStatus(), LeaderboardFetch::Status::NotAvailable);
    EXPECT_EQ(board->getStatusLabel()->getString(), LeaderboardLayer::kNotAvailableText);
}

// Runs the whole suite in landscape and in portrait, with the window's size in each test's name.
INSTANTIATE_TEST_SUITE_P(BothWindowShapes, RecordsScreens,
                         testing::Values(engine::Size(1280.0f, 720.0f), engine::Size(720.0f, 1280.0f)),
                         [](const testing::TestParamInfo<engine::Size>& info) { return ShellTest::sizeName(info.param); });

}  // namespace
