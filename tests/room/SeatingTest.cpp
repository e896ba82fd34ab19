/*
 * Checks who gets the two seats of a room and what happens to a seat when its person leaves.
 * People and computer players fill the seats directly, or a timed check fills them: a waiting
 * player takes a seat, or a computer player joins a person who is alone. Either way the check
 * starts a new game. removePlayer hands a seat in a running game to a computer player, which takes
 * over the cards, score lines, turn and deal under its own id. The waits are tested on both sides
 * of their limit, so each Clock::advance has to come before the check that should notice it.
 */
#include "RoomFixture.h"

#include "net/RfbClientInfo.h"

#include <set>

namespace {

class Seating : public RoomFixture {};

TEST_F(Seating, TwoSeatsHoldPeopleAndComputerPlayersAndOnlyClientsCount)
{
    GameRoom room(0, false, settings_, metrics());
    EXPECT_TRUE(room.addPlayer(A));
    EXPECT_FALSE(room.isFull());
    // An empty name is replaced by "Computer", as checked below.
    EXPECT_TRUE(room.addBot(66001, ""));
    EXPECT_TRUE(room.isFull());
    EXPECT_FALSE(room.addPlayer(B));
    EXPECT_FALSE(room.addBot(66002, "Zed"));
    EXPECT_EQ(room.m_players, std::vector<int>{A});
    ASSERT_EQ(room.m_bots.size(), 1u);
    EXPECT_EQ(room.m_bots[0].name, "Computer");

    room.addSpectator(8);
    room.addWaitingPlayer(9);
    // A, the spectator and the waiting player make 3. The computer player fills a seat but is not
    // a client.
    EXPECT_EQ(room.getNumClients(), 3);
    room.removeSpectator(8);
    room.removeWaitingPlayer(9);
    // Removing the same id again must change nothing: 3 less the spectator and the waiting player
    // leaves 1, not 0.
    room.removeWaitingPlayer(9);
    EXPECT_EQ(room.getNumClients(), 1);
}

TEST_F(Seating, ComputerPlayersOfANewRoomNeverShareAnId)
{
    // The ids come from a range of 70. Two independent draws would clash in about one room out of
    // 70, so 300 rooms would very likely reveal a missing check for duplicates.
    for (int i = 0; i < 300; ++i) {
        GameRoom room(2, true, settings_, metrics());
        ASSERT_EQ(room.m_bots.size(), 2u);
        EXPECT_NE(room.m_bots[0].id, room.m_bots[1].id);
        for (const Bot& bot : room.m_bots) {
            EXPECT_GE(bot.id, 66000);
            EXPECT_LE(bot.id, 66069);
            EXPECT_EQ(bot.name, "Computer");
        }
    }
}

TEST_F(Seating, StartGameSeatsPeopleThenComputerPlayersOnAFreshGame)
{
    GameRoom room(0, false, settings_, metrics());
    EXPECT_EQ(room.getCurrentGameState()->getGameStage(), STAGE_IDLE);
    room.addPlayer(A);
    room.addBot(66010, "Bo");
    // Moves the clock away from the time the room was built, so the last check can tell that
    // startGame sets the change time itself.
    Clock::advance(5);
    room.startGame();
    const RFBGameStateClass& g = *room.getCurrentGameState();
    EXPECT_EQ(g.getGameStage(), STAGE_NEW_GAME);
    // Six hands: four that belong to no player, then the two seats at indexes 4 and 5, with the
    // person before the computer player.
    ASSERT_EQ(g.hands.size(), 6u);
    EXPECT_EQ(g.hands[4].id, A);
    EXPECT_TRUE(g.hands[4].isPlayer);
    EXPECT_FALSE(g.hands[4].isBot);
    EXPECT_EQ(g.hands[5].id, 66010);
    EXPECT_TRUE(g.hands[5].isBot);
    EXPECT_EQ(g.getHandByID(HAND_DECK)->getNumCards(), 52);
    EXPECT_EQ(room.m_lastChangeTime, kStart + 5);
}

// A room opened for a game against the computer seats it at its first check; a room that looks for
// a person seats it at the first check past the wait.
TEST_F(Seating, ComputerOpponentArrivesAtOnceOrAtTheFirstCheckPastTheWaitAndTheGameStartsAtOnce)
{
    for (const bool singlePlayer : {true, false}) {
        const int wait = singlePlayer ? 0 : 30;
        // The clock runs on from the first pass to the second, so the start is read anew for each
        // room.
        const time_t start = Clock::now();
        GameRoom room(0, singlePlayer, settings_, metrics());
        room.addPlayer(A);
        // With a wait of 30, the checks at seconds 1 to 30 must seat nobody and the one at 31
        // does. For a single player game the loop doesn't run and the first check, at second 1,
        // seats the computer.
        for (int second = 1; second <= wait; ++second) {
            Clock::advance(1);
            serverRoomCheck(room);
            ASSERT_TRUE(room.m_bots.empty()) << "after " << second << " s";
            ASSERT_EQ(room.getCurrentGameState()->getGameStage(), STAGE_IDLE);
        }
        Clock::advance(1);
        serverRoomCheck(room);
        ASSERT_EQ(room.m_bots.size(), 1u) << singlePlayer;
        EXPECT_EQ(room.m_bots[0].name, "Computer");
        EXPECT_EQ(room.getCurrentGameState()->getGameStage(), STAGE_NEW_GAME);
        EXPECT_EQ(room.m_lastChangeTime, start + wait + 1);
        EXPECT_FALSE(room.shouldAddBot());
    }
}

TEST_F(Seating, NoComputerPlayerWhileSomebodyWaitsOrTheSeatsAreTaken)
{
    struct Case {
        const char* name;
        std::vector<int> players;
        int bots;
        std::vector<int> waiting;
    };
    const Case cases[] = {
        {"a waiting player", {A}, 0, {9}},
        {"two people", {A, B}, 0, {}},
        {"a computer player already", {A}, 1, {}},
        {"nobody", {}, 0, {}},
    };
    for (const Case& c : cases) {
        GameRoom room(c.bots, false, settings_, metrics());
        for (int id : c.players) {
            room.addPlayer(id);
        }
        for (int id : c.waiting) {
            room.addWaitingPlayer(id);
        }
        // Far beyond the 30 second wait, so a refusal can only come from who is seated or waiting.
        Clock::advance(1000);
        EXPECT_FALSE(room.shouldAddBot()) << c.name;
    }
}

TEST_F(Seating, AWaitingPlayerTakesTheComputerSeatAfterElevenSeconds)
{
    GameRoom room(0, false, settings_, metrics());
    room.addPlayer(A);
    room.addBot(66003, "");
    room.addWaitingPlayer(9);
    Clock::advance(10);
    // Ten seconds is still too early. The check one second later makes the exchange.
    EXPECT_FALSE(room.periodicCheck());
    EXPECT_EQ(room.m_waitingPlayers.size(), 1u);
    Clock::advance(1);
    EXPECT_TRUE(room.periodicCheck());
    EXPECT_TRUE(room.m_bots.empty());
    // The waiting player comes after A in the list, in the seat the computer player gave up.
    EXPECT_EQ(room.m_players, (std::vector<int>{A, 9}));
    EXPECT_TRUE(room.m_waitingPlayers.empty());
    EXPECT_TRUE(room.getClListBroadcastPending());
    // Nobody called startGame here, so the seating itself must have started the game, with a hand
    // for the new player.
    EXPECT_EQ(room.getCurrentGameState()->getGameStage(), STAGE_NEW_GAME);
    EXPECT_NE(room.getCurrentGameState()->getHandByID(9), nullptr);
}

// With nobody else in the room the computer player keeps its seat and the waiting player takes
// the free one beside it.
TEST_F(Seating, AWaitingPlayerAloneWithTheComputerSitsBesideIt)
{
    // The room is built with one computer player, so one of its two seats is still free.
    GameRoom room(1, false, settings_, metrics());
    const int botId = room.m_bots.at(0).id;
    room.addWaitingPlayer(9);
    Clock::advance(11);
    EXPECT_TRUE(room.periodicCheck());
    ASSERT_EQ(room.m_bots.size(), 1u);
    EXPECT_EQ(room.m_bots[0].id, botId);
    EXPECT_EQ(room.m_players, std::vector<int>{9});
    EXPECT_TRUE(room.m_waitingPlayers.empty());
    const RFBGameStateClass& g = *room.getCurrentGameState();
    EXPECT_EQ(g.getGameStage(), STAGE_NEW_GAME);
    ASSERT_NE(g.getHandByID(9), nullptr);
    ASSERT_NE(g.getHandByID(botId), nullptr);
    EXPECT_TRUE(g.getHandByID(botId)->isBot);
}

TEST_F(Seating, AWaitingPlayerWithNoSeatToTakeKeepsWaiting)
{
    // Both seats are taken by computer players and no person is seated. Neither of them gives way,
    // unlike the one that sits opposite a person.
    GameRoom room(2, false, settings_, metrics());
    room.addWaitingPlayer(9);
    Clock::advance(11);
    room.periodicCheck();
    EXPECT_EQ(room.m_waitingPlayers, std::vector<int>{9});
    EXPECT_TRUE(room.m_players.empty());
    // Somebody who is still waiting keeps counting as a client.
    EXPECT_EQ(room.getNumClients(), 1);
}

TEST_F(Seating, InPeggingTheLeaversSeatPassesToAComputerPlayerNamedForTheLeaver)
{
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_PEGGING);
    CribbageGameState& g = game(room);
    setCards(room, A, {1, 2, 3});
    setCards(room, B, {14, 15});
    g.setCribberId_(A);
    g.setCurrentTurnPlayerId(A);
    // The last thrower is stored apart from the turn and is needed to score the last card, so it
    // has to move to the new id as well.
    g.lastThrowerId = A;
    g.savePlayerHands();
    RfbClientInfo leaver(A, "Alice", "fbid", 3);

