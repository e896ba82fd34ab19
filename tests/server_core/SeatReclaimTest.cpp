#include "OnlineFixture.h"

#include "net/MessageCodec.h"

#include <sys/socket.h>

namespace {

using SeatReclaim = OnlineFixture;

enum class Drop { Close, Broken, Silence };

// The seat's cards and score as the server holds them.
struct SeatView {
    std::vector<int> cards;
    int score = 0;
};

SeatView seatOf(GameRoom& room, int seatId)
{
    SeatView view;
    const RFBHandClass* hand = room.getCurrentGameState()->getHandByID(seatId);
    if (hand != nullptr) {
        for (const RfbCardClass& card : hand->cards) {
            view.cards.push_back(card.id);
        }
        view.score = hand->score;
    }
    return view;
}

std::vector<int> idsOf(const RFBHandClass* hand)
{
    std::vector<int> ids;
    if (hand != nullptr) {
        for (const RfbCardClass& card : hand->cards) {
            ids.push_back(card.id);
        }
    }
    return ids;
}

class SeatReclaimFixture : public OnlineFixture {
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        if (noShowLimit) {
            server_->stopServer();
            ServerConfig::getInst().m_showTimeLimit = 0;
            start();
        }
        witness = makeWitness();
        ann = std::make_unique<Player>(port_, "Ann", true);
        bob = std::make_unique<Player>(port_, "Bob", true);
        ann->join(rfbJoinModeOpponent);
        bob->join(rfbJoinModeOpponent);
        ann->sync();
        ASSERT_TRUE(ann->token.has_value()) << "a seated person on the extension gets a seat token";
        roomId = roomOf(ann->id);
        ASSERT_NE(roomId, 0);
        ASSERT_EQ(roomOf(bob->id), roomId);
    }

