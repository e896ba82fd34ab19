/*
 * Checks that the computer acts for a person who keeps the game waiting too long, and that it does
 * so at the first check past the limit and not before. The tests lay out the cards directly, then
 * step the clock one second at a time through checkFor, which also captures the log. Comparing
 * that log as a whole shows for whom the computer acted and that it acted once. The later tests
 * cover when a wait restarts, which settings switch the limits off, and the separate limit for the
 * shows.
 */
#include "RoomFixture.h"

#include <functional>

namespace {

class TurnLimit : public RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        // The tests compare the captured log word for word, so information messages must be
        // written and must carry no timestamps.
        ServerLog::setLogLevel(LOGLEVEL_INFO);
        ServerLog::setTimestamps(false);
    }
    // Checks the room once a second for that many seconds and captures what it logged.
    static std::string checkFor(GameRoom& room, int seconds, bool expectChange)
    {
        ::testing::internal::CaptureStderr();
        for (int second = 1; second <= seconds; ++second) {
            Clock::advance(1);
            const bool changed = room.periodicCheck();
            // A change is accepted in the last second only, so a call also proves that nothing
            // happened earlier. With 11 seconds and a change expected, the first ten checks must
            // return false and the eleventh true.
            if (second < seconds || !expectChange) {
                EXPECT_FALSE(changed) << "after " << second << " s";
            } else {
                EXPECT_TRUE(changed) << "after " << second << " s";
            }
        }
        // Ends the capture begun above. Google Test allows one capture of stderr at a time, so the
        // loop must not leave the method early.
        return ::testing::internal::GetCapturedStderr();
    }
    // The room number is fixed in the text, so a test that compares with this must call
    // setRoomId(7) first.
    static std::string actedFor(int clientId)
    {
        return "<6>Turn time limit passed: the computer acts for client " + std::to_string(clientId) + " in room 7\n";
    }
};

// The three places where the game waits on one person while the other has done their part.
struct WaitCase {
    const char* name;
    GameStateStage stage;
    // Seconds the person may take. A check with exactly this many passed must still change
    // nothing.
    int limit;
    // Places the cards so that B has nothing left to do and the game waits on A.
    std::function<void(GameRoom&)> layOut;
    // Checks what the computer did in A's place.
    std::function<void(GameRoom&)> expectActed;
};

TEST_F(TurnLimit, TheComputerActsOnceForThePersonWaitedOnAtTheFirstCheckPastTheLimit)
{
    const WaitCase cases[] = {
        {"cut", STAGE_CUT, 25,
         [](GameRoom& room) {
             game(room).showCardsForCut();
             setCards(room, B, {30});
         },
         [](GameRoom& room) {
             ASSERT_EQ(hand(room, A).getNumCards(), 1);
             EXPECT_TRUE(hand(room, A).cards[0].faceUpPublic);
             // The pack of 52, less B's card 30 and the one the computer drew for A.
             EXPECT_EQ(hand(room, HAND_TABLE).getNumCards(), 50);
             EXPECT_EQ(game(room).getGameStage(), STAGE_CUT_DONE);
         }},
        {"discard", STAGE_DISCARD, 60,
         [](GameRoom& room) {
             // A holds two fives, a ten, a king, a two and a three. The fives with the ten and the
             // king make four fifteens and a pair, 10 points, so the computer should keep those
             // four and give 2 and 16 to the crib.
             setCards(room, A, {5, 18, 36, 52, 2, 16});
             setCards(room, B, {20, 21, 22, 23});
             setCards(room, HAND_CRIB, {24, 25});
         },
         [](GameRoom& room) {
             EXPECT_EQ(cardsOf(hand(room, A)), (std::vector<int>{5, 18, 36, 52}));
             EXPECT_EQ(cardsOf(hand(room, HAND_CRIB)), (std::vector<int>{24, 25, 2, 16}));
             EXPECT_EQ(game(room).getGameStage(), STAGE_CRIB_FULL);
         }},
        {"pegging play", STAGE_PEGGING, 25,
         [](GameRoom& room) {
             // The king on the table counts 10. Laying A's five makes 15 and scores 2, while the
             // nine would make 19 and score nothing.
             setCards(room, HAND_TABLE, {13});
             setCards(room, A, {5, 9});
             setCards(room, B, {40});
             game(room).setCurrentTurnPlayerId(A);
         },
         [](GameRoom& room) {
             EXPECT_EQ(cardsOf(hand(room, HAND_TABLE)), (std::vector<int>{13, 5}));
             EXPECT_EQ(hand(room, A).score, 2);
             EXPECT_EQ(game(room).getCurrentTurnPlayerId(), B);
             EXPECT_EQ(game(room).lastThrowerId, A);
         }},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameRoom room(0, false, settings_, metrics());
        room.setRoomId(7);
        seatTwoAndStart(room, c.stage);
        c.layOut(room);
        const std::string before = encoded(room);
        // A copy, so the later comparison is with B's hand as it was before the computer acted.
        const RFBHandClass otherBefore = hand(room, B);

        EXPECT_EQ(checkFor(room, c.limit, false), "");
        EXPECT_EQ(encoded(room), before);

        EXPECT_EQ(checkFor(room, 1, true), actedFor(A));
        c.expectActed(room);
        EXPECT_EQ(hand(room, B), otherBefore);
        // The computer's act restarts the waiting time just as a person's move would.
        EXPECT_EQ(room.m_lastChangeTime, Clock::now());
        // No computer player is seated: A and B both keep their places, and the computer acted for
        // A this once.
        EXPECT_TRUE(room.m_bots.empty());
        EXPECT_EQ(room.m_players, (std::vector<int>{A, B}));
    }
}