    room.removePlayer(&leaver);

    EXPECT_EQ(room.m_players, std::vector<int>{B});
    ASSERT_EQ(room.m_bots.size(), 1u);
    const int botId = room.m_bots[0].id;
    EXPECT_EQ(room.m_bots[0].name, "Bot for Alice");
    EXPECT_EQ(g.getHandByID(A), nullptr);
    ASSERT_NE(g.getHandByID(botId), nullptr);
    EXPECT_TRUE(g.getHandByID(botId)->isBot);
    // The cards pass over unchanged, so the computer player continues with the leaver's hand and
    // no new cards are dealt.
    EXPECT_EQ(cardsOf(*g.getHandByID(botId)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g.getCurrentTurnPlayerId(), botId);
    EXPECT_EQ(g.getCribberId_(), botId);
    EXPECT_EQ(g.lastThrowerId, botId);
    EXPECT_EQ(g.oldHands[0].id, botId);
    EXPECT_EQ(g.getGameStage(), STAGE_PEGGING);

    // The computer player goes on with the leaver's turn.
    room.m_lastChangeTime = Clock::now();
    // Two seconds is the time a computer player takes for a move, counted from the change time set
    // just above.
    Clock::advance(2);
    EXPECT_TRUE(room.periodicCheck());
    EXPECT_EQ(g.getHandByID(botId)->getNumCards(), 2);
    EXPECT_EQ(g.getHandByID(HAND_TABLE)->getNumCards(), 1);
    EXPECT_EQ(g.getCurrentTurnPlayerId(), B);
}

TEST_F(Seating, TheLastCardLaidByTheLeaverScoresForTheComputerPlayerInItsSeat)
{
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_PEGGING);
    CribbageGameState& g = game(room);
    // King, ten, ace and ten make 31, so neither the five nor the king still in hand can be laid.
    setCards(room, HAND_TABLE, {13, 23, 27, 49});
    setCards(room, A, {5});
    setCards(room, B, {39});
    g.setCurrentTurnPlayerId(B);
    // A laid the last card and leaves before it is scored. The 2 points for 31 must go to the seat
    // under its new id: 10 + 2 = 12.
    g.lastThrowerId = A;
    hand(room, A).score = 10;
    RfbClientInfo leaver(A, "Al", "fbid", 0);
    room.removePlayer(&leaver);
    const int botId = room.m_bots.at(0).id;

