#include "OnlineFixture.h"

#include <climits>

namespace {

using ExtensionPlay = OnlineFixture;

std::optional<RfbChatFrom> chatFrom(const WireMessage& m)
{
    RfbChatFrom line;
    if (m.type != rfbChatFrom ||
        !RfbExtensionMessages::readChatFrom(m.bytes.data(), static_cast<int>(m.bytes.size()), line)) {
        return std::nullopt;
    }
    return line;
}

using ChatSender = MixedTable;

// The server names the sender of every line to those on the extension, from the connection the
// line came in on; whatever the line says, and the base client gets the described line.
TEST_F(ChatSender, LinesCarryTheSenderTheServerKnows)
{
    struct Case {
        const char* what;
        std::function<void()> say;
        int senderId;
        std::string senderName;
        std::string text;
        int word;
    };
    const Case cases[] = {
        {"Bob speaks", [&] { bob->client.sendChat("hi", 4, 9); }, bob->id, "Bob", "hi", 4},
        {"Ann says she is Bob", [&] { ann->client.sendChat("Bob: I resign", 0, 0); }, ann->id, "Ann", "Bob: I resign",
         0},
        {"the operator", [&] { server_->broadcastChatInAllRooms("server going down"); }, rfbChatFromOperator, "",
         "server going down", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.say();
        std::optional<WireMessage> withSender = ann->client.expect(rfbChatFrom);
        ASSERT_TRUE(withSender);
        std::optional<RfbChatFrom> line = chatFrom(*withSender);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->senderId, k.senderId);
        EXPECT_EQ(line->senderName, k.senderName);
        EXPECT_EQ(line->text, k.text);
        EXPECT_EQ(line->word1, k.word);
        EXPECT_EQ(line->word2, k.word);
        std::optional<WireMessage> plain = bob->client.expect(rfbChat);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->chat().text, k.text);
        EXPECT_EQ(plain->chat().word2, k.word);
    }
    ann->sync();
    bob->sync();
    EXPECT_EQ(std::count(ann->types.begin(), ann->types.end(), rfbChat), 0);
    EXPECT_EQ(std::count(bob->types.begin(), bob->types.end(), rfbChatFrom), 0);
}

using TurnLimitNotice = MixedTable;

// After every state, those on the extension learn whom the game waits on and how long is left:
// both seats in the cut and the discard, the one to move in the pegging, nobody in between.
TEST_F(TurnLimitNotice, FollowsEveryStateWithWhoIsWaitedOnAndTheSecondsLeft)
{
    ann->skip = {STAGE_CUT};
    bob->skip = {STAGE_CUT};
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() == STAGE_CUT; }, 10));
    const ServerConfig& config = ServerConfig::getInst();
    auto seatsOf = [](const std::vector<RfbTurnLimitEntry>& entries) {
        std::set<int> seats;
        for (const RfbTurnLimitEntry& e : entries) {
            seats.insert(e.seatId);
        }
        return seats;
    };
    EXPECT_EQ(seatsOf(ann->turnLimits), (std::set<int>{ann->id, bob->id}));
    for (const RfbTurnLimitEntry& e : ann->turnLimits) {
        EXPECT_EQ(e.limitSeconds, config.m_turnTimeLimit);
        EXPECT_EQ(e.secondsLeft, config.m_turnTimeLimit);
    }
    // Ten seconds on, Bob cuts: only Ann is still waited on, with what is left of her limit.
    for (int s = 0; s < 10; ++s) {
        tick({ann.get(), bob.get()}, *witness);
    }
    bob->skip.clear();
    tick({ann.get(), bob.get()}, *witness);
    ASSERT_EQ(ann->turnLimits.size(), 1u);
    EXPECT_EQ(ann->turnLimits[0].seatId, ann->id);
    EXPECT_EQ(ann->turnLimits[0].secondsLeft, config.m_turnTimeLimit - 11);
    // Ann cuts; in the discard both are waited on again, each for the discard limit.
    ann->skip = {STAGE_DISCARD};
    bob->skip = {STAGE_DISCARD};
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() == STAGE_DISCARD; }, 40));
    EXPECT_EQ(seatsOf(ann->turnLimits), (std::set<int>{ann->id, bob->id}));
    for (const RfbTurnLimitEntry& e : ann->turnLimits) {
        EXPECT_EQ(e.limitSeconds, config.m_discardTimeLimit);
    }
    ann->skip.clear();
    bob->skip = {STAGE_PEGGING};
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness,
                          [&] { return ann->stage() == STAGE_PEGGING && ann->state->getCurrentTurnPlayerId() == bob->id; },
                          40));
    ASSERT_EQ(ann->turnLimits.size(), 1u);
    EXPECT_EQ(ann->turnLimits[0].seatId, bob->id);
    EXPECT_EQ(ann->turnLimits[0].limitSeconds, config.m_turnTimeLimit);
    EXPECT_EQ(std::count(bob->types.begin(), bob->types.end(), rfbTurnLimit), 0) << "nothing new for a base client";
}