    // Ann's connection goes the way `how` says; Bob plays on until the server has held her seat.
    void dropAnn(Drop how)
    {
        switch (how) {
        case Drop::Close:
            ann->client.close();
            break;
        case Drop::Broken: {
            // A reset instead of an orderly end.
            linger hard{1, 0};
            ::setsockopt(ann->client.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            ann->client.close();
            break;
        }
        case Drop::Silence:
            // Ann stops pinging; Bob and the witness go on. The first check more than 50 s after
            // her last ping drops her.
            for (int s = 0; s < 60 && !annHeld(); ++s) {
                tick({bob.get()}, *witness);
            }
            break;
        }
        ASSERT_TRUE(eventually([&] { return annHeld(); }));
    }
    bool annHeld()
    {
        return withRoom(roomId, [&](GameRoom& r) { return r.isSeatHeld(ann->id); });
    }

    // Ann comes back on a new connection with her token.
    std::unique_ptr<Player> reconnect(const RfbSeatToken& token)
    {
        auto back = std::make_unique<Player>(port_, "Ann", true);
        EXPECT_TRUE(back->client.handshakeExtended());
        back->client.sendIdentity("Ann");
        back->client.sendReclaim(token);
        back->sync();
        return back;
    }

    std::unique_ptr<TestClient> witness;
    std::unique_ptr<Player> ann;
    std::unique_ptr<Player> bob;
    int roomId = 0;
    // A show then waits for its OKs as long as a drop takes to be noticed.
    bool noShowLimit = false;
};

using SeatReclaimGame = SeatReclaimFixture;

struct DropCase {
    const char* what;
    Drop how;
    GameStateStage at;
};

class SeatReclaimDrop : public SeatReclaimFixture, public ::testing::WithParamInterface<DropCase> {
protected:
    SeatReclaimDrop() { noShowLimit = true; }
};

// Dropped in the pegging or in the show, whatever way the connection went, Ann comes back within
// the hold to her own seat: the cards and score the computer kept for her, her role, her OK.
TEST_P(SeatReclaimDrop, ADroppedPersonComesBackWithinTheHoldToTheirOwnSeat)
{
    const DropCase& c = GetParam();
    {
        // Both wait where Ann is to drop, so the game is still there when she does.
        ann->skip = {c.at};
        if (c.at == STAGE_SHOW_HAND) {
            bob->skip = {STAGE_SHOW_HAND};
        }
        ASSERT_TRUE(playUntil(
            {ann.get(), bob.get()}, *witness,
            [&] {
                return ann->stage() == c.at &&
                       (c.at != STAGE_PEGGING || (ann->own()->getNumCards() >= 2 &&
                                                  ann->state->getCurrentTurnPlayerId() == ann->id));
            },
            200));
        const SeatView before = withRoom(roomId, [&](GameRoom& r) { return seatOf(r, ann->id); });
        EXPECT_EQ(idsOf(ann->own()), before.cards) << "Ann sees her own cards";
        const int dealer = ann->state->getCribberId_();
        const RfbSeatToken token = *ann->token;
        const int oldId = ann->id;

        dropAnn(c.how);
        bob->sync();
        // Bob's table shows the computer in Ann's place, under her name.
        const int heldBot = withRoom(roomId, [](GameRoom& r) { return r.m_bots.empty() ? 0 : r.m_bots[0].id; });
        ASSERT_NE(heldBot, 0);
        EXPECT_NE(withRoom(roomId, [&](GameRoom& r) { return r.m_bots[0].name; }).find("Ann"), std::string::npos);
        if (c.at == STAGE_PEGGING) {
            // Bob never waits on the absent: the computer plays Ann's turn.
            for (int s = 0; s < 3; ++s) {
                tick({bob.get()}, *witness);
            }
            EXPECT_NE(withRoom(roomId, [&](GameRoom& r) { return seatOf(r, heldBot).cards.size(); }),
                      before.cards.size());
        }
        const SeatView kept = withRoom(roomId, [&](GameRoom& r) { return seatOf(r, heldBot); });

        std::unique_ptr<Player> back = reconnect(token);
        ASSERT_EQ(back->reclaim, RfbReclaimResult::GivenBack);
        ASSERT_TRUE(back->token.has_value());
        EXPECT_NE(*back->token, token) << "a seat given back comes with a fresh token";
        EXPECT_EQ(roomOf(back->id), roomId);
        ASSERT_NE(back->own(), nullptr) << "the state names the seat by the new client id";
        EXPECT_EQ(idsOf(back->own()), kept.cards);
        EXPECT_EQ(back->own()->score, kept.score);
        EXPECT_EQ(back->state->getCribberId_() == back->id, dealer == oldId) << "the dealer's role follows the seat";
        EXPECT_TRUE(withRoom(roomId, [](GameRoom& r) { return r.m_bots.empty(); }));
        bob->sync();
        ASSERT_TRUE(bob->state.has_value());
        EXPECT_NE(bob->state->getHandByID(back->id), nullptr) << "Bob's table has Ann back";

        if (c.at == STAGE_SHOW_HAND) {
            // The show waits for Ann's OK again, now that she is back.
            bob->skip.clear();
            bob->act();
            bob->sync();
            back->sync();
            EXPECT_EQ(back->stage(), STAGE_SHOW_HAND);
            back->act();
            back->sync();
            EXPECT_EQ(back->stage(), STAGE_SHOW_CRIBBER_HAND);
        } else {
            // Her own moves count: the deal plays through to its shows.
            ASSERT_TRUE(playUntil({back.get(), bob.get()}, *witness,
                                  [&] { return back->stagesSeen.count(STAGE_SHOW_HAND) != 0; }, 120));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, SeatReclaimDrop,
                         ::testing::Values(DropCase{"ClosedMidPegging", Drop::Close, STAGE_PEGGING},
                                           DropCase{"BrokenMidShow", Drop::Broken, STAGE_SHOW_HAND},
                                           DropCase{"SilentMidShow", Drop::Silence, STAGE_SHOW_HAND}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.what); });

// Past the hold the computer keeps the seat: the person is told so, sits nowhere, and may start
// again in a room of their own.
TEST_F(SeatReclaimGame, ComingBackAfterTheHoldIsToldTheSeatWasNotKept)
{
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() == STAGE_PEGGING; }, 200));
    const RfbSeatToken token = *ann->token;
    dropAnn(Drop::Close);
    for (int s = 0; s < 121; ++s) {
        tick({bob.get()}, *witness);
    }
    EXPECT_FALSE(withRoom(roomId, [&](GameRoom& r) { return r.isSeatHeld(ann->id); }));

    std::unique_ptr<Player> back = reconnect(token);
    EXPECT_EQ(back->reclaim, RfbReclaimResult::NotKept);
    EXPECT_EQ(roomOf(back->id), 0);
    EXPECT_FALSE(back->token.has_value());
    EXPECT_EQ(std::count(back->types.begin(), back->types.end(), rfbGameState), 0);

    back->client.sendJoin(rfbJoinModeOpponent);
    back->sync();
    EXPECT_NE(roomOf(back->id), 0);
    EXPECT_NE(roomOf(back->id), roomId);
    EXPECT_TRUE(back->token.has_value());
}

