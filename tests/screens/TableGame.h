#pragma once

#include "model/HandIds.h"
#include "model/RFBGameStateClass.h"
#include "net/RfbClientInfo.h"
#include "net/RfbMessages.h"
#include "net/RfbProtocol.h"
#include "client/TableManager.h"
#include "screens/GameManager.h"

#include <gtest/gtest.h>

#include <vector>

// The player and the computer at the table of the card-table tests.
constexpr int kMe = 12;
constexpr int kBot = 66001;

// A game between the player kMe and the computer kBot in `stage`: the player holds `mine`, the
// computer `theirs` (both face down for all), the count `table`, the crib `crib`, the waste `waste`,
// and the rest of a shuffled deck is on the deck. The player deals and is to move.
inline RFBGameStateClass game(GameStateStage stage, const std::vector<int>& mine, const std::vector<int>& theirs,
                              const std::vector<int>& table = {}, const std::vector<int>& crib = {},
                              const std::vector<int>& waste = {})
{
    RFBGameStateClass s;
    s.setGameStage(stage);
    s.createNewHandWithId(kMe, true, false);
    s.createNewHandWithId(kBot, true, true);
    for (int c : mine) {
        s.MoveCard(c, kMe, false, true);
    }
    for (int c : theirs) {
        s.MoveCard(c, kBot, false, true);
    }
    for (int c : table) {
        s.MoveCard(c, HAND_TABLE, true, true);
    }
    for (int c : crib) {
        s.MoveCard(c, HAND_CRIB, false, true);
    }
    for (int c : waste) {
        s.MoveCard(c, HAND_WASTE, false, true);
    }
    s.setCurrentTurnPlayerId(kMe);
    s.setCribberId_(kMe);
    return s;
}

// The server's identity answer gives the player of `manager` this id.
inline void giveId(GameManager& manager, int id)
{
    std::vector<char> message(sz_rfbClientIdentityHeader + sz_rfbClientID);
    testing::internal::CaptureStdout();
    RfbMessages::writeClientIdentity(message.data(), RfbClientInfo(id, "Bob", "fbid", 4));
    clienttest::handOver(manager, message);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(manager.getMyClientId(), id);
}
