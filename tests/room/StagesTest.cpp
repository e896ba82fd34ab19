#include "RoomFixture.h"

#include "model/GameText.h"

namespace {

// The empty subclass only gives these tests a suite name of their own; the seating and card
// helpers come from the fixture.
class Stages : public RoomFixture {};

TEST_F(Stages, EachTimedStageActsAtTheFirstCheckPastItsWait)
{
    struct Case {
        GameStateStage stage;
        int firstSecond;
        GameStateStage next;
    };
    const Case cases[] = {
        {STAGE_NEW_GAME, 3, STAGE_CUT},          {STAGE_CUT_DONE, 2, STAGE_DEAL},
        {STAGE_DEAL, 4, STAGE_DISCARD},          {STAGE_CRIB_FULL, 1, STAGE_START_CARD},
        {STAGE_START_CARD, 1, STAGE_PEGGING},    {STAGE_COUNT_OVER, 2, STAGE_PEGGING_DONE},
        {STAGE_PEGGING_DONE, 1, STAGE_SHOW_HAND}, {STAGE_GAME_OVER_PENDING, 2, STAGE_GAME_OVER},
    };
    for (const Case& c : cases) {
        GameRoom room(0, false, settings_, metrics());
        seatTwoAndStart(room, c.stage);
        game(room).setCribberId_(A);
        if (c.firstSecond > 1) {
            Clock::advance(c.firstSecond - 1);
            EXPECT_FALSE(room.periodicCheck()) << "stage " << c.stage;
            EXPECT_EQ(game(room).getGameStage(), c.stage);
        }
        Clock::advance(1);
        EXPECT_TRUE(room.periodicCheck()) << "stage " << c.stage;
        EXPECT_EQ(game(room).getGameStage(), c.next) << "stage " << c.stage;
        EXPECT_EQ(room.m_lastChangeTime, Clock::now());
        Clock::advance(100000);
    }
}

TEST_F(Stages, TheCutIsSpreadThreeSecondsAfterTheStart)
{
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room);
    for (int second = 1; second <= 2; ++second) {
        Clock::advance(1);
        EXPECT_FALSE(room.periodicCheck());
    }
    Clock::advance(1);
    EXPECT_TRUE(room.periodicCheck());
    EXPECT_EQ(game(room).getGameStage(), STAGE_CUT);
    EXPECT_EQ(hand(room, HAND_TABLE).getNumCards(), 52);
    EXPECT_EQ(hand(room, HAND_DECK).getNumCards(), 0);
}

TEST_F(Stages, AComputerPlayerMovesTwoSecondsAfterTheLastChange)
{
    GameRoom room(0, false, settings_, metrics());
    room.addPlayer(A);
    room.addBot(66005, "");
    room.startGame();
    Clock::advance(3);
    ASSERT_TRUE(room.periodicCheck());
    ASSERT_EQ(game(room).getGameStage(), STAGE_CUT);
    Clock::advance(1);
    EXPECT_FALSE(room.periodicCheck());
    EXPECT_EQ(hand(room, 66005).getNumCards(), 0);
    Clock::advance(1);
    EXPECT_TRUE(room.periodicCheck());
    EXPECT_EQ(hand(room, 66005).getNumCards(), 1);
    EXPECT_EQ(hand(room, HAND_TABLE).getNumCards(), 51);

    // The person cuts too and the cut is complete.
    const int card = hand(room, HAND_TABLE).getTopCard().id;
    room.clientMovedCard(A, card, HAND_TABLE, A, true, true);
    EXPECT_EQ(game(room).getGameStage(), STAGE_CUT_DONE);
}

// Pegging between A and B with A to move: A lays one card, then the room checks once a second.
struct GoCase {
    const char* name;
    std::vector<int> table;
    std::vector<int> handA;
    std::vector<int> handB;
    int cardA;
    // What the first check after the play shows.
    int goA;
    int goB;
    // When false, the pegging simply goes on, and the test returns before it looks at the
    // last-card text and points.
    bool countOver;
    int lastCardText;
    int lastCardPoints;
    // Seat to move after the first check: B once the count is over, A when only A can continue.
    int turn;
};

// GoogleTest finds this overload through the namespace of GoCase and prints the case name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const GoCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoRule : public RoomFixture, public ::testing::WithParamInterface<GoCase> {};

