/*
 * Checks how the computer presents itself when it stands in for a person: the name and picture it
 * takes, the notices the table gets, and the moment the person counts as back. The first two tests
 * ask BotDetails directly. The others drive a GameRoom through a departure, a held seat or a
 * passed turn limit, then read the notices, the client list flag and a record filled in by
 * presentSeat. takeNotices empties what it returns, so a test drains earlier notices before the
 * step it wants to judge. Seeds are fixed and time is moved with Clock::advance, which makes the
 * runs repeatable.
 */
#include "RoomFixture.h"

#include "net/RfbClientInfo.h"

#include <algorithm>
#include <cstring>

namespace {

// Alice (A) shows picture 3, Bob (B) picture 5.
class Takeover : public RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        ServerLog::setLogLevel(LOGLEVEL_ERROR);
    }
    // The tests call this after seatTwoAndStart, so both ids already have seats. Without it the
    // room would not have been told the names for its notices or the pictures 3 and 5 to avoid.
    static void introduce(GameRoom& room)
    {
        room.knowPerson(A, "Alice", 3);
        room.knowPerson(B, "Bob", 5);
    }
    // Starts from the person's own details and lets presentSeat replace them where the computer is
    // acting, so the result is what the table would see on that seat. The room is const here:
    // looking does not change who holds the seat.
    static RfbClientInfo listed(const GameRoom& room, int id, const char* name, int picture)
    {
        RfbClientInfo record(id, name, "fbid", picture);
        room.presentSeat(record);
        return record;
    }
};

TEST(BotDetailsPictures, AComputerPictureIsNeverOneTakenWhileAnyIsFree)
{
    struct Case {
        const char* name;
        std::vector<int> taken;
        // Serves as a bound and as a goal: no draw may fall outside it, and over all draws each
        // entry has to turn up.
        std::vector<int> allowed;
    };
    const Case cases[] = {
        {"nothing taken", {}, {1, 2, 3, 4, 5, 6, 7}},
        {"two people", {3, 5}, {1, 2, 4, 6, 7}},
        {"one left free", {1, 2, 3, 4, 5, 6}, {7}},
        {"out-of-range pictures take nothing", {0, 9, 200}, {1, 2, 3, 4, 5, 6, 7}},
        {"all taken: any picture still", {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}},
    };
    // With seven pictures free and even picks, the chance that 200 draws miss one of them is far
    // below one in a billion, so a missing picture points to the choice and not to bad luck.
    Random::seed(3);
    for (const Case& c : cases) {
        std::vector<int> seen;
        for (int draw = 0; draw < 200; ++draw) {
            const int picture = BotDetails::getIns()->getRandomPictureId(c.taken);
            ASSERT_NE(std::find(c.allowed.begin(), c.allowed.end(), picture), c.allowed.end())
                << c.name << ": " << picture;
            // Keeps distinct pictures only. As each draw was already found in the allowed list,
            // equal sizes at the end mean equal sets.
            if (std::find(seen.begin(), seen.end(), picture) == seen.end()) {
                seen.push_back(picture);
            }
        }
        // Still a random pick: every allowed picture turns up.
        EXPECT_EQ(seen.size(), c.allowed.size()) << c.name;
    }
}

TEST(BotDetailsNames, TheTakeoverNameFitsTheSixteenBytesOfAWireNameWithoutSplittingACharacter)
{
    struct Case {
        std::string person;
        std::string expected;
    };
    // "Bot for " uses 8 of the 16 bytes, which leaves 8 for the person. "Annabell" fits exactly
    // and "Christopher" is cut to "Christop". In "Jürgen Ö" the ü takes two bytes, so "Jürgen "
    // with its space fills all 8 and the Ö is dropped whole.
    const Case cases[] = {
        {"Bob", "Bot for Bob"},
        {"", "Bot for "},
        {"Annabell", "Bot for Annabell"},
        {"Christopher", "Bot for Christop"},
        // The 16th byte would be the first half of the è: the name stops before it.
        {"Rosalinè", "Bot for Rosalin"},
        {"Jürgen Ö", "Bot for Jürgen "},
    };
    for (const Case& c : cases) {
        const std::string name = BotDetails::getIns()->getNameForTakeover(c.person);
        EXPECT_EQ(name, c.expected) << c.person;
        // size() counts bytes, not characters: "Bot for Jürgen " has 15 characters but 16 bytes.
        EXPECT_LE(name.size(), 16u) << c.person;
    }
}

