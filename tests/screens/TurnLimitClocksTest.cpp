/*
 * Checks the timers and seconds labels that a score board shows for the turn limits its server
 * announces. Each test sends a game state and a list of limits through push, then reads the bottom
 * timer for the player and the top one for the other seat. The list, not the turn stored in the
 * state, decides which timers run, and the board keeps its timers from one push to the next.
 */
#include "ScreenTestFixture.h"

#include "app/AppNavigator.h"
#include "app/SceneManager.h"
#include "engine/Label.h"
#include "model/CribbageGameState.h"
#include "screens/GameManager.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/PopupManager.h"
#include "ui/VoCircleTimer.h"

#include "client/TableManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// No identity is handed to the manager here, so the player's seat uses the placeholder id.
constexpr int kMe = GameManager::kPlaceholderClientId;
constexpr int kOther = 7;

CribbageGameState seats(GameStateStage stage, int turn)
{
    CribbageGameState state;
    state.setGameStage(stage);
    state.createNewHandWithId(kMe, true, false);
    state.createNewHandWithId(kOther, true, false);
    state.setCurrentTurnPlayerId(turn);
    return state;
}

// The score board of a player whose server announces its turn limits.
class TurnLimitClocksTest : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        openScreens();
        board = driver->add(ScoreBoardLayer::create(&navigator));
        ASSERT_NE(board, nullptr);
        manager = clienttest::tableManager(nullptr, nullptr, board, nullptr);
        // The board gets a pointer into the manager, so the manager has to stay alive for as long
        // as the driver steps the board.
        board->setView(&manager->getView());
        driver->stepFor(2.0f);
    }

    void TearDown() override
    {
        // Popup manager and scene manager are shared by the whole process and are cleared so that
        // nothing carries over into the next test.
        PopupManager::getInstance()->removeAll();
        manager.reset();
        SceneManager::destroyInst();
        closeScreens();
    }

    void push(const CribbageGameState& state, const std::vector<RfbTurnLimitEntry>& limits)
    {
        // The state goes in before the limits, so the seats are known when the entries naming them
        // arrive. An empty list is a real message: it stops running timers.
        board->gameStateFromServer(state);
        board->turnLimitFromServer(limits);
        driver->step(1);
    }

    engine::Label* seconds(bool bottom) const
    {
        TurnLimitClocks& clocks = board->getTurnLimitClocks();
        return bottom ? clocks.getBottomSeconds() : clocks.getTopSeconds();
    }

    AppNavigator navigator;
    ScoreBoardLayer* board = nullptr;
    clienttest::ManagerPtr manager;
};

// Each seat the game waits on shows its own limit running from where the server's count stands,
// for both players; a seat nobody waits on shows none.
TEST_F(TurnLimitClocksTest, EachSeatWaitedOnShowsItsRunningLimitFromTheServersCount)
{
    // A limit entry holds the seat, the seconds left and the full limit: {kOther, 9, 25} means 9
    // of 25 seconds remain, so the top label reads 9.
    struct Case {
        const char* what;
        GameStateStage stage;
        std::vector<RfbTurnLimitEntry> limits;
        int bottomLeft;
        int topLeft;
    };
    // -1: that timer is off.
    const std::vector<Case> cases = {
        {"the player's own pegging turn", STAGE_PEGGING, {{kMe, 25, 25}}, 25, -1},
        {"the other's turn, part gone", STAGE_PEGGING, {{kOther, 9, 25}}, -1, 9},
        {"both discarding at once", STAGE_DISCARD, {{kMe, 60, 60}, {kOther, 41, 60}}, 60, 41},
        {"the cut", STAGE_CUT, {{kOther, 25, 25}}, -1, 25},
        {"a show: no limit", STAGE_SHOW_HAND, {}, -1, -1},
        {"a seat the table does not hold", STAGE_PEGGING, {{999, 10, 25}}, -1, -1},
    };
    // The cases run on one board without a reset, so each push must also stop what the last one
    // started: the bottom timer of the first case has to be off in the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The turn is kMe in every case, even where only kOther has a limit, so a timer that
        // followed the turn would fail here.
        push(seats(c.stage, kMe), c.limits);
        for (bool bottom : {true, false}) {
            VoCircleTimer* timer = bottom ? board->getBottomTimer() : board->getTopTimer();
            const int left = bottom ? c.bottomLeft : c.topLeft;
            EXPECT_EQ(timer->isRunning(), left >= 0) << (bottom ? "bottom" : "top");
            EXPECT_EQ(seconds(bottom)->isVisible(), left >= 0);
            if (left >= 0) {
                EXPECT_EQ(seconds(bottom)->getString(), std::to_string(left));
                // push has already run one frame, so the time left may be slightly under the
                // announced value while the label still shows the whole number.
                EXPECT_NEAR(timer->getTimeLeft(), static_cast<float>(left), 0.1f);
            }
        }
    }
}

TEST_F(TurnLimitClocksTest, TheLimitCountsDownOnTheTablesClockAndTheServerAloneDrivesTheTimers)
{
    // With 20 of 25 seconds left, a fifth of the limit has already been used when the timer
    // starts.
    push(seats(STAGE_PEGGING, kOther), {{kOther, 20, 25}});
    VoCircleTimer* top = board->getTopTimer();
    // Five seconds of the limit are gone: their slices are laid at once.
    EXPECT_GT(top->getSliceCount(), 7);
    driver->stepFor(3.0f);
    EXPECT_EQ(seconds(false)->getString(), "17");
    // By now 20.5 seconds have passed on a count of 20. The label stops at 0 instead of going
    // negative, and the timer still counts as running.
    driver->stepFor(17.5f);
    EXPECT_EQ(seconds(false)->getString(), "0");
    // The table's own twenty seconds no longer restart on a new state of the pegging.
    board->gameStateFromServer(seats(STAGE_PEGGING, kMe));
    // The state alone gives the turn to kMe, yet it neither starts the bottom timer nor stops the
    // top one; only the empty list in the push below does that.
    driver->step(1);
    EXPECT_FALSE(board->getBottomTimer()->isRunning());
    EXPECT_TRUE(top->isRunning());
    push(seats(STAGE_PEGGING, kMe), {});
    EXPECT_FALSE(top->isRunning());
    EXPECT_FALSE(seconds(false)->isVisible());
}

}  // namespace
