/*
 * Checks that the copy of a game made for one viewer hides the cards that viewer may not see and
 * still shows what lies open on the table. Piles laid out by hand settle single cases. Then a
 * whole game runs on the manual clock, and each changed state goes first to Knowledge, which
 * gathers what may be known, and then through view and checkView for both seats and a spectator.
 * Knowledge builds up from state to state, so a state left out would make a card shown there look
 * like a leak later.
 */
#include "GameChecker.h"
#include "RoomFixture.h"

#include "model/CardVisibility.h"

#include <functional>
#include <optional>
#include <set>

namespace {

class CardVisibilityTest : public RoomFixture {};

// The flags count too: a hidden card that kept one is not blank here, and checkView would then
// hold it against the real card. Id 0 is no card of the deck, so it can stand for a blank.
bool isBlank(const RfbCardClass& card)
{
    return card.id == 0 && card.rank == 0 && card.color == 0 && !card.faceUpPublic && !card.faceUpOwner;
}

std::string wire(const RFBGameStateClass& state)
{
    std::string bytes(10000, '\0');
    bytes.resize(static_cast<std::size_t>(state.getInBuff(bytes.data(), 10000)));
    return bytes;
}

RFBGameStateClass view(const RFBGameStateClass& game, std::optional<int> seat)
{
    return seat ? CardVisibility::forSeat(game, *seat) : CardVisibility::forSpectator(game);
}

// The ids one pile shows, 0 for each blank.
std::vector<int> idsIn(const RFBGameStateClass& state, int handId)
{
    std::vector<int> ids;
    for (const RfbCardClass& card : state.getHandByID(handId)->cards) {
        ids.push_back(card.id);
    }
    return ids;
}

// What each viewer has legitimately come to know in the current deal, worked out from the game
// alone: a seat knows every card it has held and its saved copy, and everybody knows the cut
// cards, the start card, the cards laid and the hands and crib once shown.
class Knowledge {
public:
    // Call this for each state before checkView looks at it. Within a deal the sets only grow, so
    // a card stays known after it leaves a hand or the table; a waste card, for one, is public
    // because an earlier call saw it on the table.
    void learn(const RFBGameStateClass& game, int seatA, int seatB)
    {
        const GameStateStage stage = game.getGameStage();
        // The same ids come round again with each deal, so what was known of the last one is
        // dropped. The cards held now are added back below in the same call.
        if (stage == STAGE_NEW_GAME || stage == STAGE_DEAL) {
            m_public.clear();
            m_own.clear();
        }
        for (int seat : {seatA, seatB}) {
            for (int id : idsIn(game, seat)) {
                m_own[seat].insert(id);
            }
            // The saved copy of a seat's own hand outlives the deal it was saved in.
            for (const RFBHandClass& saved : game.oldHands) {
                for (const RfbCardClass& card : saved.cards) {
                    if (saved.id == seat) {
                        m_own[seat].insert(card.id);
                    }
                }
            }
        }
        auto allOf = [&](int handId) {
            for (int id : idsIn(game, handId)) {
                m_public.insert(id);
            }
        };
        const int cribber = game.getCribberId_();
        const int other = cribber == seatA ? seatB : seatA;
        switch (stage) {
        case STAGE_CUT:
        case STAGE_CUT_DONE:
            allOf(seatA);
            allOf(seatB);
            break;
        case STAGE_START_CARD:
        case STAGE_PEGGING:
        case STAGE_COUNT_OVER:
        case STAGE_PEGGING_DONE:
        // A card that ends the game is seen first here, with the count it was laid on.
        case STAGE_GAME_OVER_PENDING:
            m_public.insert(game.getHandByID(HAND_DECK)->getTopCard().id);
            allOf(HAND_TABLE);
            break;
        case STAGE_SHOW_HAND:
            allOf(other);
            break;
        case STAGE_SHOW_CRIBBER_HAND:
        case STAGE_SHOW_CRIB:
            allOf(other);
            // At the crib's show the crib's cards are in the dealer's hand, so reading that hand
            // makes them public as well.
            allOf(cribber);
            break;
        default:
            break;
        }
    }
    // The answer is the most a viewer may see, not what a view has to show. An empty seat has no
    // set of its own, so for a spectator the public cards alone count.
    bool knows(std::optional<int> seat, int cardId) const
    {
        if (m_public.count(cardId) != 0) {
            return true;
        }
        auto own = seat ? m_own.find(*seat) : m_own.end();
        return own != m_own.end() && own->second.count(cardId) != 0;
    }
    bool isPublic(int cardId) const { return m_public.count(cardId) != 0; }

private:
    std::set<int> m_public;
    std::map<int, std::set<int>> m_own;
};

// Checks one view against the game it was made from; returns how many cards it blanked.
int checkView(const RFBGameStateClass& game, const RFBGameStateClass& seen, std::optional<int> seat,
              const Knowledge& known)
{
    const std::string where = (seat ? "seat " + std::to_string(*seat) : std::string("spectator")) + ", stage " +
                              std::to_string(game.getGameStage());
    int blanks = 0;
    auto samePiles = [&](const std::vector<RFBHandClass>& real, const std::vector<RFBHandClass>& shown,
                         const char* list) {
        EXPECT_EQ(real.size(), shown.size()) << where << ", " << list;
        for (std::size_t h = 0; h < std::min(real.size(), shown.size()); ++h) {
            // With the real cards put into a copy of the shown pile, one comparison covers
            // whatever else the pile's equality looks at.
            RFBHandClass header = shown[h];
            header.cards = real[h].cards;
            EXPECT_EQ(header, real[h]) << where << ", " << list << " " << real[h].id << ": only cards may differ";
            for (std::size_t c = 0; c < real[h].cards.size(); ++c) {
                const RfbCardClass& card = shown[h].cards[c];
                // A blank is accepted for any card here; hiding too much is caught by the checks
                // on the own hand, the table, the waste and the start card below.
                if (isBlank(card)) {
                    ++blanks;
                    continue;
                }
                // A card is shown whole or not at all: one that kept its id but changed a flag
                // fails here.
                EXPECT_EQ(card, real[h].cards[c]) << where << ", " << list << " " << real[h].id;
                EXPECT_TRUE(known.knows(seat, card.id))
                    << where << ": card " << card.id << " of " << list << " " << real[h].id << " is not its to see";
            }
        }
    };
    samePiles(game.hands, seen.hands, "hand");
    samePiles(game.oldHands, seen.oldHands, "saved hand");
    EXPECT_EQ(seen.scoreHands, game.scoreHands) << where;
    // Score lines go to every viewer unfiltered, so their cards must be public already; that one
    // seat knows a card is not enough.
    for (const RFBHandClass& line : game.scoreHands) {
        for (const RfbCardClass& card : line.cards) {
            EXPECT_TRUE(known.isPublic(card.id)) << where << ": score line card " << card.id << " was never shown";
        }
    }
    EXPECT_EQ(seen.getGameStage(), game.getGameStage());
    EXPECT_EQ(seen.getCurrentTurnPlayerId(), game.getCurrentTurnPlayerId());
    EXPECT_EQ(seen.getCribberId_(), game.getCribberId_());

    // Nothing is hidden from its owner or from everybody that the table shows openly.
    if (seat) {
        EXPECT_EQ(idsIn(seen, *seat), idsIn(game, *seat)) << where;
    }
    const GameStateStage stage = game.getGameStage();
    if (stage == STAGE_PEGGING || stage == STAGE_COUNT_OVER) {
        EXPECT_EQ(idsIn(seen, HAND_TABLE), idsIn(game, HAND_TABLE)) << where;
        EXPECT_EQ(idsIn(seen, HAND_WASTE), idsIn(game, HAND_WASTE)) << where;
    }
    // This leans on the order of the stages in their enum: a stage put between these two is taken
    // to have its start card open.
    if (stage >= STAGE_START_CARD && stage <= STAGE_SHOW_CRIB) {
        EXPECT_EQ(seen.getHandByID(HAND_DECK)->getTopCard(), game.getHandByID(HAND_DECK)->getTopCard())
            << where << ": the start card";
    }

    const std::string bytes = wire(seen);
    EXPECT_EQ(bytes.size(), wire(game).size()) << where;
    RFBGameStateClass parsed;
    EXPECT_EQ(parsed.parseFromBuff(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
    EXPECT_EQ(parsed.hands, seen.hands) << where << ": a blank survives the wire";
    return blanks;
}

// Where the flags alone do not say who may see a card.
struct SightCase {
    const char* name;
    GameStateStage stage;
    std::function<void(GameRoom&)> layOut;
    struct Sight {
        std::optional<int> viewer;
        int handId;
        std::vector<int> ids;
    };
    std::vector<Sight> sights;
};

TEST_F(CardVisibilityTest, PilesAreSeenByWhoeverTheTableShowsThemTo)
{
    constexpr int A = RoomFixture::A;
    constexpr int B = RoomFixture::B;
    const std::optional<int> nobody;
    const SightCase cases[] = {
        {"a card laid face down by its player still lies open on the table", STAGE_PEGGING,
         [](GameRoom& room) {
             setCards(room, HAND_TABLE, {7});
             setCards(room, HAND_WASTE, {8, 9});
             setCards(room, A, {1, 2});
         },
         {{B, HAND_TABLE, {7}}, {nobody, HAND_TABLE, {7}}, {nobody, HAND_WASTE, {8, 9}}, {B, A, {0, 0}},
          {A, A, {1, 2}}}},
        {"the deck spread for the cut shows nobody anything, the cut cards everybody", STAGE_CUT,
         [](GameRoom& room) {
             // The spread comes first, and setCards then cuts the table down to two cards. Once 21
             // is drawn, 20 alone is left and must show as 0.
             game(room).showCardsForCut();
             setCards(room, HAND_TABLE, {20, 21});
             game(room).MoveCard(21, HAND_TABLE, A, true, true);
         },
         {{A, HAND_TABLE, {0}}, {nobody, HAND_TABLE, {0}}, {B, A, {21}}, {nobody, A, {21}}}},
        {"the crib is nobody's before its show, not even the dealer's", STAGE_DISCARD,
         [](GameRoom& room) {
             // A is the dealer and still sees three blanks. The counts fit a discard under way: 3
             // in the crib, 4 with A and 5 with B make the 12 cards of two hands of six.
             game(room).setCribberId_(A);
             setCards(room, HAND_CRIB, {3, 4, 5});
             setCards(room, A, {10, 11, 12, 13});
             setCards(room, B, {14, 15, 16, 17, 18});
         },
         {{A, HAND_CRIB, {0, 0, 0}}, {A, B, {0, 0, 0, 0, 0}}, {nobody, A, {0, 0, 0, 0}}, {B, B, {14, 15, 16, 17, 18}}}},
        {"at the crib's show the dealer's own cards, turned down again, are the dealer's alone", STAGE_SHOW_CRIB,
         [](GameRoom& room) {
             CribbageGameState& g = game(room);
             g.setCribberId_(A);
             setCards(room, HAND_CRIB, {3, 4, 5, 6});
             setCards(room, A, {10, 11, 12, 13});
             g.MoveCard(g.getHandByID(HAND_DECK)->getTopCard().id, HAND_DECK, true, true);
             // This puts 3 to 6 behind 10 to 13 in A's hand, and the other viewers see only those
             // last four. Knowledge would let 10 to 13 pass once they had been shown, so this case
             // is the stricter test.
             g.showCrib();
         },
         {{A, A, {10, 11, 12, 13, 3, 4, 5, 6}}, {B, A, {0, 0, 0, 0, 3, 4, 5, 6}}, {nobody, A, {0, 0, 0, 0, 3, 4, 5, 6}}}},
        {"a seat id that names a pile sees nothing of it", STAGE_DISCARD,
         [](GameRoom& room) {
             // A pile's id given as a seat would match the pile in a plain test for the owner, and
             // the crib or the deck would come out open.
             setCards(room, HAND_CRIB, {3, 4});
             setCards(room, HAND_DECK, {30, 31});
         },
         {{HAND_CRIB, HAND_CRIB, {0, 0}}, {HAND_DECK, HAND_DECK, {0, 0}}}},
    };
    for (const SightCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameRoom room(0, false, settings_, metrics());
        seatTwoAndStart(room, c.stage);
        c.layOut(room);
        for (const SightCase::Sight& sight : c.sights) {
            const RFBGameStateClass seen = view(game(room), sight.viewer);
            EXPECT_EQ(idsIn(seen, sight.handId), sight.ids)
                << "hand " << sight.handId << " seen by " << (sight.viewer ? std::to_string(*sight.viewer) : "nobody");
        }
    }
}

TEST_F(CardVisibilityTest, ScoreLinesAreShownToEverybodyWhateverTheirCardsSay)
{
    GameRoom room(0, false, settings_, metrics());
    seatTwoAndStart(room, STAGE_SHOW_CRIB);
    CribbageGameState& g = game(room);
    g.setCribberId_(A);
    // Ids run 13 to a suit, so these are the four fives: 5, 5+13, 5+26 and 5+39. They pair with
    // each other whatever the start card is, so the show has something to score.
    setCards(room, HAND_CRIB, {5, 18, 31, 44});
    setCards(room, A, {1, 2, 3, 4});
    g.showCrib();
    // Two empty lists would be equal and prove nothing, so the test stops here if no line was
    // scored.
    ASSERT_FALSE(g.scoreHands.empty());
    const RFBGameStateClass seen = CardVisibility::forSpectator(g);
    EXPECT_EQ(seen.scoreHands, g.scoreHands);
    const RfbCardClass blank = CardVisibility::hiddenCard();
    EXPECT_TRUE(isBlank(blank));
    char bytes[4] = {1, 1, 1, 1};
    ASSERT_EQ(blank.getInBuff(bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0'));
}

// Two people who never move, so the turn limits play every card for them, while they confirm each
// show at once; every state the room reaches is looked at from both seats and from outside.
TEST_F(CardVisibilityTest, AWholeGameShowsNobodyACardThatIsNotTheirsToSee)
{
    GameRoom room(0, false, settings_, metrics());
    room.setRoomId(3);
    seatTwoAndStart(room);
    GameChecker checker(false);
    Knowledge known;
    int blanks = 0;
    int states = 0;
    int othersHandHidden = 0;

    auto observe = [&](bool changed) {
        if (!changed) {
            return;
        }
        CribbageGameState& g = game(room);
        // Learning comes first, as a card first shown in this state has to count as known when the
        // views are checked.
        known.learn(g, A, B);
        for (std::optional<int> seat : {std::optional<int>(A), std::optional<int>(B), std::optional<int>()}) {
            const RFBGameStateClass seen = view(g, seat);
            blanks += checkView(g, seen, seat, known);
            // The discard is held to a stricter rule than checkView's: each card of the other hand
            // and the deck must be blank, even one that would count as known.
            if (seat && g.getGameStage() == STAGE_DISCARD) {
                const int other = *seat == A ? B : A;
                for (int id : idsIn(seen, other)) {
                    EXPECT_EQ(id, 0) << "the other hand in the discard";
                }
                for (int id : idsIn(seen, HAND_DECK)) {
                    EXPECT_EQ(id, 0) << "the deck in the discard";
                }
                ++othersHandHidden;
            }
        }
        ++states;
        checker.observe(room, changed);
    };

    // Steps of one second let the turn limits run out. The cap of 100000 seconds ends a game that
    // got stuck, and the count of finished games below then fails.
    while (checker.gamesFinished() < 1 && Clock::now() - kStart < 100000) {
        Clock::advance(1);
        observe(room.periodicCheck());
        const GameStateStage stage = game(room).getGameStage();
        // Both seats confirm before afterPlayerOk is called, and the state it leads to is observed
        // on its own, so that no state between two checks is missed.
        if (stage == STAGE_SHOW_HAND || stage == STAGE_SHOW_CRIBBER_HAND || stage == STAGE_SHOW_CRIB) {
            room.setOkForClient(A, true);
            room.setOkForClient(B, true);
            observe(room.afterPlayerOk());
        }
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    std::string violations;
    for (const std::string& v : checker.violations()) {
        violations += v + "\n";
    }
    EXPECT_TRUE(checker.violations().empty()) << violations;
    EXPECT_EQ(checker.gamesFinished(), 1);
    // These lower bounds keep the test from passing on a game that tried too little: a discard
    // must have been looked at, and the three views of a state together must have blanked more
    // than one card on average.
    EXPECT_GT(checker.showsSeen(), 3);
    EXPECT_GT(othersHandHidden, 0);
    EXPECT_GT(blanks, states);
}

}
