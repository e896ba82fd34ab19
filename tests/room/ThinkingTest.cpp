#include "RoomFixture.h"

#include <vector>

namespace {

// Keeps the questions instead of answering them.
class HeldThinker : public ComputerThinker {
public:
    void think(ComputerRequest request) override { asked.push_back(std::move(request)); }
    std::vector<ComputerRequest> asked;
};

class Thinking : public RoomFixture {};

// A room check asks once and changes nothing; the answer is played when it comes, unless the game
// moved on meanwhile.
TEST_F(Thinking, AnAnswerIsPlayedOnlyOnTheGameItWasWorkedOutFrom)
{
    HeldThinker thinker;
    GameRoom room(1, false, settings_, metrics());
    room.setThinker(&thinker);
    room.addPlayer(A);
    room.startGame();
    game(room).setGameStage(STAGE_DISCARD);
    game(room).distrubute6Each();
    const int bot = room.m_bots[0].id;
    Clock::advance(2);
    const std::string before = encoded(room);
    EXPECT_FALSE(room.periodicCheck());
    EXPECT_FALSE(room.periodicCheck());
    ASSERT_EQ(thinker.asked.size(), 1u) << "one question at a time";
    EXPECT_EQ(encoded(room), before);

    // A person's move in between makes the answer stale.
    ComputerDecision stale = ComputerDecision::of(thinker.asked[0]);
    ASSERT_TRUE(stale.moved);
    room.clientMovedCard(A, hand(room, A).cards[0].id, A, HAND_CRIB, false, true);
    const std::string moved = encoded(room);
    EXPECT_FALSE(room.applyDecision(stale));
    EXPECT_EQ(encoded(room), moved);

    Clock::advance(2);
    EXPECT_FALSE(room.periodicCheck());
    ASSERT_EQ(thinker.asked.size(), 2u);
    EXPECT_TRUE(room.applyDecision(ComputerDecision::of(thinker.asked[1])));
    EXPECT_EQ(hand(room, bot).getNumCards(), 4) << "the computer's two cards went to the crib";
}

} // namespace