TEST_F(TurnLimit, EachPersonHasTheirOwnLimitRestartedByEveryActOfTheirs)
{
    GameRoom room(0, false, settings_, metrics());
    room.setRoomId(7);
    seatTwoAndStart(room, STAGE_DISCARD);
    setCards(room, A, {5, 18, 36, 52, 2, 16});
    setCards(room, B, {20, 21, 22, 23, 24, 25});

    // Counted from the start of the discard: A moves at 50 s, which puts A's limit at 110 s, while
    // B's stays at 60 s. The computer therefore acts for B at 61 s and for A at 111 s.
    Clock::advance(50);
    room.clientMovedCard(A, 16, A, HAND_CRIB, false, true);
    // B has not moved since the discard began; A moved ten seconds before the limit.
    EXPECT_EQ(checkFor(room, 11, true), actedFor(B));
    EXPECT_EQ(hand(room, B).getNumCards(), 4);
    EXPECT_EQ(hand(room, A).getNumCards(), 5);
    // Acting for B must not give A more time. These 49 s lead from 61 s to 110 s, exactly 60 s
    // after A's own move.
    EXPECT_EQ(checkFor(room, 49, false), "");

    // Of the five left the computer gives away the one that keeps the best four.
    EXPECT_EQ(checkFor(room, 1, true), actedFor(A));
    EXPECT_EQ(cardsOf(hand(room, A)), (std::vector<int>{5, 18, 36, 52}));
    EXPECT_EQ(game(room).getGameStage(), STAGE_CRIB_FULL);
}

TEST_F(TurnLimit, InThePeggingEachTurnGetsTheWholeLimit)
{
    GameRoom room(0, false, settings_, metrics());
    room.setRoomId(7);
    seatTwoAndStart(room, STAGE_PEGGING);
    setCards(room, A, {1, 2, 3});
    setCards(room, B, {40, 41, 42});
    game(room).setCurrentTurnPlayerId(A);

    // A uses 20 of the 25 s. B still gets a full 25 s from that move, so the computer acts in the
    // 26th second and not in the 6th.
    Clock::advance(20);
    room.clientMovedCard(A, 1, A, HAND_TABLE, true, true);
    EXPECT_EQ(checkFor(room, 26, true), actedFor(B));
    EXPECT_EQ(hand(room, B).getNumCards(), 2);
    EXPECT_EQ(game(room).getCurrentTurnPlayerId(), A);
    // A turn that follows a card laid by the computer also starts with the whole limit.
    EXPECT_EQ(checkFor(room, 26, true), actedFor(A));
    EXPECT_EQ(hand(room, A).getNumCards(), 1);
    EXPECT_EQ(game(room).getCurrentTurnPlayerId(), B);
}