    Clock::advance(1);
    EXPECT_TRUE(room.periodicCheck());
    EXPECT_EQ(g.getGameStage(), STAGE_COUNT_OVER);
    ASSERT_EQ(g.scoreHands.size(), 1u);
    EXPECT_EQ(g.scoreHands[0].id, botId);
    EXPECT_EQ(hand(room, botId).score, 12);
}

// Computer players are never asked for an OK, so a show held up by the leaver's missing OK goes
// on at the stage's next check instead of waiting out the 200 seconds.
TEST_F(Seating, AShowWaitingForTheLeaversOkGoesOnOnceAComputerPlayerHoldsTheSeat)
{
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_SHOW_HAND);
    CribbageGameState& g = game(room);
    g.setCribberId_(A);
    room.setOkForAll(false);
    room.setOkForClient(B, true);
    Clock::advance(2);
    // The stage has had time to move on, but A's OK is still missing.
    EXPECT_FALSE(room.periodicCheck());
    RfbClientInfo leaver(A, "Al", "fbid", 0);
    room.removePlayer(&leaver);
    ASSERT_EQ(room.m_bots.size(), 1u);
    // The clock has not moved since the failed check, so only the change of seat lets the show go
    // on.
    EXPECT_TRUE(room.periodicCheck());
    EXPECT_EQ(g.getGameStage(), STAGE_SHOW_CRIBBER_HAND);
    EXPECT_EQ(g.getCribberId_(), room.m_bots[0].id);
}

