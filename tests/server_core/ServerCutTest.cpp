#include "OnlineFixture.h"

namespace {

using ServerCut = OnlineFixture;

// The cut decides the first crib, so the card is the server's to draw: a client that names the
// ace it wants (whether it could see the spread deck or not) gets a card drawn by chance, and
// the card it got lies face up for the opponent even when the move asked for it face down.
TEST_F(ServerCut, ANamedCardIsIgnoredAndTheCutCardIsSeenByBoth)
{
    struct Case {
        const char* what;
        bool allCardsSent;
    };
    for (const Case& k : {Case{"cards masked", false}, Case{"all cards sent", true}}) {
        SCOPED_TRACE(k.what);
        server_->stopServer();
        ServerConfig::getInst().m_sendAllCards = k.allCardsSent;
        start();
        auto w = makeWitness();
        int namedTaken = 0;
        constexpr int kTables = 4;
        for (int t = 0; t < kTables; ++t) {
            Player ann(port_, "Ann", false);
            Player bob(port_, "Bob", false);
            ann.join(rfbJoinModeOpponent);
            bob.join(rfbJoinModeOpponent);
            ann.skip = {STAGE_CUT};
            bob.skip = {STAGE_CUT};
            ASSERT_TRUE(playUntil({&ann, &bob}, *w, [&] { return ann.stage() == STAGE_CUT; }, 10));
            const int roomId = roomOf(ann.id);
            // The ace of the spread deck lying furthest from the top: what a cheat would name.
            const int ace = withRoom(roomId, [](GameRoom& r) {
                for (const RfbCardClass& card : r.getCurrentGameState()->getHandByID(HAND_TABLE)->cards) {
                    if (RfbCardClass::getRankFromId(card.id) == 1) {
                        return card.id;
                    }
                }
                return 0;
            });
            ASSERT_NE(ace, 0);
            ann.client.sendMove(ace, HAND_TABLE, ann.id, false, false);
            ann.sync();
            bob.sync();
            ASSERT_EQ(ann.own()->getNumCards(), 1) << "the move is taken for a cut";
            const int taken = withRoom(roomId, [&](GameRoom& r) {
                return r.getCurrentGameState()->getHandByID(ann.id)->cards[0].id;
            });
            namedTaken += taken == ace ? 1 : 0;
            const RFBHandClass* annSeenByBob = bob.state->getHandByID(ann.id);
            ASSERT_EQ(annSeenByBob->getNumCards(), 1);
            EXPECT_EQ(annSeenByBob->cards[0].id, taken) << "the opponent sees the cut card";
            EXPECT_TRUE(annSeenByBob->cards[0].getFaceUpPublic());
            EXPECT_EQ(ann.own()->cards[0].id, taken);
            // A second cut changes nothing.
            ann.client.sendMove(ace, HAND_TABLE, ann.id);
            ann.sync();
            EXPECT_EQ(ann.own()->getNumCards(), 1);
        }
        EXPECT_EQ(namedTaken, 0) << "the named card was taken in " << namedTaken << " of " << kTables;
    }
}

} // namespace
