#include "server/Lobby.h"
#include "server/LogLines.h"
#include "server/RoomRestore.h"
#include "server/ServerMetrics.h"
#include "util/Clock.h"
#include "util/Random.h"
#include "util/ServerLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

// Keeps what a store would: each room's latest snapshot, in the order the lobby handed them in.
struct StoreSink : RoomSnapshotSink {
    void saveRoom(int roomId, std::uint64_t sequence, std::vector<unsigned char> bytes) override
    {
        EXPECT_GT(sequence, rooms[roomId].sequence) << "room " << roomId;
        rooms[roomId] = {roomId, sequence, std::move(bytes)};
        ++saves;
    }
    void removeRoom(int roomId) override
    {
        rooms.erase(roomId);
        removed.push_back(roomId);
    }
    std::vector<SnapshotWrite> stored() const
    {
        std::vector<SnapshotWrite> rows;
        for (const auto& [id, row] : rooms) {
            rows.push_back(row);
        }
        return rows;
    }
    std::map<int, SnapshotWrite> rooms;
    std::vector<int> removed;
    int saves = 0;
};

std::vector<int> cardsOf(const RFBHandClass* hand)
{
    std::vector<int> ids;
    for (const RfbCardClass& card : hand->cards) {
        ids.push_back(card.id);
    }
    return ids;
}

class RoomRestore : public ::testing::Test {
protected:
    static constexpr time_t kStart = 200000;

    void SetUp() override
    {
        Clock::setManual(kStart);
        Random::seed(11);
        savedLevel_ = ServerLog::getLogLevel();
        ServerLog::setLogLevel(LOGLEVEL_ERROR);
        settings_.maxWaitTimeForOpponent = 30;
        settings_.seatHoldSeconds = 120;
        before_ = std::make_unique<Lobby>(settings_, ServerMetrics::instance());
        before_->useSnapshots(&sink_);
    }
    void TearDown() override
    {
        ServerLog::setLogLevel(savedLevel_);
        Clock::useSystem();
    }

    // A person seated by a join in mode 2, as the app seats one; their seat token, if any.
    std::optional<RfbSeatToken> seat(Lobby& lobby, int clientId, const char* name, bool extension = true,
                                     int mode = rfbJoinModeOpponent)
    {
        lobby.admit(clientId, extension);
        RfbClientIdentityMsg identity;
        identity.client = RfbClientInfo(clientId, name, "", 3);
        lobby.handle(clientId, identity);
        RfbRequestJoinRoomMsg join;
        join.mode = mode;
        lobby.handle(clientId, join);
        return tokenIn(lobby.takeSends(), clientId);
    }
    static std::optional<RfbSeatToken> tokenIn(const std::vector<LobbySend>& sends, int clientId)
    {
        std::optional<RfbSeatToken> token;
        for (const LobbySend& send : sends) {
            if (send.clientId == clientId && send.message) {
                if (const auto* t = std::get_if<RfbSeatTokenMsg>(send.message.get())) {
                    token = t->token;
                }
            }
        }
        return token;
    }
    // What a new connection is told when it asks for a seat back with `token`.
    static std::optional<RfbReclaimResult> reclaim(Lobby& lobby, int clientId, const RfbSeatToken& token)
    {
        lobby.admit(clientId, true);
        RfbClientIdentityMsg identity;
        identity.client = RfbClientInfo(clientId, "Back", "", 3);
        lobby.handle(clientId, identity);
        lobby.takeSends();
        RfbReclaimSeatMsg message;
        message.token = token;
        lobby.handle(clientId, message);
        for (const LobbySend& send : lobby.takeSends()) {
            if (send.clientId == clientId && send.message) {
                if (const auto* r = std::get_if<RfbReclaimResultMsg>(send.message.get())) {
                    return r->result;
                }
            }
        }
        return std::nullopt;
    }
    // The lobby of the next start, restored from the sink.
    std::unique_ptr<Lobby> restart(RoomRestoreCount* count = nullptr)
    {
        auto after = std::make_unique<Lobby>(settings_, ServerMetrics::instance());
        after->useSnapshots(&sink_);
        const RoomRestoreCount restored = restoreRooms(*after, sink_.stored());
        if (count != nullptr) {
            *count = restored;
        }
        after->takeSends();
        return after;
    }