// Bad reconnect identities change nothing and take nobody's seat.
TEST_F(SeatReclaimGame, BadReconnectIdentitiesTakeNoSeat)
{
    ann->skip = {STAGE_DISCARD};
    bob->skip = {STAGE_DISCARD};
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() == STAGE_DISCARD; }, 60));
    const RfbSeatToken annToken = *ann->token;

    // Unknown: random bytes name no seat.
    RfbSeatToken unknown{};
    unknown[0] = 1;
    EXPECT_EQ(reconnect(unknown)->reclaim, RfbReclaimResult::NotKept);

    // Before identifying itself a connection has no client id to take a seat under.
    Player early(port_, "Eve", true);
    ASSERT_TRUE(early.client.handshakeExtended());
    early.client.sendReclaim(annToken);
    early.sync();
    EXPECT_EQ(early.reclaim, RfbReclaimResult::NotFromHere);

    // Ann's token while Ann is still at the table: the seat stays hers, the token good.
    std::unique_ptr<Player> eve = reconnect(annToken);
    EXPECT_EQ(eve->reclaim, RfbReclaimResult::StillConnected);
    EXPECT_EQ(roomOf(eve->id), 0);
    EXPECT_EQ(roomOf(ann->id), roomId);
    eve->client.sendMove(ann->own()->cards[0].id, ann->id, HAND_CRIB, false, true);
    eve->sync();
    EXPECT_EQ(withRoom(roomId, [&](GameRoom& r) { return seatOf(r, ann->id).cards.size(); }), 6u)
        << "a connection without a seat moves nobody's cards";

    // Given back once; then the spent token is refused to anyone, and the seated connection
    // cannot take a second seat.
    dropAnn(Drop::Close);
    std::unique_ptr<Player> back = reconnect(annToken);
    ASSERT_EQ(back->reclaim, RfbReclaimResult::GivenBack);
    back->reclaim.reset();
    back->client.sendReclaim(annToken);
    back->sync();
    EXPECT_EQ(back->reclaim, RfbReclaimResult::NotFromHere);
    EXPECT_EQ(reconnect(annToken)->reclaim, RfbReclaimResult::NotKept);
    // Nor does Ann's new token move her while her new connection is live.
    EXPECT_EQ(reconnect(*back->token)->reclaim, RfbReclaimResult::StillConnected);
    EXPECT_EQ(roomOf(back->id), roomId);

    // Bob's token is Bob's alone: a seated Ann cannot use it, Bob keeps his seat.
    back->client.sendReclaim(*bob->token);
    back->sync();
    EXPECT_EQ(back->reclaim, RfbReclaimResult::NotFromHere);
    EXPECT_EQ(roomOf(bob->id), roomId);
}

// A client of the base protocol has no way to ask for its seat back: its seat is the computer's
// for good at once, as described, and the table is not told it is held.
TEST_F(SeatReclaim, ABaseClientsSeatIsNotHeld)
{
    auto w = makeWitness();
    Player ann(port_, "Ann", false);
    Player bob(port_, "Bob", true);
    ann.join(rfbJoinModeOpponent);
    bob.join(rfbJoinModeOpponent);
    EXPECT_FALSE(ann.token.has_value()) << "no token for a base client";
    const int roomId = roomOf(ann.id);
    ann.client.close();
    ASSERT_TRUE(eventually([&] { return roomOf(ann.id) == 0; }));
    EXPECT_TRUE(withRoom(roomId, [](GameRoom& r) { return r.m_heldSeats.empty() && r.m_bots.size() == 1; }));
    std::optional<WireMessage> notice = bob.client.expect(rfbChatFrom);
    ASSERT_TRUE(notice);
    RfbChatFrom line;
    ASSERT_TRUE(RfbExtensionMessages::readChatFrom(notice->bytes.data(), static_cast<int>(notice->bytes.size()), line));
    EXPECT_EQ(line.text.find("held"), std::string::npos) << line.text;
}

