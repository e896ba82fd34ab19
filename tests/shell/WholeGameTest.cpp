#include "shell/ShellTestSupport.h"

#include "app/AppRecords.h"
#include "app/DealReplay.h"
#include "app/MainMenuLayer.h"
#include "app/SceneManager.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "net/ServerConnection.h"
#include "screens/CardSprite.h"
#include "screens/HUDLayer.h"
#include "screens/GameManager.h"
#include "screens/ProfilePicSprite.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/ActivityIndicator.h"
#include "ui/GenericTextPopup.h"
#include "engine/Label.h"
#include "ui/GenericTwoButtonPopup.h"
#include "util/Clock.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::map<GameStateStage, const char*>& stageNames()
{
    static const std::map<GameStateStage, const char*> names = {
        {STAGE_NEW_GAME, "new_game"},
        {STAGE_CUT, "cut"},
        {STAGE_CUT_DONE, "cut_done"},
        {STAGE_DEAL, "deal"},
        {STAGE_DISCARD, "discard"},
        {STAGE_CRIB_FULL, "crib_full"},
        {STAGE_START_CARD, "start_card"},
        {STAGE_PEGGING, "pegging"},
        {STAGE_COUNT_OVER, "count_over"},
        {STAGE_PEGGING_DONE, "pegging_done"},
        {STAGE_SHOW_HAND, "show_hand"},
        {STAGE_SHOW_CRIBBER_HAND, "show_dealer_hand"},
        {STAGE_SHOW_CRIB, "show_crib"},
        {STAGE_GAME_OVER_PENDING, "game_over_pending"},
        {STAGE_GAME_OVER, "game_over"},
    };
    return names;
}

}  // namespace

// A whole game against the computer through the real app, tapping as a player would: Play, the
// cut, two discards, a playable card whenever one pulses, OK whenever it shows, and the OK of the
// end-of-game popup. The first deal goes at the pace of the wall clock, so each stage's picture is
// what a player sees; later deals go faster. Each stage's first picture is saved in the working
// folder as SHAPE_NN_STAGE.png, for the contact sheet.
class WholeGameTest : public ShellTest, public testing::WithParamInterface<engine::Size> {
protected:
    // Frames to a second of the server's clock: as drawn during the first deal, faster afterwards.
    static constexpr int kFramesPerSecondFirstDeal = 20;
    static constexpr int kFramesPerSecondLater = 5;
    // A stage shows this long before its picture is taken, so the cards have come to rest.
    static constexpr int kSettleFrames = 16;
    // Frames between two taps, so the table has the server's answer to the last one.
    static constexpr int kTapPause = 12;
    static constexpr int kMaxFrames = 30000;