TEST_F(Seating, InAShowTheLeaversScoreLinesFollowTheSeatToTheComputerPlayer)
{
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_PEGGING_DONE);
    CribbageGameState& g = game(room);
    // B deals, so A's hand is the first to be shown and the score lines belong to A.
    g.setCribberId_(B);
    setCards(room, A, {5, 18, 31, 44});
    setCards(room, B, {2, 3});
    g.savePlayerHands();
    // Empties the hand after saving it, so the four fives found at the end must have come from the
    // saved hand.
    setCards(room, A, {});
    Clock::advance(1);
    ASSERT_TRUE(room.periodicCheck());
    ASSERT_EQ(g.getGameStage(), STAGE_SHOW_HAND);
    ASSERT_FALSE(g.scoreHands.empty());
    // A copy, because the lines in the game get the new id and are compared with these afterwards.
    const std::vector<RFBHandClass> shown = g.scoreHands;
    // Adds a line that belongs to B. It shows that only the leaver's lines are renamed and not the
    // whole list.
    g.addScoreHand(RFBHandClass(shown.front()));
    g.scoreHands.back().setHandId(B);

    RfbClientInfo leaver(A, "Alice", "fbid", 0);
    room.removePlayer(&leaver);

    const int botId = room.m_bots.at(0).id;
    ASSERT_EQ(g.scoreHands.size(), shown.size() + 1);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(g.scoreHands[i].id, botId);
        // Only the owner of a line changes. Its text and cards stay as they were, and so does the
        // order of the lines.
        EXPECT_EQ(g.scoreHands[i].textId, shown[i].textId);
        EXPECT_EQ(cardsOf(g.scoreHands[i]), cardsOf(shown[i]));
    }
    EXPECT_EQ(g.scoreHands.back().id, B);
    EXPECT_EQ(cardsOf(hand(room, botId)), (std::vector<int>{5, 18, 31, 44}));
}

TEST_F(Seating, AfterGameOverTheLeaverIsNotReplacedAndAFreshGameFollows)
{
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_GAME_OVER);
    RfbClientInfo leaver(B, "Bob", "fbid", 0);
    room.removePlayer(&leaver);
    EXPECT_EQ(room.m_players, std::vector<int>{A});
    // A finished game has nothing left to play on, so the seat stays empty.
    EXPECT_TRUE(room.m_bots.empty());

    // A sat down long ago, so the next check seats a computer player and starts at once.
    Clock::advance(31);
    serverRoomCheck(room);
    ASSERT_EQ(room.m_bots.size(), 1u);
    EXPECT_EQ(room.m_bots[0].name, "Computer");
    EXPECT_EQ(room.getCurrentGameState()->getGameStage(), STAGE_NEW_GAME);
}

TEST_F(Seating, SomebodyWithoutASeatLeavesNothingBehind)
{
    GameRoom room(0, false, settings_, metrics());
    room.addPlayer(A);
    RfbClientInfo stranger(9, "Nobody", "fbid", 0);
    room.removePlayer(&stranger);
    // A null client is accepted and changes nothing.
    room.removePlayer(nullptr);
    EXPECT_EQ(room.m_players, std::vector<int>{A});
    EXPECT_TRUE(room.m_bots.empty());

    RfbClientInfo last(A, "Al", "fbid", 0);
    room.removePlayer(&last);
    // When the last person leaves, no computer player is put in the place, so the room ends up
    // empty.
    EXPECT_TRUE(room.m_players.empty());
    EXPECT_TRUE(room.m_bots.empty());
    EXPECT_EQ(room.getNumClients(), 0);
}

TEST_F(Seating, ComputerPlayersPlayAtTheConfiguredLevel)
{
    SharedSetting<BotLevel> botLevel;
    // The settings keep a pointer to this local variable, so rooms built below use the level it
    // holds at the time.
    settings_.botLevel = &botLevel;
    for (BotLevel level : {BotLevel::NORMAL, BotLevel::EXPERT}) {
        // Set before the rooms of this pass are built. The second pass shows that a changed level
        // reaches new rooms without new settings.
        botLevel = level;
        GameRoom made(2, true, settings_, metrics());
        for (const Bot& bot : made.m_bots)
            EXPECT_EQ(bot.level, level);

        // A leaver's seat handed to the computer is played at the same level.
        GameRoom room(0, false, settings_, metrics());
        seatTwoAndStart(room, STAGE_PEGGING);
        RfbClientInfo leaver(A, "Alice", "fbid", 3);
        room.removePlayer(&leaver);
        ASSERT_EQ(room.m_bots.size(), 1u);
        EXPECT_EQ(room.m_bots[0].level, level);
    }
    // The local setting ends with this test, so the pointer to it is cleared before that.
    settings_.botLevel = nullptr;
}

}
