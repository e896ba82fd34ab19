// The computer's decisions worked out by the pool of workers and played on the loop: games
// against it go on as they do when it thinks inline.
#include "OnlineFixture.h"

namespace {

class ComputerWorkers : public OnlineFixture {
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        server_->stopServer();
        ServerConfig::getInst().m_computerWorkers = 2;
        start();
    }
};

TEST_F(ComputerWorkers, DealsAgainstTheComputerGoOnWithItsMovesMadeByTheWorkers)
{
    auto w = makeWitness();
    Player ann(port_, "Ann", false);
    Player bea(port_, "Bea", true);
    ann.join(rfbJoinModeComputer);
    bea.join(rfbJoinModeComputer);
    // Each needs the computer's cut, discard and pegging to get to a second deal.
    EXPECT_TRUE(playDeals({&ann, &bea}, *w, 2, 400));
    EXPECT_TRUE(playDeals({&bea, &ann}, *w, 1, 400));
}

} // namespace
