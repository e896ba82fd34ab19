#include "shell/ShellTestSupport.h"

#include "app/MainMenuLayer.h"
#include "app/SceneManager.h"
#include "engine/ControlButton.h"
#include "display/UserPreferences.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "model/HandIds.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"
#include "server/GameServer.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

std::string shotPath(const std::string& name)
{
    std::filesystem::create_directories(CRIB_SHOT_DIR);
    return std::string(CRIB_SHOT_DIR) + "/" + name;
}

} // namespace

// The app against its own in-process server, offline: it cuts, is dealt, and checks the deal when
// the server tells its seed. The server's game is ended in the middle of the first deal, which
// is over then and so has its seed told.
class CheckedDeals : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UserPreferences::getInstance()->setUsername("Bo");
        UserPreferences::getInstance()->setIsSinglePlayerPreferred(true);
        launch();
        driver->step(20);
    }

    GameManager* manager() { return SceneManager::getInst()->m_gameManager; }
    const GameView& view() { return manager()->getView(); }
    DealCheckMark& mark() { return SceneManager::getInst()->m_hudLayer->getDealCheckMark(); }
    DealCheckWarning& warning() { return SceneManager::getInst()->m_hudLayer->getDealCheckWarning(); }

    template <typename F>
    void withRoom(F&& f)
    {
        GameServer::inst()->withLobby([&](Lobby& lobby) {
            ASSERT_FALSE(lobby.rooms().empty());
            f(*lobby.rooms().begin()->second);
        });
    }
    GameStateStage roomStage()
    {
        GameStateStage stage = STAGE_IDLE;
        withRoom([&](GameRoom& room) { stage = room.m_currentGameState->getGameStage(); });
        return stage;
    }

    // Play, the cut by a tap in the spread deck, and the deal, until the app holds its six cards.
    // `beforeTheDeal` runs on the room once its deck for the deal is laid, before it is dealt.
    void cutAndDeal(const std::function<void(GameRoom&)>& beforeTheDeal = {})
    {
        MainMenuLayer* menu = findFirst<MainMenuLayer>();
        ASSERT_NE(menu, nullptr);
        driver->tapNode(menu->entryButton("Play the computer"));
        HUDLayer* hud = SceneManager::getInst()->m_hudLayer;
        ASSERT_TRUE(pumpUntil([&] { return hud->getShownStage() == STAGE_CUT && nextTap(STAGE_CUT) != nullptr; }, 10));
        driver->step(16);
        ASSERT_TRUE(driver->tapNode(nextTap(STAGE_CUT)));
        ASSERT_TRUE(pumpUntil([&] { return roomStage() == STAGE_DEAL; }, 10));
        if (beforeTheDeal) {
            withRoom(beforeTheDeal);
        }
        ASSERT_TRUE(pumpUntil([&] {
            const RFBHandClass* mine = view().state.getHandByID(manager()->getMyClientId());
            return view().state.getGameStage() == STAGE_DISCARD && mine != nullptr && mine->getNumCards() == 6;
        }, 10));
    }

    // The game ends there; the deal's seed goes out before the state that says so.
    void endTheGame()
    {
        withRoom([](GameRoom& room) {
            CribbageGameState& game = *room.m_currentGameState;
            game.getHandByID(room.m_bots.at(0).id)->score = CribbageGameState::kWinningScore;
            game.setGameStage(STAGE_GAME_OVER_PENDING);
            room.setGSBroadCastPending(true);
        });
        ASSERT_TRUE(pumpUntil([&] { return view().lastDealCheck.has_value(); }, 10));
        // The cards come to rest before the picture.
        driver->step(40);
    }
};

TEST_F(CheckedDeals, ADealTheAppSawIsCheckedAgainstItsSeedAndMarkedOnTheTable)
{
    cutAndDeal();
    EXPECT_FALSE(mark().getMark()->isVisible()) << "nothing to show before the seed";
    endTheGame();
    ASSERT_TRUE(view().lastDealCheck->passed) << view().lastDealCheck->problem;
    EXPECT_EQ(view().lastDealCheck->dealNumber, 1);
    EXPECT_EQ(view().dealsChecked, 1);
    EXPECT_FALSE(view().failedDeal);
    EXPECT_TRUE(mark().getMark()->isVisible());
    EXPECT_EQ(mark().getMark()->getString(), "Deal 1 checked: fair");
    EXPECT_FALSE(warning().getWarning()->isVisible());
    EXPECT_TRUE(engine::Director::getInstance()->saveScreenshot(shotPath("checked-deal.png")));
}

TEST_F(CheckedDeals, AServerThatDealsADeckOtherThanTheOneItCommittedToIsCaughtAndTheTableSaysSoLoudly)
{
    // Whatever the seat order, the reversed deck gives both seats and the start card other cards.
    cutAndDeal([](GameRoom& room) {
        std::vector<RfbCardClass>& deck = room.m_currentGameState->getHandByID(HAND_DECK)->cards;
        std::reverse(deck.begin(), deck.end());
    });
    testing::internal::CaptureStdout();
    endTheGame();
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(view().failedDeal.has_value());
    EXPECT_FALSE(view().lastDealCheck->passed);
    EXPECT_EQ(view().dealsChecked, 0);
    EXPECT_NE(view().failedDeal->problem.find("which the seed does not deal you"), std::string::npos)
        << view().failedDeal->problem;
    EXPECT_NE(said.find("Deal 1 failed its check: "), std::string::npos) << said;
    ASSERT_TRUE(warning().getWarning()->isVisible());
    EXPECT_EQ(warning().getWarning()->getString().rfind("WARNING: deal 1 failed its check", 0), 0u)
        << warning().getWarning()->getString();
    EXPECT_FALSE(mark().getMark()->isVisible());
    EXPECT_TRUE(engine::Director::getInstance()->saveScreenshot(shotPath("deal-check-failed.png")));
}