TEST_P(GoRule, TheLastCardGoesToTheLastToPlayAndGoMarksWhoCannot)
{
    const GoCase& c = GetParam();
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_PEGGING);
    CribbageGameState& g = game(room);
    setCards(room, HAND_TABLE, c.table);
    setCards(room, A, c.handA);
    setCards(room, B, c.handB);
    g.setCurrentTurnPlayerId(A);
    g.setCribberId_(B);

    room.clientMovedCard(A, c.cardA, A, HAND_TABLE, true, true);
    ASSERT_EQ(hand(room, HAND_TABLE).getTopCard().id, c.cardA);
    EXPECT_EQ(g.lastThrowerId, A);
    EXPECT_EQ(g.getCurrentTurnPlayerId(), B);
    const int scoreA = hand(room, A).score;
    g.clearScoreHands();

    Clock::advance(1);
    EXPECT_TRUE(room.periodicCheck());
    EXPECT_EQ(hand(room, A).textId, c.goA);
    EXPECT_EQ(hand(room, B).textId, c.goB);
    EXPECT_EQ(g.getCurrentTurnPlayerId(), c.turn);
    if (!c.countOver) {
        EXPECT_EQ(g.getGameStage(), STAGE_PEGGING);
        EXPECT_TRUE(g.scoreHands.empty());
        return;
    }
    EXPECT_EQ(g.getGameStage(), STAGE_COUNT_OVER);
    ASSERT_EQ(g.scoreHands.size(), 1u);
    EXPECT_EQ(g.scoreHands[0].id, A);
    EXPECT_EQ(g.scoreHands[0].textId, c.lastCardText);
    EXPECT_EQ(g.scoreHands[0].score, c.lastCardPoints);
    EXPECT_EQ(hand(room, A).score, scoreA + c.lastCardPoints);

    // Two seconds later the next count starts from the seat to move, or the shows begin.
    const int onTable = hand(room, HAND_TABLE).getNumCards();
    Clock::advance(1);
    EXPECT_FALSE(room.periodicCheck());
    Clock::advance(1);
    EXPECT_TRUE(room.periodicCheck());
    EXPECT_EQ(hand(room, A).textId, 0);
    EXPECT_EQ(hand(room, B).textId, 0);
    EXPECT_EQ(hand(room, HAND_TABLE).getNumCards(), 0);
    EXPECT_EQ(hand(room, HAND_WASTE).getNumCards(), onTable);
    const bool empty = hand(room, A).getNumCards() == 0 && hand(room, B).getNumCards() == 0;
    EXPECT_EQ(g.getGameStage(), empty ? STAGE_PEGGING_DONE : STAGE_PEGGING);
    EXPECT_EQ(g.getCurrentTurnPlayerId(), B);
}

// Card ids: 1-13 diamonds, 14-26 hearts, 27-39 clubs, 40-52 spades, ace to king.
INSTANTIATE_TEST_SUITE_P(
    Counts, GoRule,
    ::testing::Values(
        // K, 10, A = 21; A's ten makes 31 and nobody can lay a card on it.
        GoCase{"thirtyOne", {13, 23, 27}, {49, 5}, {39}, 49, TEXT_GO, TEXT_GO, true, TEXT_THIRTY_ONE, 2, RoomFixture::B},
        // 24 after A's four; a queen and a king fit on neither side.
        GoCase{"neitherCanPlay", {13, 23}, {4, 12}, {39}, 4, TEXT_GO, TEXT_GO, true, TEXT_LAST_CARD, 1, RoomFixture::B},
        // 24 again, but A still holds a deuce: B says GO and A goes on.
        GoCase{"onlyTheThrowerCanGoOn", {13, 23}, {4, 2}, {39}, 4, 0, TEXT_GO, false, 0, 0, RoomFixture::A},
        // A's last card, B holds nothing: the count ends and the shows follow.
        GoCase{"allHandsEmpty", {13, 23}, {4}, {}, 4, TEXT_GO, TEXT_GO, true, TEXT_LAST_CARD, 1, RoomFixture::B}),
    [](const ::testing::TestParamInfo<GoCase>& info) { return std::string(info.param.name); });

// A person who can lay a card is waited for: no GO, no turn taken away, however long it takes.
TEST_F(Stages, PeggingWaitsForAPlayerToMoveWhoCanPlay)
{
    // With no turn limit the room waits as long as it takes.
    settings_.turnTimeLimit = 0;
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_PEGGING);
    CribbageGameState& g = game(room);
    setCards(room, HAND_TABLE, {13, 23, 27});
    setCards(room, A, {13 + 26, 2});
    setCards(room, B, {40});
    g.setCurrentTurnPlayerId(A);
    const time_t changed = room.m_lastChangeTime;
    const std::string before = encoded(room);
    for (int second = 0; second < 300; ++second) {
        Clock::advance(1);
        ASSERT_FALSE(room.periodicCheck()) << "after " << second + 1 << " s";
    }
    EXPECT_EQ(encoded(room), before);
    EXPECT_EQ(room.m_lastChangeTime, changed);
}