    LobbySettings settings_;
    StoreSink sink_;
    std::unique_ptr<Lobby> before_;
    int savedLevel_ = LOGLEVEL_ERROR;
};

// Ann and Bob in the middle of a pegging when the server goes; after the restart each takes the
// seat back with the token they had, under a new connection (Ann's with Bob's old number), and
// finds the cards, score, turn and dealer as they were. Until the first is back the game stands.
TEST_F(RoomRestore, EachPersonTakesTheirSeatBackAsItWas)
{
    const std::optional<RfbSeatToken> annToken = seat(*before_, 4, "Ann");
    const std::optional<RfbSeatToken> bobToken = seat(*before_, 5, "Bob");
    ASSERT_TRUE(annToken && bobToken);
    GameRoom* room = before_->roomOf(4);
    ASSERT_NE(room, nullptr);
    const int roomId = room->m_roomId;
    CribbageGameState& game = *static_cast<CribbageGameState*>(room->getCurrentGameState());
    game.distrubute6Each();
    game.setGameStage(STAGE_PEGGING);
    game.getHandByID(4)->score = 17;
    game.getHandByID(5)->score = 23;
    game.setCurrentTurnPlayerId(5);
    game.setCribberId_(4);
    const std::vector<int> annCards = cardsOf(game.getHandByID(4));
    const std::vector<int> bobCards = cardsOf(game.getHandByID(5));
    const std::vector<int> deck = cardsOf(game.getHandByID(HAND_DECK));
    const CheckableDeal::Stored deal = room->m_deal.stored();
    before_->broadCastGameStateInRoom(room);
    before_->takeSends();
    ASSERT_EQ(sink_.rooms.count(roomId), 1u);

    RoomRestoreCount count;
    std::unique_ptr<Lobby> after = restart(&count);
    EXPECT_EQ(count.stored, 1u);
    EXPECT_EQ(count.restored, 1u);
    GameRoom* restored = after->room(roomId);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->m_heldSeats.size(), 2u);
    EXPECT_TRUE(restored->m_players.empty());
    EXPECT_TRUE(restored->waitsForReturn());
    // Nobody there: the computer players that keep the seats play nothing, for however long.
    for (int s = 0; s < 30; ++s) {
        Clock::advance(1);
        after->checkRooms();
        after->takeSends();
    }
    EXPECT_EQ(restored->getCurrentGameState()->getGameStage(), STAGE_PEGGING);

    // A wrong token takes nothing; Ann's own does, whatever number her new connection has.
    RfbSeatToken forged = *annToken;
    forged[0] ^= 1;
    EXPECT_EQ(reclaim(*after, 9, forged), RfbReclaimResult::NotKept);
    EXPECT_EQ(reclaim(*after, 5, *annToken), RfbReclaimResult::GivenBack);
    EXPECT_EQ(reclaim(*after, 6, *bobToken), RfbReclaimResult::GivenBack);
    EXPECT_EQ(after->roomOf(5), restored);
    EXPECT_EQ(after->roomOf(6), restored);
    EXPECT_TRUE(restored->m_heldSeats.empty());
    EXPECT_TRUE(restored->m_bots.empty());
    const RFBGameStateClass& back = *restored->getCurrentGameState();
    EXPECT_EQ(back.getGameStage(), STAGE_PEGGING);
    EXPECT_EQ(cardsOf(back.getHandByID(5)), annCards);
    EXPECT_EQ(cardsOf(back.getHandByID(6)), bobCards);
    EXPECT_EQ(cardsOf(back.getHandByID(HAND_DECK)), deck);
    EXPECT_EQ(back.getHandByID(5)->score, 17);
    EXPECT_EQ(back.getHandByID(6)->score, 23);
    EXPECT_EQ(back.getCurrentTurnPlayerId(), 6);
    EXPECT_EQ(back.getCribberId_(), 5);
    // The deal goes on under the seed it was committed to, and tells its seed once it is over.
    const CheckableDeal::Stored dealBack = restored->m_deal.stored();
    EXPECT_EQ(dealBack.number, deal.number);
    EXPECT_EQ(dealBack.seed, deal.seed);
    EXPECT_EQ(dealBack.revealed, deal.revealed);
    EXPECT_EQ(dealBack.cuts.size(), deal.cuts.size());
    // A token is good once.
    EXPECT_EQ(reclaim(*after, 10, *annToken), RfbReclaimResult::NotKept);
    // New rooms take ids the restored one does not have.
    seat(*after, 11, "Cy");
    EXPECT_GT(after->roomOf(11)->m_roomId, roomId);
}

