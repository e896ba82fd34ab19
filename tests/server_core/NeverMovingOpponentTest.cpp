#include "OnlineFixture.h"

namespace {

using NeverMovingOpponent = OnlineFixture;

// Bob never cuts, discards, lays or confirms; Ann plays. The limits alone carry the deal through:
// the cut, the discard and each of his plays by the turn limits, each show by the show limit,
// which both are told of while it runs.
TEST_F(NeverMovingOpponent, ADealEndsInTheLimitsAlone)
{
    auto w = makeWitness();
    Player ann(port_, "Ann", true);
    Player bob(port_, "Bob", true);
    ann.join(rfbJoinModeOpponent);
    bob.join(rfbJoinModeOpponent);
    bob.skip = {STAGE_CUT, STAGE_DISCARD, STAGE_PEGGING, STAGE_SHOW_HAND, STAGE_SHOW_CRIBBER_HAND, STAGE_SHOW_CRIB,
                STAGE_GAME_OVER};
    const ServerConfig& config = ServerConfig::getInst();
    int showWaitsSeen = 0;
    int seconds = 0;
    GameStateStage last = STAGE_IDLE;
    int dealsBegun = 0;
    while (dealsBegun < 2 && seconds < 400) {
        tick({&ann, &bob}, *w);
        ++seconds;
        if (isShowStage(ann.stage()) && ann.turnLimits.size() == 1 && ann.turnLimits[0].seatId == bob.id &&
            ann.turnLimits[0].limitSeconds == config.m_showTimeLimit) {
            ++showWaitsSeen;
        }
        if (ann.stage() == STAGE_DEAL && last != STAGE_DEAL) {
            ++dealsBegun;
        }
        last = ann.stage();
    }
    ASSERT_EQ(dealsBegun, 2) << "the second deal began";
    EXPECT_TRUE(ann.stagesSeen.count(STAGE_SHOW_CRIB));
    EXPECT_GT(showWaitsSeen, 0) << "the show limit is told like the turn limits";
    // Three shows of at most 21 s each, not 200.
    const int bound = 3 + config.m_turnTimeLimit + 7 + config.m_discardTimeLimit + 3 + 4 * (config.m_turnTimeLimit + 1) +
                      12 + 3 * (config.m_showTimeLimit + 1) + 5;
    EXPECT_LE(seconds, bound);
}

} // namespace