    void SetUp() override
    {
        ShellTest::SetUp();
        useWindow(GetParam());
        UserPreferences::getInstance()->setUsername("Bo");
        UserPreferences::getInstance()->setProfilePicId(3);
        // The pictures of an earlier run at this shape would end up on the sheet beside these.
        const std::string prefix = sizeName(GetParam()) + "_";
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.path().extension() == ".png") {
                std::filesystem::remove(entry.path());
            }
        }
        launch();
    }

    void TearDown() override
    {
        ShellTest::TearDown();
    }

    void shot(const std::string& stage)
    {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", ++shots);
        const std::string file = sizeName(GetParam()) + "_" + number + "_" + stage + ".png";
        EXPECT_TRUE(driver->saveScreenshot(file)) << file;
    }

    GenericTwoButtonPopup* endPopup()
    {
        for (GenericTwoButtonPopup* popup : driver->findAll<GenericTwoButtonPopup>()) {
            if (popup->getTag() == ScoreBoardLayer::kEndPopupTag && popup->isRunning()) {
                return popup;
            }
        }
        return nullptr;
    }

    // The game is in the app's records, read back from the file, as the player's client saw it:
    // every deal's cards, and points that add up to the scores and agree with the score calculator.
    void expectGameInRecords()
    {
        AppRecords records(dataFolder + "/" + AppRecords::kFileName);
        const std::vector<AppGame> games = records.allGamesWithDeals();
        ASSERT_EQ(games.size(), 1u);
        const AppGame& game = games.front();
        EXPECT_EQ(game.game.mode, GameRecord::Mode::Computer);
        EXPECT_FALSE(game.online) << "played on the app's own server";
        EXPECT_EQ(game.game.names[static_cast<std::size_t>(game.mySeat)], "Bo");
        ASSERT_TRUE(game.finished());
        EXPECT_EQ(game.game.scores[static_cast<std::size_t>(game.game.winnerSeat)], 121);
        ASSERT_GE(game.deals.size(), 3u);
        std::array<int, 2> sums{};
        for (std::size_t i = 0; i < game.deals.size(); ++i) {
            const DealRecord& deal = game.deals[i];
            EXPECT_EQ(deal.dealNumber, static_cast<int>(i) + 1);
            for (std::size_t seat = 0; seat < 2; ++seat) {
                sums[seat] += deal.points[seat].total();
            }
            EXPECT_EQ(deal.scoresAfter, sums) << "deal " << deal.dealNumber;
            if (i > 0) {
                EXPECT_NE(deal.dealerSeat, game.deals[i - 1].dealerSeat) << "the deal passes";
            }
            if (i + 1 == game.deals.size()) {
                // The game may have ended in it.
                continue;
            }
            EXPECT_TRUE(deal.isConsistent()) << "deal " << deal.dealNumber;
            EXPECT_EQ(deal.pegging.size(), 8u);
            std::array<int, 2> pegging{};
            std::array<int, 2> hands{};
            int crib = 0;
            for (const ReplayStep& step : DealReplay::steps(deal, game.game.names)) {
                for (const RFBHandClass& line : step.lines) {
                    const auto seat = static_cast<std::size_t>(line.id);
                    if (step.kind == ReplayStep::Kind::Play) {
                        pegging[seat] += line.score;
                    } else if (step.kind == ReplayStep::Kind::ShowHand) {
                        hands[seat] += line.score;
                    } else if (step.kind == ReplayStep::Kind::ShowCrib) {
                        crib += line.score;
                    }
                }
            }
            for (std::size_t seat = 0; seat < 2; ++seat) {
                EXPECT_EQ(pegging[seat], deal.points[seat].pegging) << "deal " << deal.dealNumber << " seat " << seat;
                EXPECT_EQ(hands[seat], deal.points[seat].hand) << "deal " << deal.dealNumber << " seat " << seat;
            }
            EXPECT_EQ(crib, deal.points[static_cast<std::size_t>(deal.dealerSeat)].crib) << "deal " << deal.dealNumber;
        }
        EXPECT_EQ(sums, game.game.scores);
    }

    int shots = 0;
};