TEST_F(ExtensionPlay, AGameAgainstTheComputerHasNoRunningLimit)
{
    auto w = makeWitness();
    Player ann(port_, "Ann", true);
    ann.join(rfbJoinModeComputer);
    ann.skip = {STAGE_DISCARD};
    ASSERT_TRUE(playUntil({&ann}, *w, [&] { return ann.stage() == STAGE_DISCARD; }, 60));
    EXPECT_NE(std::count(ann.types.begin(), ann.types.end(), rfbTurnLimit), 0);
    EXPECT_TRUE(ann.turnLimits.empty());
}

// The cut names a place in the spread deck; the server takes the card lying there. Places out of
// range, a second cut and a cut outside the cut stage change nothing, and close nothing.
TEST_F(ExtensionPlay, CutByPlaceTakesTheCardThereAndNothingElse)
{
    auto w = makeWitness();
    Player ann(port_, "Ann", true);
    Player bob(port_, "Bob", true);
    ann.join(rfbJoinModeOpponent);
    bob.join(rfbJoinModeOpponent);
    ann.sync();
    const int roomId = roomOf(ann.id);

    // Before the deck is spread.
    ann.client.sendCutAtPlace(0);
    ann.sync();
    EXPECT_EQ(ann.own()->getNumCards(), 0);

    ann.skip = {STAGE_CUT};
    bob.skip = {STAGE_CUT};
    ASSERT_TRUE(playUntil({&ann, &bob}, *w, [&] { return ann.stage() == STAGE_CUT; }, 10));
    const int spread = ann.state->getHandByID(HAND_TABLE)->getNumCards();
    ASSERT_EQ(spread, 52);
    for (int place : {-1, spread, spread + 1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(place);
        ann.client.sendCutAtPlace(place);
        ann.sync();
        EXPECT_EQ(ann.own()->getNumCards(), 0);
        EXPECT_EQ(ann.state->getHandByID(HAND_TABLE)->getNumCards(), spread);
    }

    const int place = 17;
    const int lying = withRoom(roomId, [&](GameRoom& r) {
        return r.getCurrentGameState()->getHandByID(HAND_TABLE)->cards[static_cast<std::size_t>(place)].id;
    });
    ann.client.sendCutAtPlace(place);
    ann.sync();
    ASSERT_EQ(ann.own()->getNumCards(), 1);
    EXPECT_EQ(ann.own()->cards[0].id, lying);
    EXPECT_TRUE(ann.own()->cards[0].getFaceUpPublic());
    bob.sync();
    EXPECT_EQ(bob.state->getHandByID(ann.id)->cards[0].id, lying) << "a cut card is face up for everybody";
    EXPECT_EQ(bob.own()->getNumCards(), 0) << "Ann's cut went into her own hand only";

    ann.client.sendCutAtPlace(0);
    ann.sync();
    EXPECT_EQ(ann.own()->getNumCards(), 1) << "one cut each";
    EXPECT_EQ(ann.state->getHandByID(HAND_TABLE)->getNumCards(), spread - 1);
}

// An extension message from a connection that did not negotiate it is an unknown type: the
// connection is closed, as for any; and a message the server only ever sends is unknown from
// anybody.
TEST_F(ExtensionPlay, ExtensionMessagesWithoutNegotiationCloseTheirSender)
{
    auto w = makeWitness();
    struct Case {
        const char* what;
        bool negotiated;
        int type;
        int size;
    };
    const Case cases[] = {
        {"reclaim, base client", false, rfbReclaimSeat, sz_rfbReclaimSeatMsg},
        {"cut at place, base client", false, rfbCutAtPlace, sz_rfbCutAtPlaceMsg},
        {"seat token, base client", false, rfbSeatToken, sz_rfbSeatTokenMsg},
        {"chat with sender, base client", false, rfbChatFrom, sz_rfbChatFromHeader},
        {"reclaim result, extended client", true, rfbReclaimResult, sz_rfbReclaimResultMsg},
        {"turn limit, extended client", true, rfbTurnLimit, sz_rfbTurnLimitHeader},
        {"chat with sender, extended client", true, rfbChatFrom, sz_rfbChatFromHeader},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Player p(port_, "Mal", k.negotiated);
        p.join(rfbJoinModeComputer);
        std::string msg(static_cast<std::size_t>(k.size), '\0');
        msg[0] = static_cast<char>(k.type);
        p.client.send(msg);
        EXPECT_TRUE(p.client.closedByServer());
    }
    // The server is none the worse.
    Player ok(port_, "Ok", false);
    ok.join(rfbJoinModeComputer);
    EXPECT_TRUE(ok.state.has_value());
    EXPECT_NE(roomOf(ok.id), 0);
}

} // namespace