// The seats are held for seat_hold_seconds from the restart; nobody back by then, the room goes,
// from the store too.
TEST_F(RoomRestore, SeatsAreHeldFromTheRestartAndTheRoomGoesWhenNobodyComesBack)
{
    seat(*before_, 4, "Ann");
    seat(*before_, 5, "Bob");
    const int roomId = before_->roomOf(4)->m_roomId;
    // Long after the game began: the hold counts from the restart, not from the last change.
    Clock::advance(500);
    std::unique_ptr<Lobby> after = restart();
    ASSERT_NE(after->room(roomId), nullptr);
    Clock::advance(settings_.seatHoldSeconds);
    after->checkRooms();
    after->takeSends();
    EXPECT_NE(after->room(roomId), nullptr);
    Clock::advance(2);
    after->checkRooms();
    after->takeSends();
    EXPECT_EQ(after->room(roomId), nullptr);
    EXPECT_EQ(sink_.rooms.count(roomId), 0u);
}

// Only a person on the extension can take a seat back: a base client's seat is the computer's at
// the restart, and a room where nobody can come back is not restored at all.
TEST_F(RoomRestore, ASeatNoTokenCanClaimIsTheComputers)
{
    const std::optional<RfbSeatToken> annToken = seat(*before_, 4, "Ann");
    EXPECT_FALSE(seat(*before_, 5, "Bob", false));
    const int shared = before_->roomOf(4)->m_roomId;
    EXPECT_FALSE(seat(*before_, 6, "Cy", false));
    EXPECT_FALSE(seat(*before_, 7, "Di", false));
    const int baseOnly = before_->roomOf(6)->m_roomId;
    ASSERT_EQ(sink_.rooms.size(), 2u);

    RoomRestoreCount count;
    std::unique_ptr<Lobby> after = restart(&count);
    EXPECT_EQ(count.restored, 1u);
    EXPECT_EQ(after->room(baseOnly), nullptr);
    EXPECT_EQ(sink_.rooms.count(baseOnly), 0u) << "the store forgets a room nobody can come back to";
    GameRoom* room = after->room(shared);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->m_heldSeats.size(), 1u);
    EXPECT_EQ(room->m_bots.size(), 2u);
    EXPECT_EQ(reclaim(*after, 8, *annToken), RfbReclaimResult::GivenBack);
}

// A game against the computer is kept too: after a restart its person's seat is held like any
// other, though a drop while the server runs holds none.
TEST_F(RoomRestore, AGameAgainstTheComputerIsKeptAndItsSeatHeld)
{
    const std::optional<RfbSeatToken> token = seat(*before_, 4, "Ann", true, rfbJoinModeComputer);
    ASSERT_TRUE(token);
    const int roomId = before_->roomOf(4)->m_roomId;
    ASSERT_EQ(sink_.rooms.count(roomId), 1u) << "kept from the moment its person sits down";
    Clock::advance(settings_.maxWaitTimeForOpponent + 1);
    before_->checkRooms();
    before_->takeSends();
    ASSERT_EQ(before_->room(roomId)->m_bots.size(), 1u);
    ASSERT_EQ(sink_.rooms.count(roomId), 1u);
    std::unique_ptr<Lobby> after = restart();
    GameRoom* room = after->room(roomId);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->m_heldSeats.size(), 1u);
    EXPECT_EQ(reclaim(*after, 7, *token), RfbReclaimResult::GivenBack);
    EXPECT_EQ(after->roomOf(7), room);
}