// When the room goes (the other person left too), the held seat's token goes with it.
// Both people drop together: the room stays, both seats held, and each comes back to their own
// seat within the hold, in either order.
TEST_F(SeatReclaimGame, BothDroppingTogetherBothGetTheirSeatsBack)
{
    for (bool annFirst : {true, false}) {
        SCOPED_TRACE(annFirst ? "Ann back first" : "Bob back first");
        if (!annFirst) {
            TearDown();
            SetUp();
        }
        ann->skip = {STAGE_DISCARD};
        bob->skip = {STAGE_DISCARD};
        ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() == STAGE_DISCARD; }, 60));
        const std::vector<int> annCards = idsOf(ann->own());
        const std::vector<int> bobCards = idsOf(bob->own());
        const RfbSeatToken annToken = *ann->token;
        const RfbSeatToken bobToken = *bob->token;
        const int annId = ann->id;
        const int bobId = bob->id;
        ann->client.close();
        bob->client.close();
        ASSERT_TRUE(eventually([&] {
            return withRoom(roomId, [&](GameRoom& r) { return r.isSeatHeld(annId) && r.isSeatHeld(bobId); });
        }));
        witness->sendPing();
        advance(GameRoom::kReturnWindowSeconds / 2, *witness);
        ASSERT_TRUE(withRoom(roomId, [](GameRoom& r) { return r.m_players.empty(); }));

        std::unique_ptr<Player> first = reconnect(annFirst ? annToken : bobToken);
        std::unique_ptr<Player> second = reconnect(annFirst ? bobToken : annToken);
        Player& annBack = annFirst ? *first : *second;
        Player& bobBack = annFirst ? *second : *first;
        ASSERT_EQ(annBack.reclaim, RfbReclaimResult::GivenBack);
        ASSERT_EQ(bobBack.reclaim, RfbReclaimResult::GivenBack);
        EXPECT_EQ(roomOf(annBack.id), roomId);
        EXPECT_EQ(roomOf(bobBack.id), roomId);
        annBack.sync();
        // The cards each was dealt, less what the computer discarded for them while they were away.
        const auto keptOf = [](const std::vector<int>& kept, const std::vector<int>& dealt) {
            return kept.size() >= 4 && std::all_of(kept.begin(), kept.end(), [&](int id) {
                       return std::find(dealt.begin(), dealt.end(), id) != dealt.end();
                   });
        };
        EXPECT_TRUE(keptOf(idsOf(annBack.own()), annCards));
        EXPECT_TRUE(keptOf(idsOf(bobBack.own()), bobCards));
        EXPECT_EQ(withRoom(roomId, [](GameRoom& r) { return r.m_players; }), (std::vector<int>{annBack.id, bobBack.id}))
            << "each sits where they sat";
        EXPECT_TRUE(withRoom(roomId, [](GameRoom& r) { return r.m_bots.empty(); }));
    }
}

// A room nobody is in lives as long as a seat in it is held; then it goes, and its tokens with it.
TEST_F(SeatReclaimGame, ATokenEndsWithItsRoom)
{
    ann->skip = {STAGE_DISCARD};
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() == STAGE_DISCARD; }, 60));
    const RfbSeatToken token = *ann->token;
    dropAnn(Drop::Close);
    bob->client.close();
    const auto gone = [&] {
        bool none = false;
        server_->withLobby([&](Lobby& lobby) { none = lobby.room(roomId) == nullptr; });
        return none;
    };
    ASSERT_TRUE(eventually([&] { return withRoom(roomId, [](GameRoom& r) { return r.m_heldSeats.size() == 2; }); }));
    const int hold = ServerConfig::getInst().m_seatHoldSeconds;
    for (int passed = 0; passed < hold; passed += 20) {
        EXPECT_FALSE(gone()) << "still held after " << passed << " s";
        witness->sendPing();
        advance(20, *witness);
    }
    witness->sendPing();
    advance(2, *witness);
    EXPECT_TRUE(gone());
    EXPECT_EQ(reconnect(token)->reclaim, RfbReclaimResult::NotKept);
}

} // namespace

namespace {

// Ann takes her seat back in the middle of a deal: she is told the deal's commitment again, before
// the game state, so her table can still check the deal when its seed comes.
TEST_F(SeatReclaimGame, APersonBackInTheMiddleOfADealIsToldItsCommitment)
{
    ann->skip = {STAGE_PEGGING};
    ASSERT_TRUE(playUntil({ann.get(), bob.get()}, *witness, [&] { return ann->stage() == STAGE_PEGGING; }, 200));
    std::optional<RfbDealCommitmentMsg> told;
    for (const WireMessage& m : ann->dealLog) {
        if (m.type == rfbDealCommitment) {
            told = MessageCodec::decodeAs<RfbDealCommitmentMsg>(m.bytes.data(), static_cast<int>(m.bytes.size()));
        }
    }
    ASSERT_TRUE(told.has_value());
    const RfbSeatToken token = *ann->token;
    dropAnn(Drop::Close);
    std::unique_ptr<Player> back = reconnect(token);
    ASSERT_EQ(back->reclaim, RfbReclaimResult::GivenBack);
    ASSERT_GE(back->dealLog.size(), 2u);
    ASSERT_EQ(back->dealLog[0].type, rfbDealCommitment) << "before the game state";
    const std::optional<RfbDealCommitmentMsg> again =
        MessageCodec::decodeAs<RfbDealCommitmentMsg>(back->dealLog[0].bytes.data(), static_cast<int>(back->dealLog[0].bytes.size()));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->dealNumber, told->dealNumber);
    EXPECT_EQ(again->commitment, told->commitment);
    EXPECT_EQ(std::count(back->types.begin(), back->types.end(), rfbDealCommitment), 1);
}

} // namespace