TEST_F(Stages, TheGameEndsAtOneHundredTwentyOneInPeggingAndInTheShowsButNotAtOneHundredTwenty)
{
    struct Case {
        int before;
        bool over;
        int after;
    };
    // A seat past 121 has won already, and scores no more.
    for (const Case c : {Case{119, true, 121}, Case{118, false, 120}, Case{130, true, 130}}) {
        // A lays an eight on a seven: 2 for 15.
        GameRoom room(0, false, settings_, metrics());
        seatTwoAndStart(room, STAGE_PEGGING);
        setCards(room, HAND_TABLE, {7});
        setCards(room, A, {8, 1});
        setCards(room, B, {40});
        hand(room, A).score = c.before;
        game(room).setCurrentTurnPlayerId(A);
        room.clientMovedCard(A, 8, A, HAND_TABLE, true, true);
        EXPECT_EQ(hand(room, A).score, c.after);
        EXPECT_EQ(game(room).getGameStage(), c.over ? STAGE_GAME_OVER_PENDING : STAGE_PEGGING) << c.before;
        EXPECT_EQ(room.checkIfGameOver(), c.over);
    }
    for (const Case c : {Case{109, true, 121}, Case{108, false, 120}}) {
        // B, who does not deal, shows 3 3 4 5 with a nine turned: 12 points.
        GameRoom room(0, false, settings_, metrics());
        seatTwoAndStart(room, STAGE_PEGGING_DONE);
        CribbageGameState& g = game(room);
        g.setCribberId_(A);
        setCards(room, HAND_DECK, {40, 9});
        setCards(room, A, {});
        setCards(room, B, {3, 16, 30, 44});
        g.savePlayerHands();
        setCards(room, B, {});
        hand(room, B).score = c.before;
        Clock::advance(1);
        EXPECT_TRUE(room.periodicCheck());
        EXPECT_EQ(hand(room, B).score, c.after);
        EXPECT_EQ(g.getGameStage(), c.over ? STAGE_GAME_OVER_PENDING : STAGE_SHOW_HAND) << c.before;
    }
}

// Without a show limit, a show waits 200 s for the OKs; the end of a game 10 s.
TEST_F(Stages, ConfirmationsAreWaitedForUpToTheirLimit)
{
    settings_.showTimeLimit = 0;
    struct Case {
        GameStateStage stage;
        int limit;
        GameStateStage next;
    };
    const Case cases[] = {
        {STAGE_SHOW_HAND, 200, STAGE_SHOW_CRIBBER_HAND},
        {STAGE_SHOW_CRIBBER_HAND, 200, STAGE_SHOW_CRIB},
        {STAGE_SHOW_CRIB, 200, STAGE_DEAL},
        {STAGE_GAME_OVER, 10, STAGE_NEW_GAME},
    };
    for (const Case& c : cases) {
        GameRoom room(0, false, settings_, metrics());
        seatTwoAndStart(room, c.stage);
        game(room).setCribberId_(A);
        room.setOkForAll(false);
        room.setOkForClient(A, true);
        Clock::advance(c.limit);
        EXPECT_FALSE(room.periodicCheck()) << "stage " << c.stage;
        EXPECT_EQ(game(room).getGameStage(), c.stage);
        Clock::advance(1);
        EXPECT_TRUE(room.periodicCheck()) << "stage " << c.stage;
        EXPECT_EQ(game(room).getGameStage(), c.next) << "stage " << c.stage;
    }
}

TEST_F(Stages, AShowMovesOnOnceEveryPersonConfirmedAndRepeatedOksCountOnce)
{
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_SHOW_HAND);
    CribbageGameState& g = game(room);
    g.setCribberId_(A);
    room.setOkForAll(false);
    for (int i = 0; i < 3; ++i) {
        room.setOkForClient(A, true);
        EXPECT_FALSE(room.afterPlayerOk());
    }
    room.setOkForClient(9, true);
    EXPECT_FALSE(room.afterPlayerOk());
    EXPECT_EQ(g.getGameStage(), STAGE_SHOW_HAND);

    Clock::advance(7);
    room.setOkForClient(B, true);
    EXPECT_TRUE(room.afterPlayerOk());
    EXPECT_EQ(g.getGameStage(), STAGE_SHOW_CRIBBER_HAND);
    EXPECT_EQ(room.m_lastChangeTime, Clock::now());
    // The OKs given for the first show do not carry over to the next.
    EXPECT_FALSE(g.isAllPlayersOK());
    room.setOkForClient(A, true);
    EXPECT_FALSE(room.afterPlayerOk());
    room.setOkForClient(B, true);
    EXPECT_TRUE(room.afterPlayerOk());
    EXPECT_EQ(g.getGameStage(), STAGE_SHOW_CRIB);
    room.setOkForClient(A, true);
    room.setOkForClient(B, true);
    EXPECT_TRUE(room.afterPlayerOk());
    EXPECT_EQ(g.getGameStage(), STAGE_DEAL);
    EXPECT_EQ(g.getCribberId_(), B);
    EXPECT_EQ(hand(room, HAND_DECK).getNumCards(), 52);

    // Outside the shows an OK moves nothing.
    room.setOkForClient(A, true);
    room.setOkForClient(B, true);
    EXPECT_FALSE(room.afterPlayerOk());
    EXPECT_EQ(g.getGameStage(), STAGE_DEAL);
}


