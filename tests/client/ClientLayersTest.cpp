/*
 * Checks how the screen layers pass received data on to their readers, with no server or thread
 * involved. Data goes in through the FromServer methods and comes out through an apply method,
 * which hands it to a callback and returns whether there was anything to take. The tests hold the
 * layers to three rules: newer data replaces data not yet taken, taking empties the layer, and a
 * lost connection stays reported.
 */
#include "client/ClientTestSupport.h"
#include "model/HandIds.h"
#include "screens/CardLayer.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"

#include <gtest/gtest.h>

using namespace clienttest;

namespace {

TEST(ClientLayers, EachTableLayerKeepsItsOwnCopyOfTheLatestState)
{
    CardLayer cards;
    ScoreBoardLayer board;
    HUDLayer hud;
    // Accepts whatever arguments a layer passes, so one callable fits all three callback
    // signatures.
    auto none = [](auto&&...) {};
    EXPECT_FALSE(cards.applyNewState(none));
    EXPECT_FALSE(board.applyNewData(none));
    EXPECT_FALSE(hud.applyNewState(none));

    RFBGameStateClass first = stateWithSeats({12, 66001});
    RFBGameStateClass second = stateWithSeats({12, 66002});
    // Both states arrive before any layer is read. They differ only in the second seat, 66001
    // against 66002, so the encoded bytes tell which one was kept.
    for (const RFBGameStateClass* s : {&first, &second}) {
        cards.gameStateFromServer(*s);
        board.gameStateFromServer(*s);
        hud.gameStateFromServer(*s);
    }
    // Must be encoded before the record is changed below; a layer holding a pointer to it would
    // then give different bytes.
    Bytes expected = encode(second);
    // The sender's record changing afterwards leaves the copies alone.
    second.MoveCard(40, HAND_DECK, 12, true, true);
    second.setGameStage(STAGE_GAME_OVER);

    Bytes got;
    EXPECT_TRUE(cards.applyNewState([&](CribbageGameState& s) { got = encode(s); }));
    EXPECT_EQ(got, expected) << "the second state replaces the first";
    EXPECT_TRUE(board.applyNewData([&](const CribbageGameState& s, const RFBClientListClass&) { got = encode(s); }));
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(hud.applyNewState([&](const RFBGameStateClass& s) { got = encode(s); }));
    EXPECT_EQ(got, expected);
    // Taken once per arrival.
    EXPECT_FALSE(cards.applyNewState(none));
    EXPECT_FALSE(board.applyNewData(none));
    EXPECT_FALSE(hud.applyNewState(none));
}

TEST(ClientLayers, ThePlayerListKeepsTwoListsTheLastChatLineAndALossForGood)
{
    ConnectionStatusLayer status;
    RFBClientListClass one;
    one.addClient(RfbClientInfo(7));
    // A copy of the first list plus client 8, so counts of 1 and 2 tell the previous list from the
    // latest.
    RFBClientListClass two = one;
    two.addClient(RfbClientInfo(8));

    status.ClientListFromServer(one);
    status.ClientListFromServer(two);
    RfbChatMsgClass early;
    early.text = "first";
    RfbChatMsgClass late;
    late.text = "second";
    late.word1 = 4;
    status.chatFromServer(early);
    status.chatFromServer(late);

    ConnectionStatusLayer::Received got;
    ASSERT_TRUE(status.applyUpdates([&](const ConnectionStatusLayer::Received& r) { got = r; }));
    EXPECT_TRUE(got.listChanged);
    EXPECT_TRUE(got.chatArrived);
    EXPECT_FALSE(got.connectionLost);
    EXPECT_EQ(got.previousList.count, 1);
    EXPECT_EQ(got.latestList.count, 2);
    EXPECT_EQ(got.chatText, "second") << "a line not yet shown is replaced";
    EXPECT_EQ(got.chatWord1, 4);
    EXPECT_FALSE(status.applyUpdates([](const ConnectionStatusLayer::Received&) {}));

    // The loss comes before the list, so a list arriving later could wrongly clear it.
    status.serverSocketTimeout();
    status.ClientListFromServer(one);
    ASSERT_TRUE(status.applyUpdates([&](const ConnectionStatusLayer::Received& r) { got = r; }));
    EXPECT_TRUE(got.connectionLost);
    EXPECT_TRUE(got.listChanged);
    EXPECT_FALSE(got.chatArrived);
    status.ClientListFromServer(two);
    ASSERT_TRUE(status.applyUpdates([&](const ConnectionStatusLayer::Received& r) { got = r; }));
    EXPECT_TRUE(got.connectionLost) << "a lost connection stays lost whatever lists arrive";
}

} // namespace