// Bytes that are no snapshot are skipped, each with its line at level 1, and the rooms beside
// them are restored; no new room takes a skipped one's id.
TEST_F(RoomRestore, AnUnreadableSnapshotIsSkippedWithALevelOneLine)
{
    seat(*before_, 4, "Ann");
    seat(*before_, 5, "Bob");
    const int good = before_->roomOf(4)->m_roomId;
    std::vector<SnapshotWrite> rows = sink_.stored();
    std::vector<unsigned char> cut = rows[0].bytes;
    cut.resize(cut.size() / 2);
    rows.push_back({good + 1, 1, {'n', 'o', 'n', 'e'}});
    rows.push_back({good + 2, 1, cut});
    // A room's bytes under another room's key are as wrong as any.
    rows.push_back({good + 3, 1, rows[0].bytes});

    Lobby after(settings_, ServerMetrics::instance());
    testing::internal::CaptureStderr();
    const RoomRestoreCount count = restoreRooms(after, rows);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count.stored, 4u);
    EXPECT_EQ(count.restored, 1u);
    EXPECT_EQ(count.unreadable, 3u);
    for (int id : {good + 1, good + 2, good + 3}) {
        EXPECT_NE(log.find(LogLines::kSnapshotUnreadable + std::to_string(id) + "\n"), std::string::npos) << log;
    }
    EXPECT_NE(after.room(good), nullptr);
    seat(after, 11, "Cy");
    EXPECT_GT(after.roomOf(11)->m_roomId, good + 3);
}

// Taking a room's snapshot makes no game of its own: nothing is drawn from the chance the deals
// share, so a server plays the same with snapshots as without.
TEST_F(RoomRestore, TakingASnapshotDrawsNothingFromTheGamesChance)
{
    seat(*before_, 4, "Ann");
    seat(*before_, 5, "Bob");
    GameRoom* room = before_->roomOf(4);
    Random::seed(21);
    const int expected = Random::below(1 << 30);
    Random::seed(21);
    const int saves = sink_.saves;
    before_->broadCastGameStateInRoom(room);
    before_->takeSends();
    EXPECT_EQ(sink_.saves, saves + 1);
    EXPECT_EQ(Random::below(1 << 30), expected);
}

// A room's snapshots come with every change it has, each numbered after the one before (the sink
// checks), once a call however many changes the call made; a game against nobody but the
// computer players, after its person left, is no longer kept.
TEST_F(RoomRestore, EveryChangeOfARoomWithAPersonIsHandedOnOnceACall)
{
    seat(*before_, 4, "Ann");
    const int roomId = before_->roomOf(4)->m_roomId;
    const int afterSeat = sink_.saves;
    EXPECT_EQ(afterSeat, 1);
    // Nothing changes while Ann waits: nothing is written.
    for (int s = 0; s < 5; ++s) {
        Clock::advance(1);
        before_->checkRooms();
        before_->takeSends();
    }
    EXPECT_EQ(sink_.saves, afterSeat);
    // The computer sits down and the game begins.
    Clock::advance(settings_.maxWaitTimeForOpponent);
    before_->checkRooms();
    before_->takeSends();
    EXPECT_EQ(sink_.saves, afterSeat + 1);
    before_->leave(4);
    before_->takeSends();
    EXPECT_EQ(before_->room(roomId), nullptr);
    EXPECT_EQ(sink_.removed, std::vector<int>{roomId});
}

} // namespace