TEST_F(TurnLimit, NoLimitInGamesAgainstTheComputerUnlessConfiguredOrWhenTurnedOff)
{
    struct Case {
        const char* name;
        bool againstComputer;
        bool configured;
        int turnLimit;
        bool acts;
    };
    const Case cases[] = {
        {"against the computer", true, false, 25, false},
        {"against the computer, configured", true, true, 25, true},
        {"two people, limit turned off", false, false, 0, false},
        {"two people, a shorter limit", false, false, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are changed before the room is built with them.
        settings_.timeLimitsAgainstComputer = c.configured;
        settings_.turnTimeLimit = c.turnLimit;
        GameRoom room(0, c.againstComputer, settings_, metrics());
        room.setRoomId(7);
        room.addPlayer(A);
        if (c.againstComputer) {
            room.addBot(66001, "");
        } else {
            room.addPlayer(B);
        }
        room.startGame();
        game(room).setGameStage(STAGE_PEGGING);
        const int other = c.againstComputer ? 66001 : B;
        setCards(room, A, {1, 2});
        setCards(room, other, {40, 41});
        game(room).setCurrentTurnPlayerId(A);
        if (c.acts) {
            EXPECT_EQ(checkFor(room, c.turnLimit + 1, true), actedFor(A));
            EXPECT_EQ(hand(room, A).getNumCards(), 1);
        } else {
            // Forty times the 25 s used in the first case, so a limit that was merely longer would
            // show up too.
            EXPECT_EQ(checkFor(room, 1000, false), "");
            EXPECT_EQ(hand(room, A).getNumCards(), 2);
        }
    }
}


// Each show waits for a person's OK no longer than the show limit: at the first check past it the
// computer confirms for whoever has not, and the show moves on; who confirmed keeps their OK.
TEST_F(TurnLimit, TheComputerConfirmsAShowForThePersonPastTheShowLimit)
{
    struct Case {
        GameStateStage stage;
        GameStateStage next;
    };
    // The three cases follow the order of the shows, each in a new room, and the last leads on to
    // the next deal.
    for (const Case& c : {Case{STAGE_SHOW_HAND, STAGE_SHOW_CRIBBER_HAND}, Case{STAGE_SHOW_CRIBBER_HAND, STAGE_SHOW_CRIB},
                          Case{STAGE_SHOW_CRIB, STAGE_DEAL}}) {
        SCOPED_TRACE(c.stage);
        GameRoom room(0, false, settings_, metrics());
        room.setRoomId(7);
        seatTwoAndStart(room, c.stage);
        game(room).setCribberId_(A);
        // Clears all confirmations and restarts the clock, so the wait begins here for both
        // people.
        room.setOkForAll(false);
        room.m_lastChangeTime = Clock::now();
        Clock::advance(5);
        room.setOkForClient(A, true);
        EXPECT_FALSE(room.afterPlayerOk());
        // A's OK after 5 s must not extend B's time. The remaining seconds bring the wait to
        // exactly the limit, where secondsLeft is 0 and the show still stands.
        EXPECT_EQ(checkFor(room, settings_.showTimeLimit - 5, false), "");
        EXPECT_EQ(game(room).getGameStage(), c.stage);
        const std::vector<GameRoom::TurnWait> waits = room.turnWaits();
        ASSERT_EQ(waits.size(), 1u) << "only the one who has not confirmed is waited on";
        EXPECT_EQ(waits[0].seatId, B);
        EXPECT_EQ(waits[0].secondsLeft, 0);
        EXPECT_EQ(waits[0].limitSeconds, settings_.showTimeLimit);

        EXPECT_EQ(checkFor(room, 1, true),
                  "<6>Show time limit passed: the computer confirms for client " + std::to_string(B) + " in room 7\n");
        EXPECT_EQ(game(room).getGameStage(), c.next);
        EXPECT_TRUE(room.m_bots.empty());
    }
}

// Off (0), or in a game against the computer, a show waits for the described 200 s.
TEST_F(TurnLimit, NoShowLimitWhenOffOrAgainstTheComputer)
{
    for (bool off : {true, false}) {
        SCOPED_TRACE(off ? "off" : "against the computer");
        LobbySettings settings = settings_;
        // The game against the computer gets a real limit of 20 s, so there it must be the kind of
        // opponent that switches the limit off, not a zero.
        settings.showTimeLimit = off ? 0 : 20;
        GameRoom room(0, !off, settings, metrics());
        room.setRoomId(7);
        room.addPlayer(A);
        if (off) {
            room.addPlayer(B);
        } else {
            room.addBot(66001, "");
        }
        room.startGame();
        game(room).setGameStage(STAGE_SHOW_HAND);
        room.setOkForAll(false);
        // With no limit there is no wait to report either, so no countdown can be shown to anyone.
        EXPECT_TRUE(room.turnWaits().empty());
        EXPECT_EQ(checkFor(room, 200, false), "");
        EXPECT_EQ(game(room).getGameStage(), STAGE_SHOW_HAND);
    }
}

}
