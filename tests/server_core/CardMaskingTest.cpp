#include "OnlineFixture.h"

namespace {

using CardMasking = OnlineFixture;

bool blank(const RfbCardClass& card)
{
    return card.id == 0 && card.rank == 0 && card.color == 0 && !card.faceUpPublic && !card.faceUpOwner;
}

int shownCount(const RFBHandClass& hand)
{
    return static_cast<int>(std::count_if(hand.cards.begin(), hand.cards.end(), [](const RfbCardClass& c) { return !blank(c); }));
}

// Every game state in the bytes a client was sent, in order; each message must frame whole.
std::vector<RFBGameStateClass> statesIn(const std::string& received, bool extension)
{
    std::vector<RFBGameStateClass> states;
    std::size_t at = sz_rfbProtocolVersionMsg;
    while (at < received.size()) {
        const FrameCut cut = MessageFraming::cut(FrameReceiver::Client, received.data() + at, received.size() - at, extension);
        EXPECT_EQ(cut.kind, FrameCut::Message) << "at byte " << at;
        if (cut.kind != FrameCut::Message) {
            break;
        }
        if (static_cast<unsigned char>(received[at]) == rfbGameState) {
            std::string msg = received.substr(at, static_cast<std::size_t>(cut.length));
            RFBGameStateClass state;
            EXPECT_GT(state.parseFromBuff(msg.data(), cut.length), 0);
            states.push_back(state);
        }
        at += static_cast<std::size_t>(cut.length);
    }
    return states;
}

// What a viewer of a whole game was legitimately shown, checked state by state from the rules of
// the game alone: its own cards; cut cards; the start card; played cards; a hand once shown; the
// crib at its show. `viewer` is a seat id, or 0 for a spectator.
struct ViewChecker {
    int viewer;
    // The last stage before the game's end: how far the shows had come when it ended. A show
    // that ends the game is sent as the end, so it is known only from the stage before it.
    int lastPlayStage = STAGE_IDLE;
    // What the viewer was shown, to tell the check from one that never saw anything.
    int ownCardsSeen = 0;
    int hiddenOtherCards = 0;
    int tableCardsSeen = 0;
    int statesChecked = 0;