// The game is won the moment a seat reaches 121, wherever that happens: the peg stops at 121, the
// score lines hold the counts made up to that one, and nothing later is counted (the rest of the
// play, the later shows).
TEST_F(Stages, TheGameEndsTheMomentASeatReaches121AndLaterCountsAreNotMade)
{
    // A deals. The seat that scores holds 3 3 4 5 (with a nine turned: 15 for 2 first, 12 in all).
    const std::vector<int> scoring = {3, 16, 30, 44};
    const std::vector<int> dull = {20, 34, 48, 12};
    struct Case {
        const char* what;
        GameStateStage stage;
        int winner;
        std::function<void(GameRoom&)> act;
        std::function<void(GameRoom&)> expectUnmade;
    };
    const auto confirmBoth = [](GameRoom& room) {
        room.setOkForClient(A, true);
        room.setOkForClient(B, true);
        EXPECT_TRUE(room.afterPlayerOk());
    };
    const Case cases[] = {
        {"pegging: a five on two fives is 15 for 2, then a pair royal", STAGE_PEGGING, A,
         [](GameRoom& room) {
             setCards(room, HAND_TABLE, {5, 18});
             setCards(room, A, {31, 1});
             setCards(room, B, {40});
             hand(room, A).score = 119;
             game(room).setCurrentTurnPlayerId(A);
             room.clientMovedCard(A, 31, A, HAND_TABLE, true, true);
         },
         [](GameRoom& room) { EXPECT_EQ(hand(room, A).getNumCards(), 1) << "the play ends there"; }},
        {"the pone's show", STAGE_PEGGING_DONE, B,
         [](GameRoom& room) {
             hand(room, B).score = 119;
             Clock::advance(1);
             EXPECT_TRUE(room.periodicCheck());
         },
         [&](GameRoom& room) {
             EXPECT_EQ(hand(room, A).getNumCards(), 0) << "the dealer's hand is not shown";
             EXPECT_EQ(hand(room, A).score, 100);
             EXPECT_EQ(hand(room, HAND_CRIB).getNumCards(), 4) << "nor the crib";
         }},
        {"the dealer's show", STAGE_SHOW_HAND, A,
         [&](GameRoom& room) {
             hand(room, A).score = 119;
             confirmBoth(room);
         },
         [](GameRoom& room) { EXPECT_EQ(hand(room, HAND_CRIB).getNumCards(), 4) << "the crib is not shown"; }},
        {"the crib", STAGE_SHOW_CRIBBER_HAND, A,
         [&](GameRoom& room) {
             hand(room, A).score = 119;
             confirmBoth(room);
         },
         [](GameRoom&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRoom room(0, false, settings_, metrics());
        seatTwoAndStart(room, c.stage);
        CribbageGameState& g = game(room);
        g.setCribberId_(A);
        setCards(room, HAND_DECK, {41, 9});
        const bool cribScores = c.stage == STAGE_SHOW_CRIBBER_HAND;
        setCards(room, A, cribScores ? dull : (c.winner == A ? scoring : std::vector<int>{7, 21, 35, 49}));
        setCards(room, B, c.winner == B ? scoring : std::vector<int>{8, 22, 36, 50});
        setCards(room, HAND_CRIB, cribScores ? scoring : std::vector<int>{10, 24, 38, 51});
        g.savePlayerHands();
        if (c.stage == STAGE_PEGGING_DONE) {
            setCards(room, A, {});
            setCards(room, B, {});
        }
        hand(room, A).score = 100;
        hand(room, B).score = 100;
        room.setOkForAll(false);
        g.clearScoreHands();

        c.act(room);
        EXPECT_EQ(hand(room, c.winner).score, 121) << "the peg stops at 121";
        ASSERT_EQ(g.scoreHands.size(), 1u) << "only the count that reached 121 is made";
        EXPECT_EQ(g.scoreHands[0].textId, TEXT_FIFTEEN);
        EXPECT_EQ(g.scoreHands[0].score, 2);
        EXPECT_EQ(g.getGameStage(), STAGE_GAME_OVER_PENDING);
        EXPECT_EQ(hand(room, c.winner == A ? B : A).score, 100);
        c.expectUnmade(room);
        // The end is shown next, not a later count.
        Clock::advance(2);
        EXPECT_TRUE(room.periodicCheck());
        EXPECT_EQ(g.getGameStage(), STAGE_GAME_OVER);
        EXPECT_EQ(hand(room, c.winner).score, 121);
    }
}
}
