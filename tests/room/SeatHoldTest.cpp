/*
 * Plays out what happens when a person drops from a two-seat game and comes back as a new client.
 * holdSeat passes the seat to a computer player with an id of its own, and reclaimSeat passes it
 * on to the returning client's id while the hold lasts. The seat's id is stored in the hands, the
 * saved hands, the score lines, the turn and the dealer, so the tests look for leftovers of the
 * old id after a handover. Time is moved with Clock::advance and noticed by the next periodicCheck
 * or reclaimSeat, so the order of those calls matters.
 */
#include "RoomFixture.h"

namespace {

class SeatHold : public RoomFixture {
protected:
    // The returning person has a new client id, different from A and B, so a place that still
    // stores the old id shows up in a comparison.
    static constexpr int Back = 9;

    // Uses EXPECT because a fatal ASSERT can't be used in a function that returns a value. With no
    // computer player it returns 0 instead of calling front() on an empty vector.
    static int heldBot(GameRoom& room)
    {
        EXPECT_EQ(room.m_bots.size(), 1u);
        return room.m_bots.empty() ? 0 : room.m_bots.front().id;
    }
    // Gives one id per score line, so comparing with a vector of that many equal ids checks the
    // owner of every line at once.
    static std::vector<int> lineIds(const RFBGameStateClass& g)
    {
        std::vector<int> ids;
        for (const RFBHandClass& line : g.scoreHands) {
            ids.push_back(line.id);
        }
        return ids;
    }
};

TEST_F(SeatHold, APersonDroppedInThePeggingComesBackToTheirSeatCardsScoreTurnAndDeal)
{
    GameRoom room(0, false, settings_, metrics());
    room.setRoomId(2);
    seatTwoAndStart(room, STAGE_PEGGING);
    CribbageGameState& g = game(room);
    // The king counts 10. The computer can add at most 3 and B's ace 1, so the count stays at 14
    // or below and the turn comes back to the computer without a GO.
    setCards(room, HAND_TABLE, {13});
    setCards(room, A, {1, 2, 3});
    setCards(room, B, {40, 41, 42});
    hand(room, A).score = 30;
    g.setCribberId_(A);
    g.setCurrentTurnPlayerId(A);
    // Fills oldHands, which keeps its own copy of the seat's id and has to follow both handovers.
    g.savePlayerHands();

    ASSERT_TRUE(room.holdSeat(A, "Alice"));
    const int bot = heldBot(room);
    EXPECT_TRUE(room.isSeatHeld(A));
    EXPECT_EQ(room.m_bots[0].name, "Bot for Alice");
    EXPECT_EQ(room.m_players, std::vector<int>{B});
    EXPECT_TRUE(room.getClListBroadcastPending());
    EXPECT_TRUE(room.getGSBroadCastPending());
    EXPECT_EQ(g.getHandByID(A), nullptr);
    EXPECT_TRUE(hand(room, bot).isBot);
    EXPECT_EQ(hand(room, bot).score, 30);
    EXPECT_EQ(g.getCurrentTurnPlayerId(), bot);
    EXPECT_EQ(g.getCribberId_(), bot);
    EXPECT_EQ(g.oldHands[0].id, bot);

    // Nobody plays the held seat under the old id; the computer plays it at its usual pace.
    const std::string before = encoded(room);
    room.clientMovedCard(A, 1, A, HAND_TABLE, true, true);
    // Here the old id names the computer's hand as the source, so the move has to be refused for
    // who makes it and not just because hand A is gone.
    room.clientMovedCard(A, 1, bot, HAND_TABLE, true, true);
    EXPECT_EQ(encoded(room), before);
    Clock::advance(2);
    EXPECT_TRUE(room.periodicCheck());
    EXPECT_EQ(hand(room, bot).getNumCards(), 2);
    EXPECT_EQ(g.getCurrentTurnPlayerId(), B);
    room.clientMovedCard(B, 40, B, HAND_TABLE, true, true);
    ASSERT_EQ(g.getCurrentTurnPlayerId(), bot);
    // Which card the computer laid is its own choice, so the cards and score to be kept are read
    // here and not written as constants.
    const std::vector<int> keptCards = cardsOf(hand(room, bot));
    const int keptScore = hand(room, bot).score;

    // One second is too short for the computer's next move, so the hand is still the one just
    // recorded.
    Clock::advance(1);
    ASSERT_TRUE(room.reclaimSeat(A, Back));
    EXPECT_FALSE(room.isSeatHeld(A));
    EXPECT_TRUE(room.m_bots.empty());
    // The person gets the first place back, ahead of B, and is not appended at the end.
    EXPECT_EQ(room.m_players, (std::vector<int>{Back, B}));
    EXPECT_EQ(g.getHandByID(bot), nullptr);
    EXPECT_FALSE(hand(room, Back).isBot);
    EXPECT_EQ(cardsOf(hand(room, Back)), keptCards);
    EXPECT_EQ(hand(room, Back).score, keptScore);
    EXPECT_EQ(g.getCurrentTurnPlayerId(), Back);
    EXPECT_EQ(g.getCribberId_(), Back);
    EXPECT_EQ(g.oldHands[0].id, Back);
    EXPECT_FALSE(g.oldHands[0].isBot);

    // The seat is the person's again: no computer moves for it, the person's own move counts.
    Clock::advance(5);
    // Five seconds is more than the two a computer player needs, so a false result means that
    // nothing plays this seat any more.
    EXPECT_FALSE(room.periodicCheck());
    EXPECT_EQ(cardsOf(hand(room, Back)), keptCards);
    room.clientMovedCard(Back, keptCards.front(), Back, HAND_TABLE, true, true);
    EXPECT_EQ(hand(room, Back).getNumCards(), 1);
    EXPECT_EQ(g.getCurrentTurnPlayerId(), B);

    // A seat goes back once.
    EXPECT_FALSE(room.reclaimSeat(A, 10));
    EXPECT_FALSE(room.reclaimSeat(Back, 10));
    EXPECT_EQ(room.m_players, (std::vector<int>{Back, B}));
}

// The dealer drops while the other hand is shown: the show goes on without waiting for them, the
// dealer's own show counts for the seat, and back at the table they confirm it themselves.
TEST_F(SeatHold, ADealerDroppedInTheShowsComesBackToTheirLinesAndTheirOk)
{
    GameRoom room(0, false, settings_, metrics());
    room.setRoomId(2);
    seatTwoAndStart(room, STAGE_PEGGING_DONE);
    CribbageGameState& g = game(room);
    g.setCribberId_(A);
    // Four fives here and four jacks in the crib score whatever card is turned, so both of the
    // dealer's counts are sure to be above zero.
    setCards(room, A, {5, 18, 31, 44});
    setCards(room, B, {2, 3, 4, 6});
    g.savePlayerHands();
    // The hands are saved first and then emptied, as after the play. The shows have to bring the
    // cards back from the saved hands.
    setCards(room, A, {});
    setCards(room, B, {});
    setCards(room, HAND_CRIB, {11, 24, 37, 50});
    Clock::advance(1);
    ASSERT_TRUE(room.periodicCheck());
    ASSERT_EQ(g.getGameStage(), STAGE_SHOW_HAND);

    ASSERT_TRUE(room.holdSeat(A, "Alice"));
    const int bot = heldBot(room);
    // B's OK alone is enough now, because the other seat belongs to a computer player.
    room.setOkForClient(B, true);
    ASSERT_TRUE(room.afterPlayerOk());
    ASSERT_EQ(g.getGameStage(), STAGE_SHOW_CRIBBER_HAND);
    // Without this check the comparison below would also pass with no lines at all.
    ASSERT_FALSE(g.scoreHands.empty());
    EXPECT_EQ(lineIds(g), std::vector<int>(g.scoreHands.size(), bot));
    const int shownScore = hand(room, bot).score;
    EXPECT_GT(shownScore, 0);

    Clock::advance(30);
    ASSERT_TRUE(room.reclaimSeat(A, Back));
    EXPECT_EQ(lineIds(g), std::vector<int>(g.scoreHands.size(), Back));
    EXPECT_EQ(cardsOf(hand(room, Back)), (std::vector<int>{5, 18, 31, 44}));
    EXPECT_EQ(hand(room, Back).score, shownScore);

    // OKs do not carry over from one show to the next, so B confirms again. This time it is not
    // enough, since the other seat is a person's once more.
    room.setOkForClient(B, true);
    EXPECT_FALSE(room.afterPlayerOk());
    Clock::advance(2);
    EXPECT_FALSE(room.periodicCheck());
    room.setOkForClient(Back, true);
    ASSERT_TRUE(room.afterPlayerOk());
    EXPECT_EQ(g.getGameStage(), STAGE_SHOW_CRIB);
    EXPECT_EQ(g.getCribberId_(), Back);
    EXPECT_EQ(lineIds(g), std::vector<int>(g.scoreHands.size(), Back));
    EXPECT_GT(hand(room, Back).score, shownScore);
}

TEST_F(SeatHold, PastTheHoldTheSeatIsTheComputersForGood)
{
    struct Case {
        const char* name;
        int secondsAway;
        // Whether periodicCheck runs before the return. Without it, reclaimSeat has to find out by
        // itself that the time has run out.
        bool checkedMeanwhile;
        bool givenBack;
    };
    const Case cases[] = {
        {"back at the last second", 120, true, true},
        {"back a second late", 121, false, false},
        {"back a second late, the room checked", 121, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRoom room(0, false, settings_, metrics());
        room.setRoomId(2);
        seatTwoAndStart(room, STAGE_SHOW_HAND);
        // The seat messages are looked for in the captured stderr, so the level is raised for this
        // part and put back to errors only afterwards.
        ServerLog::setLogLevel(LOGLEVEL_INFO);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(room.holdSeat(A, "Alice"));
        const int bot = heldBot(room);
        Clock::advance(c.secondsAway);
        if (c.checkedMeanwhile) {
            room.periodicCheck();
        }
        EXPECT_EQ(room.reclaimSeat(A, Back), c.givenBack);
        if (!c.givenBack) {
            // In the unchecked case this is the first check after the hold ran out. The message
            // that the computer keeps the seat is expected in the log by the time this is done.
            room.periodicCheck();
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Seat of client 4 in room 2 held for its return\n"), std::string::npos) << log;
        ServerLog::setLogLevel(LOGLEVEL_ERROR);
        if (c.givenBack) {
            EXPECT_NE(log.find("Seat of client 4 in room 2 given back to client 9\n"), std::string::npos) << log;
            EXPECT_EQ(room.m_players, (std::vector<int>{Back, B}));
            continue;
        }
        EXPECT_NE(log.find("Seat of client 4 in room 2 no longer held: the computer keeps it\n"), std::string::npos)
            << log;
        EXPECT_FALSE(room.isSeatHeld(A));
        EXPECT_EQ(room.m_players, std::vector<int>{B});
        ASSERT_EQ(room.m_bots.size(), 1u);
        EXPECT_EQ(room.m_bots[0].id, bot);
        EXPECT_EQ(room.m_bots[0].name, "Bot for Alice");
        EXPECT_NE(game(room).getHandByID(bot), nullptr);
        EXPECT_EQ(game(room).getHandByID(Back), nullptr);
    }
}

// Once the seat is the computer's for good, B plays against the computer: no turn limit.
TEST_F(SeatHold, TheOtherPersonKeepsTheirTurnLimitOnlyWhileTheSeatIsHeld)
{
    for (const bool expired : {false, true}) {
        SCOPED_TRACE(expired ? "hold expired" : "seat held");
        GameRoom room(0, false, settings_, metrics());
        seatTwoAndStart(room, STAGE_PEGGING);
        setCards(room, A, {1, 2});
        setCards(room, B, {40, 41});
        game(room).setCurrentTurnPlayerId(B);
        ASSERT_TRUE(room.holdSeat(A, "Alice"));
        if (expired) {
            Clock::advance(121);
            room.periodicCheck();
        }
        // The 121 seconds above would otherwise count towards B's turn. Resetting the time lets
        // both cases start B's turn from zero.
        room.m_lastChangeTime = Clock::now();
        // The limit is 25 seconds: checks 1 to 25 do nothing, and the one at 26 lays a card for B,
        // leaving 1 of 2. The 26 seconds also stay well within the 120 of the hold.
        for (int second = 1; second <= 25; ++second) {
            Clock::advance(1);
            ASSERT_FALSE(room.periodicCheck());
        }
        Clock::advance(1);
        EXPECT_EQ(room.periodicCheck(), !expired);
        EXPECT_EQ(hand(room, B).getNumCards(), expired ? 2 : 1);
    }
}

TEST_F(SeatHold, NothingIsHeldOrGivenBackThatShouldNotBe)
{
    struct Case {
        const char* name;
        int holdSeconds;
        std::vector<int> people;
        int bots;
        int dropped;
    };
    const Case cases[] = {
        {"holding turned off", 0, {A, B}, 0, A},
        {"nobody else to play on against", 120, {A}, 1, A},
        {"somebody without a seat", 120, {A, B}, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the room is built. The last case leaves 120 in the settings, so holding is on
        // for the room after the loop.
        settings_.seatHoldSeconds = c.holdSeconds;
        GameRoom room(c.bots, false, settings_, metrics());
        for (int id : c.people) {
            room.addPlayer(id);
        }
        room.startGame();
        const std::string before = encoded(room);
        EXPECT_FALSE(room.holdSeat(c.dropped, "Alice"));
        EXPECT_FALSE(room.isSeatHeld(c.dropped));
        EXPECT_EQ(room.m_players, c.people);
        EXPECT_EQ(room.m_bots.size(), static_cast<std::size_t>(c.bots));
        EXPECT_EQ(encoded(room), before);
    }

    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_DISCARD);
    ASSERT_TRUE(room.holdSeat(A, "Alice"));
    const std::string held = encoded(room);
    // Neither a stranger's id, nor a new id that already sits at the table, takes the seat.
    EXPECT_FALSE(room.reclaimSeat(7, Back));
    EXPECT_FALSE(room.reclaimSeat(A, B));
    EXPECT_FALSE(room.reclaimSeat(A, heldBot(room)));
    EXPECT_EQ(encoded(room), held);
    EXPECT_TRUE(room.isSeatHeld(A));
    EXPECT_EQ(room.m_players, std::vector<int>{B});
}

}
