#include "server/RoomSnapshot.h"

#include <gtest/gtest.h>

namespace {

// A room in the middle of a pegging between a person and a computer player that keeps the seat of
// a person who dropped.
RoomSnapshot pegging()
{
    RoomSnapshot s;
    s.roomId = 7;
    s.sequence = 42;
    s.text1 = "Table";
    s.text2 = "two";
    s.game.createNewHandWithId(5, true, false);
    s.game.createNewHandWithId(66003, true, true);
    s.game.MoveCard(s.game.getHandByID(HAND_DECK)->cards[0].id, HAND_DECK, 5, false, true);
    s.game.MoveCard(s.game.getHandByID(HAND_DECK)->cards[0].id, HAND_DECK, HAND_TABLE, true, true);
    s.game.getHandByID(5)->score = 37;
    s.game.setGameStage(STAGE_PEGGING);
    s.game.setCurrentTurnPlayerId(66003);
    s.game.setCribberId_(5);
    s.game.lastThrowerId = 5;
    s.players = {5};
    s.computers = {{66003, "Ann (computer)", 2, 4}};
    s.heldSeats = {{9, 66003, 1, 12, "Ann"}};
    s.people = {{5, "Bob", 3}, {66003, "Ann", 8}};
    RoomSnapshot::TokenHash hash{};
    hash.fill(0xAB);
    s.tokens = {{5, hash}, {66003, {}}};
    s.actedFor = {{5, 11}};
    s.lastActs = {{5, 3}, {66003, 0}};
    s.sinceFirstPlayer = 300;
    s.sinceWaitingPlayer = 0;
    s.sinceLastChange = 2;
    s.sinceStage = 40;
    s.chatHistory = "Bob: hi\n";
    s.deal = {1, 2, 3};
    return s;
}

TEST(RoomSnapshot, BytesGiveBackTheRoom)
{
    const RoomSnapshot s = pegging();
    const std::vector<unsigned char> bytes = s.encode();
    const std::optional<RoomSnapshot> back = RoomSnapshot::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->roomId, 7);
    EXPECT_EQ(back->sequence, 42u);
    EXPECT_EQ(back->text1, "Table");
    EXPECT_EQ(back->text2, "two");
    EXPECT_EQ(back->game.hands, s.game.hands);
    EXPECT_EQ(back->game.oldHands, s.game.oldHands);
    EXPECT_EQ(back->game.scoreHands, s.game.scoreHands);
    EXPECT_EQ(back->game.getGameStage(), STAGE_PEGGING);
    EXPECT_EQ(back->game.getCurrentTurnPlayerId(), 66003);
    EXPECT_EQ(back->game.getCribberId_(), 5);
    EXPECT_EQ(back->game.lastThrowerId, 5);
    EXPECT_EQ(back->players, std::vector<int>{5});
    ASSERT_EQ(back->computers.size(), 1u);
    EXPECT_EQ(back->computers[0].name, "Ann (computer)");
    EXPECT_EQ(back->computers[0].level, 2);
    EXPECT_EQ(back->computers[0].profilePicId, 4);
    ASSERT_EQ(back->heldSeats.size(), 1u);
    EXPECT_EQ(back->heldSeats[0].clientId, 9);
    EXPECT_EQ(back->heldSeats[0].place, 1u);
    EXPECT_EQ(back->heldSeats[0].heldFor, 12);
    EXPECT_EQ(back->heldSeats[0].name, "Ann");
    ASSERT_EQ(back->people.size(), 2u);
    EXPECT_EQ(back->people[1].profilePicId, 8);
    ASSERT_EQ(back->tokens.size(), 2u);
    EXPECT_EQ(back->tokens[0].hash, s.tokens[0].hash);
    EXPECT_EQ(back->actedFor[0].profilePicId, 11);
    EXPECT_EQ(back->lastActs[0].ago, 3);
    EXPECT_EQ(back->sinceFirstPlayer, 300);
    EXPECT_EQ(back->sinceStage, 40);
    EXPECT_EQ(back->chatHistory, "Bob: hi\n");
    EXPECT_EQ(back->deal, s.deal);
    // Nothing is lost on the way: the bytes of the bytes are the bytes.
    EXPECT_EQ(back->encode(), bytes);
}

TEST(RoomSnapshot, RefusesBytesItCannotReadWhole)
{
    const std::vector<unsigned char> good = pegging().encode();
    // Every cut short of the whole.
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(RoomSnapshot::decode(good.data(), size)) << size << " of " << good.size() << " bytes";
    }
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    std::vector<unsigned char> otherMagic = good;
    otherMagic[0] = 'X';
    std::vector<unsigned char> newerVersion = good;
    newerVersion[4] = RoomSnapshot::kVersion + 1;
    std::vector<unsigned char> hugeCount = good;
    // The top byte of the room text's length.
    hugeCount[24] = 0x7F;
    for (const auto& [name, bytes] : {std::pair{"trailing byte", longer}, {"magic", otherMagic},
                                      {"version", newerVersion}, {"length", hugeCount}}) {
        EXPECT_FALSE(RoomSnapshot::decode(bytes.data(), bytes.size())) << name;
    }
}

TEST(RoomSnapshot, RefusesARoomItCouldNotSeat)
{
    RoomSnapshot threeSeats = pegging();
    threeSeats.players = {5, 6};
    RoomSnapshot nobodyKeepsTheSeat = pegging();
    nobodyKeepsTheSeat.heldSeats[0].botId = 66004;
    RoomSnapshot unknownStage = pegging();
    unknownStage.game.setGameStage(static_cast<GameStateStage>(12));
    for (const RoomSnapshot* s : {&threeSeats, &nobodyKeepsTheSeat, &unknownStage}) {
        const std::vector<unsigned char> bytes = s->encode();
        EXPECT_FALSE(RoomSnapshot::decode(bytes.data(), bytes.size()));
    }
}

} // namespace
