/*
 * Feeds game rooms long random mixes of sensible and senseless calls and lets a GameChecker look
 * at the room after every step. The checker gets a first observation before play begins, and each
 * later one is judged against what it knows. A run ends at the first violation, at a wanted stage
 * or when its steps are used up. The tests also require finished games, since a room that got
 * stuck early would have little to violate.
 */
#include "RoomFixture.h"

#include "GameChecker.h"
#include "net/RfbClientInfo.h"

#include <random>

namespace {

class BadInput : public RoomFixture {
protected:
    static constexpr int kStranger = 9;

    // Mixes calls a player could make, in the right stage or not, with calls nobody should:
    // unknown ids, piles that do not exist, moves out of turn, OKs over and over, a stranger
    // leaving. Plausible moves are common enough that the games get through every stage.
    // Stops early, once past the first few hundred steps, when the room reaches stopAt.
    void play(GameRoom& room, std::uint32_t seed, int steps, GameChecker& checker, int stopAt = -1)
    {
        // The seed fixes the sequence of numbers drawn here, which is why failures print it.
        std::mt19937 pick(seed);
        auto below = [&](int n) { return static_cast<int>(pick() % static_cast<std::uint32_t>(n)); };
        const int movers[] = {A, B, kStranger};
        // Nine entries, as below(9) expects; a change in length has to be made there too. Likewise
        // below(2) picks A or B from movers, and below(3) lets the stranger in.
        const int handIds[] = {HAND_DECK, HAND_TABLE, HAND_CRIB, HAND_WASTE, A, B, kStranger, -1, 0};
        RfbClientInfo stranger(kStranger, "Stranger", "fbid", 0);

        for (int step = 0; step < steps; ++step) {
            CribbageGameState& g = game(room);
            // One roll chooses the kind of call: 30 in 100 play like a person, 20 move between
            // random piles, 5 use wild numbers, 17 give an OK, 1 removes the stranger and 27 let
            // time pass.
            const int roll = below(100);
            if (roll < 30) {
                playLikeAPerson(room, movers[below(2)], below(5) != 0);
            } else if (roll < 50) {
                const int from = handIds[below(9)];
                const RFBHandClass* source = g.getHandByID(from);
                // Prefers a card that really lies in the pile, so that the move fails, if at all,
                // for its player, target or stage. A missing or empty pile gets an id from 0 to 53
                // instead.
                const int card = source && source->getNumCards() > 0
                                     ? source->cards[static_cast<std::size_t>(below(source->getNumCards()))].id
                                     : below(54);
                room.clientMovedCard(movers[below(3)], card, from, handIds[below(9)], below(2), below(2));
            } else if (roll < 55) {
                // Whole 32-bit values, negative ones included, so ids far outside any range reach
                // the room.
                room.clientMovedCard(static_cast<int>(pick()), static_cast<int>(pick()), static_cast<int>(pick()),
                                     static_cast<int>(pick()), true, false);
            } else if (roll < 72) {
                room.setOkForClient(movers[below(3)], true);
                room.afterPlayerOk();
            } else if (roll < 73) {
                room.removePlayer(&stranger);
                room.removeSpectator(kStranger);
                room.removeWaitingPlayer(kStranger);
            } else {
                // Time mostly creeps by 0 to 2, with a jump of 150 once in a hundred of these
                // steps. The room check follows so that the room can act on the new time.
                Clock::advance(below(100) == 0 ? 150 : below(3));
                serverRoomCheck(room);
            }
            checker.observe(room, false);
            // The stage is compared after the step, so the caller finds the room still in it.
            // Stages met in steps 0 to 300 do not count.
            if (!checker.violations().empty() || (step > 300 && game(room).getGameStage() == stopAt)) {
                return;
            }
        }
    }

