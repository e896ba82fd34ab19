/*
 * Sends moves straight to a room and checks that one a player may not make leaves no trace, while
 * a play, a cut and a discard that are theirs are applied and carry the turn or the stage on. The
 * tests where nothing may change start from one pegging position, laid out by layOutPegging under
 * whatever stage they need. No trace means that the encoded game and m_lastChangeTime are both the
 * same after the call as before it.
 */
#include "RoomFixture.h"

namespace {

class Moves : public RoomFixture {
protected:
    // Pegging at a count of 30 (Q, Q, J) with A to move holding the ace and the deuce of
    // diamonds and B holding the ace and deuce of hearts.
    void layOutPegging(GameRoom& room, GameStateStage stage)
    {
        seatTwoAndStart(room, stage);
        // The queens and the jack count 10 each, so A's ace makes 31 and may be played, while A's
        // deuce makes 32 and may not. The seating above has to come first, as setCards needs the
        // players' hands to exist.
        setCards(room, HAND_TABLE, {12, 25, 11});
        setCards(room, A, {1, 2});
        setCards(room, B, {14, 15});
        game(room).setCurrentTurnPlayerId(A);
        game(room).setCribberId_(B);
    }
};

TEST_F(Moves, EveryMoveThatIsNotTheMoversToMakeIsDropped)
{
    struct Case {
        const char* name;
        GameStateStage stage;
        int mover;
        int card;
        int from;
        int to;
    };
    // The rows rely on the cards layOutPegging gives: 11 does lie on the table for the cuts, and
    // A's two cards are what makes the discard one from a hand of four or fewer.
    const Case cases[] = {
        {"the other player's card to the table", STAGE_PEGGING, A, 14, B, HAND_TABLE},
        {"the other player's card named as the mover's own", STAGE_PEGGING, A, 14, A, HAND_TABLE},
        {"a play out of turn", STAGE_PEGGING, B, 14, B, HAND_TABLE},
        {"a play past 31", STAGE_PEGGING, A, 2, A, HAND_TABLE},
        {"a play to the crib", STAGE_PEGGING, A, 1, A, HAND_CRIB},
        {"a play to the other player", STAGE_PEGGING, A, 1, A, B},
        {"a card taken back from the table", STAGE_PEGGING, A, 11, HAND_TABLE, A},
        {"a mover with no seat", STAGE_PEGGING, 9, 1, A, HAND_TABLE},
        {"a card nobody holds", STAGE_PEGGING, A, 30, A, HAND_TABLE},
        {"a card id off the deck", STAGE_PEGGING, A, 0, A, HAND_TABLE},
        {"a discard during pegging", STAGE_PEGGING, A, 1, A, HAND_CRIB},
        {"a play while the cards are dealt", STAGE_DEAL, A, 1, A, HAND_TABLE},
        {"a play during a show", STAGE_SHOW_HAND, A, 1, A, HAND_TABLE},
        {"a play after game over", STAGE_GAME_OVER, A, 1, A, HAND_TABLE},
        {"a discard from a hand of four or fewer", STAGE_DISCARD, A, 1, A, HAND_CRIB},
        {"a cut into a hand that holds a card", STAGE_CUT, A, 11, HAND_TABLE, A},
        {"a cut into the other player's hand", STAGE_CUT, A, 11, HAND_TABLE, B},
        {"a cut from the deck", STAGE_CUT, A, 1, HAND_DECK, A},
    };
    for (const Case& c : cases) {
        GameRoom room(0, false, settings_, metrics());
        layOutPegging(room, c.stage);
        // B's hand is emptied for this row, so that a target hand already holding a card cannot be
        // what stops the cut.
        if (c.stage == STAGE_CUT && c.to == B) {
            setCards(room, B, {});
        }
        const time_t changed = room.m_lastChangeTime;
        // Time has to pass before the move, since a wait restarted within the same second would
        // leave m_lastChangeTime looking untouched.
        Clock::advance(5);
        const std::string before = encoded(room);
        room.clientMovedCard(c.mover, c.card, c.from, c.to, true, true);
        EXPECT_EQ(encoded(room), before) << c.name;
        EXPECT_EQ(room.m_lastChangeTime, changed) << c.name;
    }
}

// The bookkeeping after a move belongs to the cut, the discard and the pegging; in any other
// stage it neither changes the game nor restarts the stage's wait.
TEST_F(Moves, BookkeepingAfterAMoveOutsideThePlayingStagesTouchesNothing)
{
    for (GameStateStage stage : {STAGE_IDLE, STAGE_NEW_GAME, STAGE_CUT_DONE, STAGE_DEAL, STAGE_CRIB_FULL,
                                 STAGE_COUNT_OVER, STAGE_SHOW_HAND, STAGE_SHOW_CRIB, STAGE_GAME_OVER}) {
        GameRoom room(0, false, settings_, metrics());
        layOutPegging(room, stage);
        const time_t changed = room.m_lastChangeTime;
        Clock::advance(5);
        const std::string before = encoded(room);
        // No move is made before this call, so any difference comes from the bookkeeping alone.
        room.afterPlayerThrowCard();
        EXPECT_EQ(encoded(room), before) << "stage " << stage;
        EXPECT_EQ(room.m_lastChangeTime, changed) << "stage " << stage;
    }
}

TEST_F(Moves, TheThreeMovesAPlayerIsOfferedAreApplied)
{
    GameRoom room(0, false, settings_, metrics());
    layOutPegging(room, STAGE_PEGGING);
    Clock::advance(5);
    const time_t now = Clock::now();
    // The ace takes the count from 30 to exactly 31. The four cards still lie on the table after
    // the call, and the turn has passed to B.
    room.clientMovedCard(A, 1, A, HAND_TABLE, true, true);
    EXPECT_EQ(cardsOf(hand(room, HAND_TABLE)), (std::vector<int>{12, 25, 11, 1}));
    EXPECT_TRUE(hand(room, HAND_TABLE).getTopCard().faceUpPublic);
    EXPECT_EQ(game(room).getCurrentTurnPlayerId(), B);
    EXPECT_EQ(game(room).lastThrowerId, A);
    EXPECT_EQ(room.m_lastChangeTime, now);

    GameRoom cut(0, false, settings_, metrics());
    seatTwoAndStart(cut, STAGE_CUT);
    setCards(cut, HAND_TABLE, {7, 20, 33});
    cut.clientMovedCard(A, 20, HAND_TABLE, A, true, true);
    EXPECT_EQ(cardsOf(hand(cut, A)), std::vector<int>{20});
    // One cut leaves the stage as it is; the second player's cut ends it.
    EXPECT_EQ(game(cut).getGameStage(), STAGE_CUT);
    cut.clientMovedCard(B, 33, HAND_TABLE, B, true, true);
    EXPECT_EQ(game(cut).getGameStage(), STAGE_CUT_DONE);

    GameRoom discard(0, false, settings_, metrics());
    seatTwoAndStart(discard, STAGE_DISCARD);
    setCards(discard, A, {1, 2, 3, 4, 5, 6});
    setCards(discard, B, {14, 15, 16, 17, 18, 19});
    for (int card : {1, 2}) {
        discard.clientMovedCard(A, card, A, HAND_CRIB, false, true);
    }
    // A's third discard is dropped: 6 less 2 leaves four cards, and a hand of four gives up no
    // more. Card 3 therefore stays out of the crib checked below.
    discard.clientMovedCard(A, 3, A, HAND_CRIB, false, true);
    EXPECT_EQ(hand(discard, A).getNumCards(), 4);
    for (int card : {14, 15}) {
        discard.clientMovedCard(B, card, B, HAND_CRIB, false, true);
    }
    // The crib keeps the order of the discards, and its fourth card moves the stage on within the
    // same call.
    EXPECT_EQ(cardsOf(hand(discard, HAND_CRIB)), (std::vector<int>{1, 2, 14, 15}));
    EXPECT_EQ(game(discard).getGameStage(), STAGE_CRIB_FULL);
}

}