    void check(const RFBGameStateClass& state)
    {
        const int stage = state.getGameStage();
        SCOPED_TRACE("stage " + std::to_string(stage) + ", state " + std::to_string(statesChecked));
        ++statesChecked;
        const bool gameOver = stage == STAGE_GAME_OVER_PENDING || stage == STAGE_GAME_OVER;
        if (!gameOver) {
            lastPlayStage = stage;
        }
        // The show on the table: ending in the show of the non-cribber's hand (after stage 11), of
        // the cribber's (after 14), of the crib (after 16 or 18).
        int shows = stage >= STAGE_SHOW_HAND && stage <= STAGE_SHOW_CRIB ? stage : 0;
        if (gameOver) {
            switch (lastPlayStage) {
            case STAGE_PEGGING_DONE:
                shows = STAGE_SHOW_HAND;
                break;
            case STAGE_SHOW_HAND:
                shows = STAGE_SHOW_CRIBBER_HAND;
                break;
            case STAGE_SHOW_CRIBBER_HAND:
            case STAGE_SHOW_CRIB:
                shows = STAGE_SHOW_CRIB;
                break;
            default:
                shows = 0;
            }
        }
        for (const RFBHandClass& hand : state.hands) {
            SCOPED_TRACE("hand " + std::to_string(hand.id));
            const int seen = shownCount(hand);
            if (hand.id == viewer) {
                EXPECT_EQ(seen, hand.getNumCards()) << "a seat sees all of its own hand";
                ownCardsSeen += seen;
            } else if (hand.id == HAND_DECK) {
                const bool startCardOut = stage >= STAGE_START_CARD && stage != STAGE_DEAL && stage != STAGE_DISCARD &&
                                          stage != STAGE_CRIB_FULL;
                EXPECT_LE(seen, startCardOut ? 1 : 0) << "of the deck only the start card";
                if (seen == 1) {
                    EXPECT_FALSE(blank(hand.cards.back())) << "the start card is the top card";
                }
            } else if (hand.id == HAND_CRIB) {
                EXPECT_TRUE(seen == 0 || shows == STAGE_SHOW_CRIB) << "the crib only at its show";
            } else if (hand.id == HAND_TABLE) {
                if (stage == STAGE_CUT) {
                    EXPECT_EQ(seen, 0) << "the spread deck is face down";
                } else {
                    tableCardsSeen += seen;
                }
            } else if (hand.isPlayer) {
                bool mayShow = false;
                if (stage == STAGE_CUT || stage == STAGE_CUT_DONE) {
                    mayShow = hand.getNumCards() <= 1;
                } else if (shows == STAGE_SHOW_HAND) {
                    mayShow = hand.id != state.getCribberId_();
                } else {
                    mayShow = shows >= STAGE_SHOW_CRIBBER_HAND;
                }
                if (!mayShow) {
                    EXPECT_EQ(seen, 0) << "another seat's cards before they are shown";
                    hiddenOtherCards += hand.getNumCards();
                }
            }
        }
        for (const RFBHandClass& saved : state.oldHands) {
            if (saved.id != viewer) {
                EXPECT_EQ(shownCount(saved), 0) << "another seat's saved hand";
            }
        }
    }
};

// Checks every state in the bytes; true when they hold a game's end.
ViewChecker checkAll(const std::string& received, bool extension, int viewer, bool* gameOver)
{
    ViewChecker checker{viewer};
    for (const RFBGameStateClass& state : statesIn(received, extension)) {
        checker.check(state);
        *gameOver = *gameOver || state.getGameStage() == STAGE_GAME_OVER;
    }
    EXPECT_GT(checker.hiddenOtherCards, 0);
    EXPECT_GT(checker.tableCardsSeen, 0) << "played cards lie open to everybody";
    if (viewer != 0) {
        EXPECT_GT(checker.ownCardsSeen, 0);
    }
    return checker;
}

void checkWholeGame(const std::string& received, bool extension, int viewer)
{
    bool gameOver = false;
    const ViewChecker checker = checkAll(received, extension, viewer, &gameOver);
    EXPECT_TRUE(gameOver) << "the whole game was recorded";
    EXPECT_GT(checker.statesChecked, 100);
}

bool nothingOfTheExtension(const Player& p)
{
    return std::all_of(p.types.begin(), p.types.end(), [](int t) { return t < rfbReclaimSeat; });
}

// A whole game between a client on the extension and one of the base protocol, watched by a
// spectator: in every byte each of them was sent, no card it may not see.
TEST_F(CardMasking, NoViewerIsSentACardItMayNotSeeInAWholeGame)
{
    auto w = makeWitness();
    Player ann(port_, "Ann", true);
    Player bob(port_, "Bob", false);
    Player sam(port_, "Sam", true);
    ann.join(rfbJoinModeOpponent);
    bob.join(rfbJoinModeOpponent);
    sam.join(rfbJoinModeNoSeat);
    const int roomId = roomOf(ann.id);
    {
        // Nothing in the protocol seats a spectator; the room has the list all the same.
        server_->withLobby([&](Lobby& lobby) { lobby.seatSpectator(roomId, sam.id); });
    }
    ASSERT_TRUE(playUntil({&ann, &bob, &sam}, *w, [&] { return ann.stagesSeen.count(STAGE_GAME_OVER) != 0; }, 4000));
    sam.sync();
    checkWholeGame(ann.client.received(), true, ann.id);
    checkWholeGame(bob.client.received(), false, bob.id);
    checkWholeGame(sam.client.received(), true, 0);
    EXPECT_TRUE(nothingOfTheExtension(bob));
}

// Clients of the base protocol play a whole deal as described: with send_all_cards=1 they get the
// whole game, and cut by the id of the card they see.
TEST_F(CardMasking, BaseClientsPlayAWholeDealWithAllCardsSent)
{
    ServerConfig::getInst().m_sendAllCards = true;
    server_->useSettings(ServerConfig::getInst());
    auto w = makeWitness();
    Player ann(port_, "Ann", false);
    Player bob(port_, "Bob", false);
    ann.join(rfbJoinModeOpponent);
    bob.join(rfbJoinModeOpponent);
    // Through the first deal into the second.
    ASSERT_TRUE(playDeals({&ann, &bob}, *w, 2, 400));
    bool sawBobsHand = false;
    for (const RFBGameStateClass& state : statesIn(ann.client.received(), false)) {
        sawBobsHand = sawBobsHand || (state.getGameStage() == STAGE_DISCARD && shownCount(*state.getHandByID(bob.id)) == 6);
    }
    EXPECT_TRUE(sawBobsHand) << "the described full state holds the other hand";
    EXPECT_TRUE(ann.stagesSeen.count(STAGE_SHOW_CRIB));
    EXPECT_TRUE(nothingOfTheExtension(ann));
    EXPECT_TRUE(nothingOfTheExtension(bob));
}

// With the default, a base client is sent only its seat's cards. One that cuts a blank is dealt a
// card of the spread deck by chance; one that does not cut is cut for by the turn limit; the deal
// plays through.
TEST_F(CardMasking, BaseClientsPlayAWholeDealWithTheDefaultAndTheTurnLimitCuts)
{
    auto w = makeWitness();
    Player ann(port_, "Ann", false);
    Player bob(port_, "Bob", false);
    ann.join(rfbJoinModeOpponent);
    bob.join(rfbJoinModeOpponent);
    ann.skip = {STAGE_CUT};
    ASSERT_TRUE(playUntil({&ann, &bob}, *w, [&] { return bob.stage() == STAGE_CUT && bob.own()->getNumCards() == 1; }, 10));
    EXPECT_EQ(ann.own()->getNumCards(), 0);
    const int limit = ServerConfig::getInst().m_turnTimeLimit;
    for (int s = 0; s < limit - 2; ++s) {
        tick({&ann, &bob}, *w);
    }
    EXPECT_EQ(ann.own()->getNumCards(), 0) << "not before the limit";
    ASSERT_TRUE(playUntil({&ann, &bob}, *w, [&] { return ann.stagesSeen.count(STAGE_CUT_DONE) != 0; }, 5));
    // Through the first deal into the second.
    ASSERT_TRUE(playDeals({&ann, &bob}, *w, 2, 400));
    EXPECT_TRUE(ann.stagesSeen.count(STAGE_SHOW_CRIB));
    bool gameOver = false;
    checkAll(ann.client.received(), false, ann.id, &gameOver);
    EXPECT_TRUE(nothingOfTheExtension(ann));
}

} // namespace