TEST_F(Takeover, AComputerOpponentNeverShowsThePictureOfThePersonItPlays)
{
    // One seed could miss picture 3 by luck. A choice that ignored Alice's picture would show it
    // about once in seven, so 40 seeds would hardly ever pass.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Random::seed(seed);
        GameRoom room(0, true, settings_, metrics());
        room.addPlayer(A);
        room.knowPerson(A, "Alice", 3);
        Clock::advance(31);
        serverRoomCheck(room);
        // Stops the test here on failure, because reading m_bots[0] from an empty vector is
        // undefined.
        ASSERT_EQ(room.m_bots.size(), 1u);
        const int picture = room.m_bots[0].profilePicId;
        EXPECT_GE(picture, 1);
        EXPECT_LE(picture, BotDetails::NUM_PICTURES);
        EXPECT_NE(picture, 3) << "seed " << seed;
    }
}

TEST_F(Takeover, TheComputerTakingASeatIsNamedForThePersonShowsNeitherPersonsPictureAndIsAnnounced)
{
    struct Case {
        const char* name;
        int seatHold;
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {"left, no hold", 0, {"Alice left: the computer plays for Alice"}},
        {"held", 120, {"Alice left: the computer plays for Alice, seat held for 120 s"}},
        {"held for a shorter time", 45, {"Alice left: the computer plays for Alice, seat held for 45 s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            Random::seed(seed);
            // Set before the room is built, because the room receives the settings in its
            // constructor.
            settings_.seatHoldSeconds = c.seatHold;
            GameRoom room(0, false, settings_, metrics());
            seatTwoAndStart(room, STAGE_PEGGING);
            introduce(room);
            RfbClientInfo leaver(A, "Alice", "fbid", 3);
            // holdSeat tells whether the seat was kept for the person. If it was not, she leaves
            // for good through removePlayer. Both ways must end with one computer player and a
            // single notice.
            if (!room.holdSeat(A, "Alice")) {
                room.removePlayer(&leaver);
            }
            ASSERT_EQ(room.m_bots.size(), 1u);
            EXPECT_EQ(room.m_bots[0].name, "Bot for Alice");
            // Alice's picture counts as taken although she has just gone, and Bob's because he is
            // still at the table.
            EXPECT_NE(room.m_bots[0].profilePicId, 3) << "seed " << seed;
            EXPECT_NE(room.m_bots[0].profilePicId, 5) << "seed " << seed;
            EXPECT_EQ(room.takeNotices(), c.notices);
            EXPECT_TRUE(room.takeNotices().empty()) << "each notice is handed out once";
        }
    }
}

TEST_F(Takeover, AHeldSeatsEndIsAnnouncedWhetherThePersonComesBackOrNot)
{
    settings_.seatHoldSeconds = 120;
    struct Case {
        const char* name;
        bool comesBack;
        std::string notice;
    };
    const Case cases[] = {
        {"back in time", true, "Alice is back"},
        {"never back", false, "Alice did not come back: the computer keeps the seat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRoom room(0, false, settings_, metrics());
        seatTwoAndStart(room, STAGE_PEGGING);
        introduce(room);
        ASSERT_TRUE(room.holdSeat(A, "Alice"));
        // Drops the notice about Alice leaving and clears the flag, so the checks below see only
        // what the end of the hold causes.
        room.takeNotices();
        room.setClListBroadcastPending(false);
        if (c.comesBack) {
            Clock::advance(60);
            ASSERT_TRUE(room.reclaimSeat(A, 9));
            // Back under the new id, still Alice to the table's notices.
            EXPECT_EQ(listed(room, 9, "Alice", 3).profilePicId, 3);
        } else {
            // One second past the 120 s hold. Nobody acts at that moment, so the periodic check
            // has to notice it.
            Clock::advance(121);
            room.periodicCheck();
        }
        EXPECT_TRUE(room.getClListBroadcastPending());
        EXPECT_EQ(room.takeNotices(), std::vector<std::string>{c.notice});
    }
}

// The computer acting for a late person is shown on the seat until that person acts again.
TEST_F(Takeover, AtTheTurnLimitTheSeatReadsAsTheComputerUntilItsPersonActsAgain)
{
    settings_.turnTimeLimit = 25;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        Random::seed(seed);
        GameRoom room(0, false, settings_, metrics());
        room.setRoomId(7);
        seatTwoAndStart(room, STAGE_PEGGING);
        introduce(room);
        // Alice needs three cards: the computer lays one at each of two passed limits, and she
        // lays the last one herself.
        setCards(room, A, {1, 2, 3});
        setCards(room, B, {40, 41, 42});
        game(room).setCurrentTurnPlayerId(A);
        // Starts the wait at this moment, so that 26 s later the 25 s limit is passed by one
        // second.
        room.m_lastChangeTime = Clock::now();
        room.setClListBroadcastPending(false);

        // Compared with strcmp, because comparing the name with a literal directly would compare
        // addresses.
        EXPECT_EQ(std::strcmp(listed(room, A, "Alice", 3).name, "Alice"), 0);
        Clock::advance(26);
        ASSERT_TRUE(room.periodicCheck());
        ASSERT_EQ(hand(room, A).getNumCards(), 2) << "the computer laid one of Alice's cards";
        EXPECT_TRUE(room.getClListBroadcastPending());
        EXPECT_EQ(room.takeNotices(),
                  std::vector<std::string>{"Alice ran out of time: the computer played for Alice"});
        RfbClientInfo shown = listed(room, A, "Alice", 3);
        EXPECT_EQ(std::strcmp(shown.name, "Bot for Alice"), 0);
        EXPECT_NE(shown.profilePicId, 3);
        EXPECT_NE(shown.profilePicId, 5);
        EXPECT_NE(shown.profilePicId, 0);
        EXPECT_EQ(std::strcmp(listed(room, B, "Bob", 5).name, "Bob"), 0) << "only the late seat changes";

        // Late again: the seat already reads as the computer, so nothing more is announced.
        room.clientMovedCard(B, 40, B, HAND_TABLE, true, true);
        Clock::advance(26);
        ASSERT_TRUE(room.periodicCheck());
        ASSERT_EQ(hand(room, A).getNumCards(), 1);
        EXPECT_TRUE(room.takeNotices().empty());
        EXPECT_EQ(listed(room, A, "Alice", 3).profilePicId, shown.profilePicId) << "the picture stays put";

        room.clientMovedCard(B, 41, B, HAND_TABLE, true, true);
        // Cleared after Bob's move, so that only Alice's own move can set it again.
        room.setClListBroadcastPending(false);
        // Read from the hand, because which of 1, 2 and 3 is left depends on what the computer
        // chose to lay.
        const int last = hand(room, A).cards[0].id;
        room.clientMovedCard(A, last, A, HAND_TABLE, true, true);
        ASSERT_EQ(hand(room, A).getNumCards(), 0);
        EXPECT_TRUE(room.getClListBroadcastPending());
        EXPECT_EQ(room.takeNotices(), std::vector<std::string>{"Alice is back"});
        shown = listed(room, A, "Alice", 3);
        EXPECT_EQ(std::strcmp(shown.name, "Alice"), 0);
        EXPECT_EQ(shown.profilePicId, 3);
    }
}

TEST_F(Takeover, AnOkInAShowAlsoGivesTheSeatBackToItsPerson)
{
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_CUT);
    introduce(room);
    game(room).showCardsForCut();
    // Bob has his cut card already, so the check 26 s later acts for Alice alone.
    setCards(room, B, {30});
    Clock::advance(26);
    ASSERT_TRUE(room.periodicCheck());
    room.takeNotices();
    // The stage is set directly, not played through, so the OK below is the first thing Alice does
    // herself since the computer cut for her.
    game(room).setGameStage(STAGE_SHOW_HAND);
    room.setOkForClient(A, false);
    EXPECT_TRUE(room.takeNotices().empty()) << "clearing a flag is not acting";
    room.setOkForClient(A, true);
    EXPECT_EQ(room.takeNotices(), std::vector<std::string>{"Alice is back"});
}

}  // namespace