    // What a client offers its player: take a cut card, discard, or lay a card when it is one's turn.
    static void playLikeAPerson(GameRoom& room, int id, bool carefully)
    {
        CribbageGameState& g = game(room);
        const RFBHandClass* own = g.getHandByID(id);
        if (own == nullptr) {
            return;
        }
        switch (g.getGameStage()) {
        case STAGE_CUT:
            if (g.getHandByID(HAND_TABLE)->getNumCards() > 0) {
                room.clientMovedCard(id, g.getHandByID(HAND_TABLE)->getAnyCard().id, HAND_TABLE, id, true, true);
            }
            break;
        case STAGE_DISCARD:
            if (own->getNumCards() > 0) {
                room.clientMovedCard(id, own->cards.front().id, id, HAND_CRIB, false, true);
            }
            break;
        case STAGE_PEGGING:
            for (const RfbCardClass& card : own->cards) {
                // With 25 on the table a ten would make 35 and is passed over, while a six makes
                // 31 and is laid. A careless player lays the first card whatever the sum.
                if (!carefully || card.getRank10() + g.getSumOnTable() <= 31) {
                    room.clientMovedCard(id, card.id, id, HAND_TABLE, true, true);
                    // Has to come straight after the move, which may change the very hand this
                    // loop is walking through.
                    break;
                }
            }
            break;
        default:
            break;
        }
    }

    static std::string report(const GameChecker& checker)
    {
        std::string text;
        for (const std::string& v : checker.violations()) {
            text += v + "\n";
        }
        return text;
    }
};

TEST_F(BadInput, TwoPeopleNeverLoseOrDoubleACardAndScoreOnlyByScoreLines)
{
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        GameRoom room(0, false, settings_, metrics());
        seatTwoAndStart(room);
        GameChecker checker(false);
        checker.observe(room, true);
        play(room, seed, 15000, checker);
        EXPECT_TRUE(checker.violations().empty()) << "seed " << seed << "\n" << report(checker);
        // Guards against an empty success: a room that stops responding shows no violations but
        // finishes no games either.
        EXPECT_GE(checker.gamesFinished(), 2) << "seed " << seed;
    }
}

TEST_F(BadInput, APersonAgainstTheComputerNeverLosesOrDoublesACardAndScoresOnlyByScoreLines)
{
    for (std::uint32_t seed : {4u, 5u, 6u}) {
        GameRoom room(0, true, settings_, metrics());
        room.addPlayer(A);
        room.addBot(66020, "");
        room.startGame();
        GameChecker checker(false);
        checker.observe(room, true);
        play(room, seed, 15000, checker);
        EXPECT_TRUE(checker.violations().empty()) << "seed " << seed << "\n" << report(checker);
        EXPECT_GE(checker.gamesFinished(), 2) << "seed " << seed;
    }
}

TEST_F(BadInput, ALeaversSeatTakenOverMidGameKeepsEveryCardAndPoint)
{
    const GameStateStage stages[] = {STAGE_CUT, STAGE_DISCARD, STAGE_PEGGING, STAGE_COUNT_OVER, STAGE_SHOW_HAND,
                                     STAGE_SHOW_CRIBBER_HAND, STAGE_GAME_OVER};
    // Runs on across the stages, three seeds each: 20 to 22 for the cut, 23 to 25 for the discard,
    // up to 40 for the finished game.
    std::uint32_t seed = 20;
    for (GameStateStage stage : stages) {
        for (int round = 0; round < 3; ++round, ++seed) {
            GameRoom room(0, false, settings_, metrics());
            seatTwoAndStart(room);
            GameChecker checker(false);
            checker.observe(room, true);
            play(room, seed, 20000, checker, stage);
            // Fails if the stage was not reached within 20000 steps or a violation stopped play
            // elsewhere; leaving would then test the wrong moment.
            ASSERT_EQ(game(room).getGameStage(), stage) << "seed " << seed;
            RfbClientInfo leaver(A, "Al", "fbid", 0);
            room.removePlayer(&leaver);
            // A bot takes the seat only while the game is running; after its end nobody replaces
            // the leaver.
            ASSERT_EQ(room.m_bots.size(), stage == STAGE_GAME_OVER ? 0u : 1u);
            if (!room.m_bots.empty()) {
                // The checker must learn of the new id before it observes again, since A's cards
                // and points now belong to the bot.
                checker.seatPassed(A, room.m_bots[0].id);
            }
            checker.observe(room, true);
            play(room, seed, 8000, checker);
            EXPECT_TRUE(checker.violations().empty())
                << "seed " << seed << ", left in stage " << stage << "\n" << report(checker);
            EXPECT_GE(checker.gamesFinished(), 1) << "seed " << seed;
        }
    }
}

}