TEST_P(WholeGameTest, APlayerPlaysAWholeGameAgainstTheComputerFromPlayToTheEnd)
{
    driver->step(30);
    shot("menu");
    MainMenuLayer* menu = findFirst<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(driver->tapNode(menu->entryButton("Play the computer")));
    HUDLayer* hud = SceneManager::getInst()->m_hudLayer;
    ASSERT_NE(hud, nullptr);

    std::set<GameStateStage> pictured;
    GameStateStage stage = STAGE_IDLE;
    int stageSince = 0;
    int lastTap = -kTapPause;
    int okTaps = 0;
    int cardTaps = 0;
    int cuts = 0;
    bool waitingPictured = false;
    bool ended = false;
    for (int frame = 1; frame <= kMaxFrames && !ended; ++frame) {
        driver->step();
        const int pace = okTaps < 3 ? kFramesPerSecondFirstDeal : kFramesPerSecondLater;
        if (frame % pace == 0) {
            Clock::advance(1);
        }
        // The in-process server and the connection's threads run beside the frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

        if (!waitingPictured && ActivityIndicator::current() != nullptr && frame == kSettleFrames) {
            shot("waiting");
            waitingPictured = true;
        }
        if (GenericTwoButtonPopup* popup = endPopup()) {
            // Every deal of the game was checked against its seed, the last one too.
            const GameView& view = SceneManager::getInst()->m_gameManager->getView();
            ASSERT_TRUE(view.lastDealCheck.has_value());
            EXPECT_FALSE(view.failedDeal.has_value()) << view.failedDeal->problem;
            EXPECT_EQ(view.dealsChecked, view.lastDealCheck->dealNumber);
            EXPECT_GE(view.dealsChecked, 3);
            EXPECT_TRUE(hud->getDealCheckMark().getMark()->isVisible());
            driver->step(kSettleFrames);
            shot("end_popup");
            // The table stays as the game ended behind the game-over screen, however long it stands.
            const std::string bottom = SceneManager::getInst()->m_scoreBoardLayer->getBottomPicture()->getScoreLabel()->getString();
            const std::string top = SceneManager::getInst()->m_scoreBoardLayer->getTopPicture()->getScoreLabel()->getString();
            EXPECT_TRUE(bottom == "121" || top == "121") << bottom << " " << top;
            Clock::advance(20);
            driver->step(kSettleFrames * 4);
            EXPECT_EQ(SceneManager::getInst()->m_scoreBoardLayer->getBottomPicture()->getScoreLabel()->getString(), bottom);
            EXPECT_EQ(hud->getShownStage(), STAGE_GAME_OVER);
            ASSERT_TRUE(driver->tapNode(popup->rightButton)) << "Menu";
            driver->step();
            ended = true;
            break;
        }
        if (hud->getShownStage() != stage) {
            stage = hud->getShownStage();
            stageSince = frame;
        }
        if (frame - stageSince == kSettleFrames && pictured.insert(stage).second && stageNames().count(stage) != 0) {
            shot(stageNames().at(stage));
        }
        if (frame - lastTap < kTapPause || frame - stageSince <= kSettleFrames) {
            continue;
        }
        if (hud->getOkButton()->isVisible()) {
            ASSERT_TRUE(driver->tapNode(hud->getOkButton()));
            lastTap = frame;
            ++okTaps;
            continue;
        }
        if (stage != STAGE_CUT && stage != STAGE_DISCARD && stage != STAGE_PEGGING) {
            continue;
        }
        engine::Node* next = nextTap(stage);
        if (next == nullptr) {
            continue;
        }
        if (stage == STAGE_CUT) {
            ++cuts;
        }
        driver->tapNode(next);
        lastTap = frame;
        ++cardTaps;
    }
    if (!ended) {
        shot("stuck");
    }
    ASSERT_TRUE(ended) << "no end-of-game popup after " << kMaxFrames << " frames; stage " << stage << ", "
                       << playableCards().size() << " cards pulsing, " << cardTaps << " taps on cards";
    EXPECT_NE(findFirst<MainMenuLayer>(), nullptr) << "the game-over screen's Menu goes back to the menu";
    // A game to 121 takes several deals, each with three shows to confirm.
    EXPECT_GE(okTaps, 9);
    EXPECT_GE(cuts, 1);
    EXPECT_GE(cardTaps, 20);
    for (GameStateStage seen : {STAGE_CUT, STAGE_DISCARD, STAGE_PEGGING, STAGE_SHOW_HAND, STAGE_SHOW_CRIB}) {
        EXPECT_EQ(pictured.count(seen), 1u) << "stage " << seen << " was never on screen";
    }
    expectGameInRecords();
}

INSTANTIATE_TEST_SUITE_P(BothWindowShapes, WholeGameTest,
                         testing::Values(engine::Size(1280.0f, 720.0f), engine::Size(720.0f, 1280.0f)),
                         [](const testing::TestParamInfo<engine::Size>& info) { return ShellTest::sizeName(info.param); });
