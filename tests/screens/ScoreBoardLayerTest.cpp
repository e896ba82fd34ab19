/*
 * Drives a ScoreBoardLayer with game states and client lists and checks the pegs, labels, timers,
 * pictures, sounds and popups that follow. Small helpers build a state from a few seats and score
 * lines; the fixture sends it through the wire encoding, hands it to the board and steps one
 * frame. The manager's view tells the board which seat is the player's own and so belongs at the
 * bottom. Many tests push several states to one board, and later checks rely on what earlier
 * pushes left there, so the order of the pushes matters. Popups, scene manager, preferences and
 * audio are singletons, which is why tests and teardown clear them.
 */
#include "ScreenTestFixture.h"

#include "app/AppNavigator.h"
#include "app/SceneManager.h"
#include "engine/AudioEngine.h"
#include "display/UserPreferences.h"
#include "engine/Label.h"
#include "engine/testing/TestDriver.h"
#include "model/CribbageGameState.h"
#include "model/GameText.h"
#include "model/HandIds.h"
#include "net/RFBClientListClass.h"
#include "screens/GameManager.h"
#include "screens/ProfilePicSprite.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/GenericTextPopup.h"
#include "ui/GenericTwoButtonPopup.h"
#include "ui/PopupManager.h"
#include "ui/VoCircleTimer.h"
#include "util/Random.h"

#include "client/TableManager.h"

#include "net/RfbProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using engine::Vec2;

// The player's own seat (the game manager's id before the server answers) and the other seat.
constexpr int kMe = GameManager::kPlaceholderClientId;
// Must differ from kMe and from the stranger ids used below, such as 99 and 4321, or a score line
// meant for neither seat would land on this one.
constexpr int kOther = 7;

// The defaults keep the common case short: {kMe, 30} is a person with 30 points and no mark on the
// hand. The tests put 13 in textId for a seat that has said go.
struct Seat {
    int id;
    int score;
    int textId = 0;
    bool isBot = false;
};

// Each hand is created before it is looked up, and the score and text id are then written through
// the pointer into the state. The hand on the table is not made here; tests fetch it with
// HAND_TABLE and add cards to it.
CribbageGameState makeState(GameStateStage stage, std::initializer_list<Seat> seats, int turn = -1, int cribber = -1)
{
    CribbageGameState state;
    state.setGameStage(stage);
    for (const Seat& seat : seats) {
        state.createNewHandWithId(seat.id, true, seat.isBot);
        RFBHandClass* hand = state.getHandByID(seat.id);
        hand->score = seat.score;
        hand->textId = seat.textId;
    }
    state.setCurrentTurnPlayerId(turn);
    state.setCribberId_(cribber);
    return state;
}

// The id is not checked against the seats, so a test can add a line for a stranger. Lines add up
// in the state: two calls for one id give two items, which the board joins and sums.
void addScoreLine(CribbageGameState& state, int id, int textId, int points)
{
    RFBHandClass line;
    line.setHandId(id);
    line.textId = textId;
    line.score = points;
    state.addScoreHand(line);
}

RFBClientListClass makeList(std::initializer_list<RfbClientInfo> clients)
{
    RFBClientListClass list;
    for (const RfbClientInfo& c : clients) {
        list.addClient(c);
    }
    return list;
}

class ScoreBoardTest : public ScreenTestFixture {
protected:
    void SetUp() override { start(engine::Size(1280.0f, 720.0f)); }

    // Shared by the landscape and portrait fixtures, which differ just in the window size they
    // pass. The view has to be set before the first state arrives, since without one the board
    // seats the lower id at the bottom, as for someone watching.
    void start(const engine::Size& win)
    {
        openScreens(win);
        board = driver->add(ScoreBoardLayer::create(&navigator));
        ASSERT_NE(board, nullptr);
        manager = clienttest::tableManager(nullptr, nullptr, board, nullptr);
        board->setView(&manager->getView());
        // The pegs and the crib marker slide into place first.
        driver->stepFor(2.0f);
    }

    // The manager was given the raw board pointer, so it is released before the screens are
    // closed. Destroying the scene manager keeps a scene or layer pointer of this test from
    // reaching the next one.
    void TearDown() override
    {
        PopupManager::getInstance()->removeAll();
        manager.reset();
        SceneManager::destroyInst();
        closeScreens();
    }

    // Hands the state over as the reading thread does and lets one frame take it up.
    // A state as the game manager hands it over: read off the wire, so whatever the encoding
    // cannot carry is as the server's bytes make it.
    void push(const CribbageGameState& state)
    {
        std::vector<char> bytes(rfbMaxMessageSize);
        const int length = state.getInBuff(bytes.data(), rfbMaxMessageSize);
        RFBGameStateClass received;
        // A failed assertion leaves this helper but not the test that called it, so the test would
        // go on with a board that never got the state.
        ASSERT_GT(received.parseFromBuff(bytes.data(), length), 0);
        board->gameStateFromServer(received);
        // The one frame stepped here counts in the timing tests: it takes the state up and starts
        // the animations, and steps after the push measure their progress.
        driver->step(1);
    }
    // A list skips the wire encoding that the states go through and reaches the board as it was
    // built.
    void push(RFBClientListClass list)
    {
        board->ClientListFromServer(list);
        driver->step(1);
    }

    // A peg that has moved stands above its hole by 0.4 of its height and to the left by a tenth
    // of the bottom peg's width, and both tracks use that same width. Before its first move a peg
    // lacks the shift to the left, so this does not give the starting place.
    Vec2 pegTarget(int score, bool bottom) const
    {
        VoSprite* peg = bottom ? board->getBottomPeg() : board->getTopPeg();
        const float scale = board->getBoardScale();
        return board->getPositionForScore(score, bottom) +
               Vec2(-0.1f * board->getBottomPeg()->getContentSize().width * scale,
                    0.4f * peg->getContentSize().height * scale);
    }

    GenericTextPopup* lastPopup() const
    {
        auto popups = driver->findAll<GenericTextPopup>();
        return popups.empty() ? nullptr : popups.back();
    }

    AppNavigator navigator;
    ScoreBoardLayer* board = nullptr;
    clienttest::ManagerPtr manager;
};

void expectNear(const Vec2& a, const Vec2& b, float tolerance = 0.01f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

// The expected places are worked out again here from the board's own position and size, so a
// change to the track formula has to be made in both places.
TEST_F(ScoreBoardTest, HolesLieWhereTheTrackFormulaPutsThem)
{
    EXPECT_FLOAT_EQ(board->getBoardScale(), 1.0f);
    const Vec2 b = board->getBoard()->getPosition();
    const float bw = board->getBoard()->getContentSize().width;
    const float bh = board->getBoard()->getContentSize().height;
    ASSERT_GT(bw, 0.0f);
    const float x0 = b.x - 0.4f * bw;
    const float y0 = b.y + 0.3f * bh;
    // A straight row has 35 holes. Going by the x values checked below, the track runs 1 to 35
    // along the top, 36 to 45 round the right end, 46 to 80 back along the bottom, 81 to 85 up the
    // left end and 86 to 120 along the middle.
    const float step = 0.77f * bw / 35.0f;
    const float h = 0.32f * bh;
    // The two tracks run side by side, and the bottom player's lies this far below the other in
    // the rows checked here.
    const float d = h / 4.0f;

    expectNear(board->getPositionForScore(1, false), Vec2(x0, y0));
    // The board slants, so a hole rises by 0.025 of its distance along the row. Hole 35 is 34
    // steps from hole 1 and so lies 0.85 of a step higher.
    expectNear(board->getPositionForScore(35, false), Vec2(x0 + 34 * step, y0 + 0.025f * 34 * step));
    // Score 0 has a place but no hole: one step to the left of hole 1, carried down along the same
    // slant.
    expectNear(board->getPositionForScore(0, false), Vec2(x0 - step, y0 - 0.025f * step));
    expectNear(board->getPositionForScore(1, true), Vec2(x0, y0 - d));
    // The middle row, before the slant.
    const float y100 = y0 - 2 * h + 2 * (h / 1.7f) - d;
    // Hole 86 begins the middle row, so hole 100 is 14 steps along it. Before the slant its height
    // works out at about 1.07 h below y0: 2h less 2h/1.7 is 0.82h, and the offset between the
    // tracks adds 0.25h.
    expectNear(board->getPositionForScore(100, true), Vec2(x0 + 14 * step, y100 + 0.025f * 14 * step));

    // Down the right end, back along the bottom row, up the left end into the middle row.
    EXPECT_NEAR(board->getPositionForScore(46, false).x, board->getPositionForScore(35, false).x, 0.01f);
    EXPECT_LT(board->getPositionForScore(46, false).y, board->getPositionForScore(40, false).y);
    EXPECT_NEAR(board->getPositionForScore(86, false).x, board->getPositionForScore(80, false).x, 0.01f);
    EXPECT_GT(board->getPositionForScore(86, false).y, board->getPositionForScore(80, false).y);
    for (bool bottom : {false, true}) {
        const Vec2 p80 = board->getPositionForScore(80, bottom);
        const Vec2 p86 = board->getPositionForScore(86, bottom);
        // Of the five holes in the left turn, 81 has to lie nearer to 80 and 85 nearer to 86.
        // Together with the rising heights below, this rules out a turn that is laid in reverse.
        EXPECT_LT(board->getPositionForScore(81, bottom).distance(p80), board->getPositionForScore(81, bottom).distance(p86));
        EXPECT_LT(board->getPositionForScore(85, bottom).distance(p86), board->getPositionForScore(85, bottom).distance(p80));
        for (int s = 81; s < 86; ++s) {
            EXPECT_LT(board->getPositionForScore(s, bottom).y, board->getPositionForScore(s + 1, bottom).y) << s;
        }
        // No two holes of a track share a place.
        for (int s = 1; s < 120; ++s) {
            EXPECT_GT(board->getPositionForScore(s, bottom).distance(board->getPositionForScore(s + 1, bottom)), 1.0f) << s;
        }
    }

    // 240 holes above everything but the pegs, each at its score's place.
    int holes = 0;
    for (bool bottom : {false, true}) {
        for (int s = 1; s <= 120; ++s) {
            VoSprite* hole = board->getHole(s, bottom);
            ASSERT_NE(hole, nullptr);
            EXPECT_EQ(hole->getLocalZOrder(), 1);
            EXPECT_EQ(hole->getPosition(), board->getPositionForScore(s, bottom));
            ++holes;
        }
    }
    EXPECT_EQ(holes, 240);
    // Scores 0 and 121 have positions, because a peg can stand there, but no hole sprite. Callers
    // of getHole must expect null for them.
    EXPECT_EQ(board->getHole(0, true), nullptr);
    EXPECT_EQ(board->getHole(121, false), nullptr);
}

TEST_F(ScoreBoardTest, LayoutBeforeTheFirstStateShowsThePlaceholders)
{
    const float W = 1280.0f;
    const float H = 720.0f;
    EXPECT_EQ(board->getCount()->getString(), "0") << "nothing is on the table yet";
    EXPECT_EQ(board->getCount()->getPosition(), Vec2(0.2f * W, H / 3.0f));
    EXPECT_EQ(board->getBottomTimer()->getPosition(), Vec2(0.86f * W, 0.2f * H));
    EXPECT_EQ(board->getTopTimer()->getOpacity(), 200);
    // The points and the go marks wait with opacity 0 and are not taken off the board, so a flash
    // just has to raise the opacity.
    EXPECT_EQ(board->getBottomPoints()->getOpacity(), 0);
    EXPECT_EQ(board->getTopGo()->getString(), "Go!");
    EXPECT_EQ(board->getTopGo()->getOpacity(), 0);
    EXPECT_EQ(board->getBottomShownLine()->getOpacity(), 150);
    // The two sides mirror each other: at the bottom the shown line lies above the kept one, at
    // the top below it.
    EXPECT_GT(board->getBottomShownLine()->getPosition().y, board->getBottomKeptLine()->getPosition().y);
    EXPECT_LT(board->getTopShownLine()->getPosition().y, board->getTopKeptLine()->getPosition().y);
    EXPECT_EQ(board->getCribMarker()->getPosition(), Vec2(0.1f * W, 0.75f * H));
    // This is the starting place without the small shift to the left that pegTarget adds, so
    // pegTarget cannot be used here.
    expectNear(board->getBottomPeg()->getPosition(),
               board->getPositionForScore(0, true) + Vec2(0, 0.4f * board->getBottomPeg()->getContentSize().height));
    EXPECT_FLOAT_EQ(board->getBottomPicture()->getScale(), 0.85f);
    EXPECT_EQ(board->getBottomPicture()->getPosition(),
              Vec2(W - 0.85f * board->getBottomPicture()->getContentSize().width,
                   0.85f * board->getBottomPicture()->getContentSize().height / 2));
    // The pegs are drawn above the holes, the bottom peg above the top one.
    EXPECT_EQ(board->getBottomPeg()->getLocalZOrder(), 1);
    const auto& children = board->getChildren();
    // Both pegs share one z-order with the holes, so the order among the children decides which is
    // drawn on top.
    EXPECT_LT(std::find(children.begin(), children.end(), board->getTopPeg()),
              std::find(children.begin(), children.end(), board->getBottomPeg()));
}

TEST_F(ScoreBoardTest, AStateInTheIdleStageWaitsUntilTheGameStarts)
{
    push(makeState(STAGE_IDLE, {{kMe, 30}, {kOther, 40}}));
    EXPECT_EQ(board->getBottomHandId(), -1);
    EXPECT_EQ(board->getBottomPicture()->getScoreLabel()->getString(), "Waiting..");

    push(makeList({RfbClientInfo(kMe, "Alice", "", 3)}));
    // No seat has been given out while the stage is idle, so the name in the list has nowhere to
    // go and the placeholder stays.
    EXPECT_EQ(board->getBottomPicture()->getNameLabel()->getString(), "Waiting..");

    push(makeState(STAGE_DISCARD, {{kMe, 30}, {kOther, 40}}));
    EXPECT_EQ(board->getBottomHandId(), kMe);
    EXPECT_EQ(board->getTopHandId(), kOther);
    EXPECT_EQ(board->getBottomPicture()->getScoreLabel()->getString(), "30");
    EXPECT_EQ(board->getTopPicture()->getScoreLabel()->getString(), "40");
}

TEST_F(ScoreBoardTest, ThePlayersOwnSeatShowsTheirNameAndPictureWhileWaiting)
{
    UserPreferences::getInstance()->setUsername("Ann");
    UserPreferences::getInstance()->setProfilePicId(3);
    // The preferences are set before this second board is created, and no state or list is sent to
    // it, so whatever it shows comes from them.
    ScoreBoardLayer* waiting = driver->add(ScoreBoardLayer::create());
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->getBottomPicture()->getNameLabel()->getString(), "Ann");
    EXPECT_EQ(waiting->getBottomPicture()->getScoreLabel()->getString(), "0");
    EXPECT_EQ(waiting->getBottomPicture()->getProfilePicId(), 3);
    EXPECT_EQ(waiting->getTopPicture()->getNameLabel()->getString(), "Waiting..") << "nobody has come yet";
    // The preferences live in a singleton, so the name and picture are reset here to keep them
    // from reaching the boards of other tests.
    UserPreferences::getInstance()->setUsername("");
    UserPreferences::getInstance()->setProfilePicId(-1);
}

TEST_F(ScoreBoardTest, APegHopsUpAndOverToItsNewHoleInHalfASecond)
{
    push(makeState(STAGE_PEGGING, {{kMe, 10}, {kOther, 0}}));
    VoSprite* peg = board->getBottomPeg();
    const Vec2 start = board->getPositionForScore(0, true) + Vec2(0, 0.4f * peg->getContentSize().height);
    const Vec2 target = pegTarget(10, true);
    EXPECT_EQ(peg->getNumberOfRunningActions(), 1u);
    // The frame inside push starts the hop but does not move the peg yet, so the whole hop still
    // lies ahead.
    EXPECT_EQ(peg->getPosition(), start);

    // The hop takes ten frames, so five reach its middle. There a cubic gives each control point a
    // weight of 3/8, and two points raised by 180 lift the peg by 0.75 * 180 = 135 above the mean
    // of start and target.
    driver->step(5);
    // Halfway along a cubic with both control points a quarter of the window higher.
    EXPECT_NEAR(peg->getPosition().y, (start.y + target.y) / 2 + 0.75f * 720.0f / 4, 0.5f);
    driver->step(4);
    // Nine frames are not enough and the tenth lands exactly on the target, which pins the length
    // of the hop from both sides.
    EXPECT_NE(peg->getPosition(), target);
    driver->step(1);
    EXPECT_EQ(peg->getPosition(), target);
    EXPECT_EQ(peg->getNumberOfRunningActions(), 0u);
    // The top peg moved only by the small shift to the left of score 0.
    expectNear(board->getTopPeg()->getPosition(), pegTarget(0, false));

    // The same score again: no hop.
    push(makeState(STAGE_PEGGING, {{kMe, 10}, {kOther, 0}}));
    EXPECT_EQ(peg->getNumberOfRunningActions(), 0u);

    // A new score mid-hop starts over from where the peg is.
    push(makeState(STAGE_PEGGING, {{kMe, 50}, {kOther, 0}}));
    driver->step(3);
    const Vec2 midway = peg->getPosition();
    push(makeState(STAGE_PEGGING, {{kMe, 60}, {kOther, 0}}));
    EXPECT_EQ(peg->getNumberOfRunningActions(), 1u);
    // The frame that takes up the new score must not throw the peg back to a hole or on to the old
    // target; it goes on from about where it was.
    EXPECT_LT(peg->getPosition().distance(midway), 60.0f);
    // The replacing hop again lasts the full ten frames, although the peg was already on its way.
    driver->step(9);
    EXPECT_NE(peg->getPosition(), pegTarget(60, true));
    driver->step(1);
    EXPECT_EQ(peg->getPosition(), pegTarget(60, true));
}

TEST_F(ScoreBoardTest, ScoresPastTheTrackPutThePegInTheGameHole)
{
    // The wire carries scores as unsigned 16 bits, so the largest arrives as it is.
    push(makeState(STAGE_GAME_OVER, {{kMe, 300}, {kOther, 65535}}));
    // Twelve frames are more than the ten a hop needs, so both pegs have come to rest.
    driver->step(12);
    EXPECT_EQ(board->getBottomPeg()->getPosition(), pegTarget(121, true));
    EXPECT_EQ(board->getTopPeg()->getPosition(), pegTarget(121, false));
    // Just the peg's place is capped at 121; the label tells the score as it was received.
    EXPECT_EQ(board->getTopPicture()->getScoreLabel()->getString(), "65535");
    EXPECT_EQ(board->getBottomPicture()->getScoreLabel()->getString(), "300");
    // One step past hole 120, on the middle row.
    const Vec2 p120 = board->getPositionForScore(120, true);
    const Vec2 p121 = board->getPositionForScore(121, true);
    EXPECT_GT(p121.x, p120.x);
    // The place for 121 is one ordinary step further along the row, so every larger score ends
    // there and not beyond the board.
    EXPECT_NEAR(p121.distance(p120), board->getPositionForScore(119, true).distance(p120), 0.01f);
}

TEST_F(ScoreBoardTest, ScoresGoMarksAndCountFollowTheState)
{
    CribbageGameState state = makeState(STAGE_PEGGING, {{kMe, 12, 13}, {kOther, 30}}, kOther);
    RFBHandClass* table = state.getHandByID(HAND_TABLE);
    table->addCard(RfbCardClass(13));  // a king: 10
    table->addCard(RfbCardClass(18));  // a five of hearts
    push(state);
    EXPECT_EQ(board->getBottomPicture()->getScoreLabel()->getString(), "12");
    EXPECT_EQ(board->getTopPicture()->getScoreLabel()->getString(), "30");
    EXPECT_EQ(board->getCount()->getString(), "15");
    // The mark begins to flash on the frame after the one that took the state up, so one more step
    // is needed before it can be seen.
    driver->step(1);
    EXPECT_EQ(board->getBottomGo()->getOpacity(), 255);
    EXPECT_EQ(board->getTopGo()->getOpacity(), 0);
    // Flashed twice, then faded out.
    driver->stepFor(2.3f);
    EXPECT_EQ(board->getBottomGo()->getOpacity(), 0);
    EXPECT_EQ(board->getBottomGo()->getNumberOfRunningActions(), 0u);

    // A count that ends on a go shows who could not lay a card, not who took the point.
    CribbageGameState over = makeState(STAGE_COUNT_OVER, {{kMe, 13, 13}, {kOther, 30, 13}}, kMe);
    // A card still in hand is what makes this a go and not the last card. Both hands carry the
    // mark 13, and kMe takes the point, so the go has to flash at the other seat.
    over.getHandByID(kOther)->addCard(RfbCardClass(40));
    addScoreLine(over, kMe, 7, 1);
    push(over);
    driver->step(1);
    EXPECT_EQ(board->getTopGo()->getOpacity(), 255);
    EXPECT_EQ(board->getBottomGo()->getOpacity(), 0);
    driver->stepFor(2.3f);
    // At 31, or on the last card of all, nobody said go.
    for (int textId : {2, 7}) {
        CribbageGameState end = makeState(STAGE_COUNT_OVER, {{kMe, 13, 13}, {kOther, 30, 13}}, kMe);
        // The two rounds rule out the go for different reasons: with text id 2 a card is left but
        // the count reached 31, and with text id 7 no hand holds a card.
        if (textId == 2) {
            end.getHandByID(kOther)->addCard(RfbCardClass(40));
        }
        addScoreLine(end, kMe, textId, textId == 2 ? 2 : 1);
        push(end);
        driver->step(1);
        EXPECT_EQ(board->getTopGo()->getOpacity(), 0) << textId;
        EXPECT_EQ(board->getBottomGo()->getOpacity(), 0) << textId;
    }

    // GO of the other seat; outside pegging nobody's GO flashes.
    push(makeState(STAGE_PEGGING, {{kMe, 12}, {kOther, 30, 13}}, kMe));
    driver->step(1);
    EXPECT_EQ(board->getTopGo()->getOpacity(), 255);
    EXPECT_EQ(board->getBottomGo()->getOpacity(), 0);
    driver->stepFor(2.3f);
    // Both hands still carry the mark 13 here, but the stage is no longer pegging, so neither may
    // flash.
    push(makeState(STAGE_DISCARD, {{kMe, 12, 13}, {kOther, 30, 13}}));
    driver->step(1);
    EXPECT_EQ(board->getBottomGo()->getOpacity(), 0);
    EXPECT_EQ(board->getTopGo()->getOpacity(), 0);
    EXPECT_EQ(board->getCount()->getString(), "0");

    // The cut keeps the count as it was.
    CribbageGameState cut = makeState(STAGE_CUT, {{kMe, 12}, {kOther, 30}});
    // A card on the table would change the count during pegging; at the cut it must not.
    cut.getHandByID(HAND_TABLE)->addCard(RfbCardClass(1));
    push(cut);
    EXPECT_EQ(board->getCount()->getString(), "0");
}

// A timer runs when two things hold: the stage is pegging and the turn belongs to that seat. The
// last state below still names kMe as the one to move, yet both timers stop and hide because the
// stage has changed.
TEST_F(ScoreBoardTest, TheTimerOfThePlayerToMoveRunsDuringPegging)
{
    push(makeState(STAGE_PEGGING, {{kMe, 0}, {kOther, 0}}, kMe));
    EXPECT_TRUE(board->getBottomTimer()->isRunning());
    EXPECT_FALSE(board->getTopTimer()->isRunning());

    driver->stepFor(6.0f);
    const int slicesAfterSixSeconds = board->getBottomTimer()->getSliceCount();
    EXPECT_GT(slicesAfterSixSeconds, 1);
    // Every new state restarts the timer from zero.
    push(makeState(STAGE_PEGGING, {{kMe, 2}, {kOther, 0}}, kMe));
    // The same player is to move before and after this push, so fewer slices can only come from a
    // restart and not from a change of turn.
    EXPECT_LT(board->getBottomTimer()->getSliceCount(), slicesAfterSixSeconds);

    push(makeState(STAGE_PEGGING, {{kMe, 2}, {kOther, 0}}, kOther));
    EXPECT_FALSE(board->getBottomTimer()->isRunning());
    EXPECT_TRUE(board->getTopTimer()->isRunning());

    EXPECT_FALSE(board->getBottomTimer()->isVisible()) << "no empty ring beside the seat not waited on";
    EXPECT_TRUE(board->getTopTimer()->isVisible());

    push(makeState(STAGE_SHOW_HAND, {{kMe, 2}, {kOther, 0}}, kMe));
    EXPECT_FALSE(board->getBottomTimer()->isRunning());
    EXPECT_FALSE(board->getTopTimer()->isRunning());
    EXPECT_FALSE(board->getBottomTimer()->isVisible());
    EXPECT_FALSE(board->getTopTimer()->isVisible());
}

TEST_F(ScoreBoardTest, TheScoreLinesAreThoseOfThePhaseOnScreen)
{
    // A pegging line shows at once beside its points, which flash.
    CribbageGameState scored = makeState(STAGE_PEGGING, {{kMe, 2}, {kOther, 0}}, kOther);
    addScoreLine(scored, kMe, 1, 2);
    push(scored);
    EXPECT_EQ(board->getBottomShownLine()->getString(), "2 for 15");
    EXPECT_EQ(board->getBottomShownLine()->getOpacity(), 150);
    EXPECT_EQ(board->getBottomPoints()->getString(), "+2");
    driver->step(1);
    EXPECT_EQ(board->getBottomPoints()->getOpacity(), 255);
    driver->step(5);
    EXPECT_EQ(board->getBottomPoints()->getColor(), engine::Color3B::RED);
    driver->stepFor(2.0f);
    EXPECT_EQ(board->getBottomPoints()->getOpacity(), 0);

    // One row is one state pushed to the board, together with the lines both seats must read
    // afterwards.
    struct Step {
        const char* what;
        GameStateStage stage;
        int scorer;  // 0: no line
        int textId;
        int points;
        bool cardsLeft;  // the pegging goes on
        const char* bottom;
        const char* top;
    };
    // The rows depend on one another and cannot be reordered: a line stays until its seat scores
    // again or a new phase clears it. The first row sends no line and expects "2 for 15" from the
    // state above. Text id 7 reads "1 for Go" in the third row, where a card is left, and "1 for
    // Last Card" in the fourth, where none is.
    const Step steps[] = {
        {"a state without lines keeps the pegging's line", STAGE_PEGGING, 0, 0, 0, true, "2 for 15", ""},
        {"the other seat pegs beside it", STAGE_PEGGING, kOther, 5, 2, true, "2 for 15", "2 for Pair"},
        {"a count ending below 31 with cards to come is a go", STAGE_COUNT_OVER, kOther, 7, 1, true, "2 for 15",
         "1 for Go"},
        {"the last card of all is the last card", STAGE_COUNT_OVER, kMe, 7, 1, false, "1 for Last Card", "1 for Go"},
        {"the show of a hand clears the pegging", STAGE_SHOW_HAND, kOther, 10, 3, false, "", "3 for Run"},
        {"the same show again changes nothing", STAGE_SHOW_HAND, kOther, 10, 3, false, "", "3 for Run"},
        {"the dealer's hand has only its own", STAGE_SHOW_CRIBBER_HAND, kMe, 1, 2, false, "2 for 15", ""},
        {"and the crib", STAGE_SHOW_CRIB, kMe, 11, 1, false, "1 for Nob", ""},
        {"the next deal starts clean", STAGE_DEAL, 0, 0, 0, false, "", ""},
        {"a line of neither seat is the top's", STAGE_PEGGING, 99, 12, 2, true, "", "2 for his heels"},
        {"the cut clears", STAGE_CUT, 0, 0, 0, false, "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        CribbageGameState state = makeState(step.stage, {{kMe, 2}, {kOther, 9}});
        // One card in one hand is enough to tell the board that pegging goes on, so it does not
        // matter that the other hand stays empty.
        if (step.cardsLeft) {
            state.getHandByID(kMe)->addCard(RfbCardClass(30));
        }
        if (step.scorer != 0) {
            addScoreLine(state, step.scorer, step.textId, step.points);
        }
        push(state);
        EXPECT_EQ(board->getBottomShownLine()->getString(), step.bottom);
        EXPECT_EQ(board->getTopShownLine()->getString(), step.top);
    }

    // Several lines of one show: joined and summed.
    CribbageGameState show = makeState(STAGE_SHOW_HAND, {{kMe, 2}, {kOther, 15}});
    addScoreLine(show, kOther, 1, 4);
    addScoreLine(show, kOther, 5, 2);
    push(show);
    EXPECT_EQ(board->getTopShownLine()->getString(), "4 for 15, 2 for Pair");
    // The flashed points are the sum of the lines: 4 for fifteens and 2 for the pair make +6.
    EXPECT_EQ(board->getTopPoints()->getString(), "+6");

    // A play that scores several items in the pegging is told whole, the go after a pair royal too.
    CribbageGameState thirtyOne = makeState(STAGE_PEGGING, {{kMe, 7}, {kOther, 15}}, kOther);
    thirtyOne.getHandByID(kMe)->addCard(RfbCardClass(30));
    addScoreLine(thirtyOne, kMe, TEXT_THIRTY_ONE, 2);
    addScoreLine(thirtyOne, kMe, TEXT_RUN, 3);
    push(thirtyOne);
    EXPECT_EQ(board->getBottomShownLine()->getString(), "2 for 31, 3 for Run");
    EXPECT_EQ(board->getBottomPoints()->getString(), "+5");
    // Kept apart from the state above because kOther now scores 6 and 1, told as +7. kMe's
    // remaining card turns the last-card text into "1 for Go".
    CribbageGameState royal = makeState(STAGE_COUNT_OVER, {{kMe, 7}, {kOther, 22}});
    royal.getHandByID(kMe)->addCard(RfbCardClass(30));
    addScoreLine(royal, kOther, TEXT_ROYAL_PAIR, 6);
    addScoreLine(royal, kOther, TEXT_LAST_CARD, 1);
    push(royal);
    EXPECT_EQ(board->getTopShownLine()->getString(), "6 for Royal Pair, 1 for Go");
    EXPECT_EQ(board->getTopPoints()->getString(), "+7");
    EXPECT_EQ(board->getBottomShownLine()->getString(), "2 for 31, 3 for Run") << "kept until the next play";
}

// Each card laid in the count is heard, points scored and the game's end too.
TEST_F(ScoreBoardTest, CardsLaidPointsAndTheGamesEndAreHeard)
{
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The recorder is shared by whatever has played sound so far, so the counts below start from
    // an empty record.
    audio->clearRecordedCalls();
    const auto heard = [audio](const char* effect) {
        const std::vector<std::string> calls = audio->getRecordedCalls();
        return std::count(calls.begin(), calls.end(), std::string("playEffect ") + effect);
    };
    CribbageGameState play = makeState(STAGE_PEGGING, {{kMe, 10}, {kOther, 10}}, kMe);
    play.getHandByID(HAND_TABLE)->addCard(RfbCardClass(5));
    push(play);
    // The same state object grows from one card on the table to two, and is then pushed twice
    // unchanged. The repeated push must add no sound, which leaves two cards heard and one score.
    play.getHandByID(HAND_TABLE)->addCard(RfbCardClass(23));
    addScoreLine(play, kOther, TEXT_FIFTEEN, 2);
    push(play);
    push(play);
    EXPECT_EQ(heard("sounds/card_laid.wav"), 2);
    EXPECT_EQ(heard("sounds/points.wav"), 1);
    push(makeState(STAGE_GAME_OVER, {{kMe, 100}, {kOther, 121}}));
    EXPECT_EQ(heard("sounds/loss.wav"), 1);
    EXPECT_EQ(heard("sounds/win.wav"), 0);
}

// The game-over screen over the table as the game ended: who won, the final score, the margin, a
// skunk, the games won at this table; "Play again" stays, "Menu" leaves.
TEST_F(ScoreBoardTest, TheGameOverScreenTellsTheWinnerTheScoreTheMarginASkunkAndTheGamesWon)
{
    board->setActions(manager.get());
    // The list arrives before any state has seated the two ids. The board has to keep it, since
    // the texts below name the winner "Ann".
    push(makeList({RfbClientInfo(kMe, "Bo", "", 1), RfbClientInfo(kOther, "Ann", "", 2)}));
    // The cases build on each other because the tally runs on: 1-0, 2-0, 2-1, 2-2. The scores also
    // sit at the edge of a skunk: a loser with 90 is skunked and one with 91 is not, while 60
    // makes it double. The first case expects no tally, as just one game has been played.
    const struct {
        int mine;
        int theirs;
        const char* title;
        const char* text;
    } cases[] = {
        {121, 100, "You Win", "You won 121 to 100, by 21 points."},
        {121, 90, "You Win", "You won 121 to 90, by 31 points.\nA skunk!\nGames at this table: you 2, Ann 0"},
        {60, 121, "You Lost",
         "Ann won 121 to 60, by 61 points.\nA double skunk against you.\nGames at this table: you 2, Ann 1"},
        {91, 121, "You Lost", "Ann won 121 to 91, by 30 points.\nGames at this table: you 2, Ann 2"},
    };
    for (const auto& c : cases) {
        // An earlier stage comes between two endings, so the next game-over state is a new ending
        // and not a repeat of the last one. It also shows that scores one short of the end open no
        // popup.
        push(makeState(STAGE_SHOW_CRIB, {{kMe, c.mine - 1}, {kOther, c.theirs - 1}}));
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0) << "not before the game's end";
        push(makeState(STAGE_GAME_OVER, {{kMe, c.mine}, {kOther, c.theirs}}));
        // The same end told again is one screen.
        push(makeState(STAGE_GAME_OVER, {{kMe, c.mine}, {kOther, c.theirs}}));
        ASSERT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1) << c.mine;
        auto popups = driver->findAll<GenericTwoButtonPopup>();
        ASSERT_EQ(popups.size(), 1u);
        GenericTwoButtonPopup* popup = popups.front();
        EXPECT_EQ(popup->titleLabel->getString(), c.title);
        // The popup is passed as the place to search, so a label elsewhere on the table cannot
        // satisfy the check.
        EXPECT_NE(driver->find([&](engine::Node* n) {
                      auto* l = dynamic_cast<engine::Label*>(n);
                      return l != nullptr && l->getString() == c.text;
                  }, popup),
                  nullptr)
            << c.text;
        EXPECT_EQ(board->getBottomShownLine()->getString(), "Game Over!");
        EXPECT_EQ(board->getBottomPicture()->getScoreLabel()->getString(), std::to_string(c.mine)) << "the table as it ended";
        driver->stepFor(0.6f);
        ASSERT_TRUE(driver->tapNode(popup->leftButton)) << "Play again";
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
        EXPECT_NE(board->getParent(), nullptr) << "still at the table";
    }
    // The pair holds the player's own wins first. Each ending was pushed twice, so a total of four
    // also proves that a repeated state is not counted again.
    EXPECT_EQ(board->getGamesWon(), std::make_pair(2, 2));

    // "Menu" leaves the table.
    push(makeState(STAGE_NEW_GAME, {{kMe, 0}, {kOther, 0}}));
    push(makeState(STAGE_GAME_OVER, {{kMe, 121}, {kOther, 3}}));
    auto popups = driver->findAll<GenericTwoButtonPopup>();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(driver->find([](engine::Node* n) {
                  auto* l = dynamic_cast<engine::Label*>(n);
                  // Searching backwards from position 0 can match at the start of the text alone,
                  // so this is a prefix test and leaves whatever follows the skunk line unchecked.
                  return l != nullptr && l->getString().rfind("You won 121 to 3, by 118 points.\nA double skunk!", 0) == 0;
              }, popups.front()),
              nullptr);
    driver->stepFor(0.6f);
    ASSERT_TRUE(driver->tapNode(popups.front()->rightButton));
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    // After leaving, the test asks the scene manager and no longer touches board, which may have
    // gone with its scene.
    EXPECT_EQ(SceneManager::getInst()->m_scoreBoardLayer, nullptr);
}

TEST_F(ScoreBoardTest, TheOpponentLeavingWinsTheGameAndOkGoesBackToTheMainMenu)
{
    push(makeState(STAGE_OPPONENT_LEFT, {{kMe, 40}}));
    // This ending uses the popup with a single button, since with the opponent gone there is
    // nobody to play again with. The seat left in the state has just 40 points, so the win does
    // not come from the score.
    ASSERT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1);
    GenericTextPopup* popup = lastPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleLabel->getString(), "You Win");
    EXPECT_NE(driver->find([](engine::Node* n) {
                  auto* l = dynamic_cast<engine::Label*>(n);
                  return l != nullptr &&
                         l->getString() == "Congratulations !! You Won the game as other player has left the room.";
              }, popup),
              nullptr);

    // A sender that is not an end-of-game popup changes nothing.
    board->click(board);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1);

    driver->stepFor(0.6f);
    ASSERT_TRUE(driver->tapNode(popup->okButton));
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    EXPECT_EQ(SceneManager::getInst()->m_scoreBoardLayer, nullptr);
    EXPECT_EQ(driver->director()->getRunningScene(), SceneManager::getInst()->m_rootScene);
}

// A person who chose no picture is drawn with a random one, which must never be the picture the other
// seat shows: the player and the computer looked like one another.
TEST_F(ScoreBoardTest, APersonWithoutAPictureNeverLooksLikeTheOtherSeat)
{
    // As a game begins, when the seats' pictures are chosen.
    push(makeState(STAGE_NEW_GAME, {{kMe, 0}, {kOther, 0, 0, true}}));
    // The replacement picture is random, so 20 seeds times 7 pictures are tried, each with the
    // missing picture on either side. A clash that turns up for some seeds alone would slip past a
    // single draw.
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        Random::seed(seed);
        for (int picture = 1; picture <= 7; ++picture) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", picture " + std::to_string(picture));
            // The computer's picture comes to a player who has none, and the other way round.
            push(makeState(STAGE_DISCARD, {{kMe, 0}, {kOther, 0, 0, true}}));
            // Pictures are fixed for the length of a game, so each try has to enter the new-game
            // stage again from another one. Without the pair of states the board would keep the
            // pictures of the previous try.
            push(makeState(STAGE_NEW_GAME, {{kMe, 0}, {kOther, 0, 0, true}}));
            push(makeList({RfbClientInfo(kMe, "Ann", "", 0), RfbClientInfo(kOther, "Computer", "", picture)}));
            EXPECT_EQ(board->getTopPicture()->getShownPictureId(), picture);
            EXPECT_NE(board->getBottomPicture()->getShownPictureId(), picture);
            push(makeState(STAGE_DISCARD, {{kMe, 0}, {kOther, 0, 0, true}}));
            push(makeState(STAGE_NEW_GAME, {{kMe, 0}, {kOther, 0, 0, true}}));
            // Here the other seat is the one without a picture, marked by -1, where the case above
            // used 0; both have to lead to a random pick.
            push(makeList({RfbClientInfo(kMe, "Ann", "", picture), RfbClientInfo(kOther, "Bob", "", -1)}));
            EXPECT_EQ(board->getBottomPicture()->getShownPictureId(), picture);
            EXPECT_NE(board->getTopPicture()->getShownPictureId(), picture);
            // The pick has to be a real picture, as an id of 0 or less would also differ from the
            // other seat's.
            EXPECT_GE(board->getTopPicture()->getShownPictureId(), 1);
        }
    }
}

// A person's picture stays theirs for the whole game: the server showing their seat as the
// computer's, or handing it to a computer player for them, changes the name, not the picture.
TEST_F(ScoreBoardTest, APersonsPictureStaysForTheWholeGame)
{
    push(makeState(STAGE_NEW_GAME, {{kMe, 0}, {kOther, 0}}));
    push(makeList({RfbClientInfo(kMe, "Bo", "", 3), RfbClientInfo(kOther, "Bob", "", 6)}));
    push(makeState(STAGE_DISCARD, {{kMe, 0}, {kOther, 0}}));
    EXPECT_EQ(board->getTopPicture()->getShownPictureId(), 6);
    // The list now offers pictures 1 and 2, so a board that followed it would show those in place
    // of 3 and 6.
    push(makeList({RfbClientInfo(kMe, "Bot for Bo", "", 1), RfbClientInfo(kOther, "Bot for Bob", "", 2)}));
    EXPECT_EQ(board->getBottomPicture()->getNameLabel()->getString(), "Bo") << "never \"Bot for\" on one's own seat";
    EXPECT_EQ(board->getBottomPicture()->getShownPictureId(), 3);
    EXPECT_EQ(board->getTopPicture()->getNameLabel()->getString(), "Bot for Bob") << "the other seat's takeover shows";
    EXPECT_EQ(board->getTopPicture()->getShownPictureId(), 6);
    // The seat handed to a computer player for Bob, under a computer's id.
    constexpr int kBotForBob = 66005;
    // The seat's id changes in the middle of the game. The picture belongs to the place at the
    // table and not to the id, so picture 6 outlasts both the new id and the list that offers 7.
    push(makeState(STAGE_PEGGING, {{kMe, 10}, {kBotForBob, 4, 0, true}}));
    push(makeList({RfbClientInfo(kMe, "Bo", "", 3), RfbClientInfo(kBotForBob, "Bot for Bob", "", 7)}));
    EXPECT_EQ(board->getTopPicture()->getShownPictureId(), 6);
    // The next game chooses afresh.
    push(makeState(STAGE_NEW_GAME, {{kMe, 0}, {kBotForBob, 0, 0, true}}));
    // No list is sent after the new game begins, so picture 7 has to come from the last list,
    // which the board kept without showing that picture.
    EXPECT_EQ(board->getTopPicture()->getShownPictureId(), 7);
}

TEST_F(ScoreBoardTest, NamesAndPicturesComeFromTheClientList)
{
    // Pictures follow the list from one game to the next.
    const auto newGame = [this] {
        // Both pushes are needed: the board chooses pictures on entering the new-game stage, so it
        // must first be in a different one.
        push(makeState(STAGE_DISCARD, {{kMe, 0}, {kOther, 0, 0, true}}));
        push(makeState(STAGE_NEW_GAME, {{kMe, 0}, {kOther, 0, 0, true}}));
    };
    push(makeState(STAGE_NEW_GAME, {{kMe, 0}, {kOther, 0, 0, true}}));
    Random::seed(3);
    push(makeList({RfbClientInfo(kMe, "Alice", "", 3), RfbClientInfo(kOther, "", "", 0)}));
    EXPECT_EQ(board->getBottomPicture()->getNameLabel()->getString(), "Alice");
    EXPECT_EQ(board->getBottomPicture()->getProfilePicId(), 3);
    EXPECT_EQ(board->getTopPicture()->getNameLabel()->getString(), "Bot");
    // The id stays 0, as the list gave it, although a picture is drawn; the random choice does not
    // change what getProfilePicId returns.
    EXPECT_EQ(board->getTopPicture()->getProfilePicId(), 0);
    ASSERT_NE(board->getTopPicture()->getPicture(), nullptr);

    // A list without the other seat leaves its picture alone.
    VoSprite* topPicture = board->getTopPicture()->getPicture();
    newGame();
    push(makeList({RfbClientInfo(kMe, "Alicia", "", 4)}));
    EXPECT_EQ(board->getBottomPicture()->getNameLabel()->getString(), "Alicia");
    EXPECT_EQ(board->getBottomPicture()->getProfilePicId(), 4);
    EXPECT_EQ(board->getTopPicture()->getNameLabel()->getString(), "Bot");
    EXPECT_EQ(board->getTopPicture()->getPicture(), topPicture);

    // A person's name is kept as it is.
    newGame();
    push(makeList({RfbClientInfo(kMe, "Alicia", "", 4), RfbClientInfo(kOther, "Bob", "", 6)}));
    EXPECT_EQ(board->getTopPicture()->getNameLabel()->getString(), "Bob");
    EXPECT_EQ(board->getTopPicture()->getProfilePicId(), 6);

    // Whoever is missing from the list has no name (the other seat reads "Bot") and the same picture.
    push(makeList({RfbClientInfo(kOther, "Bob", "", 6)}));
    EXPECT_EQ(board->getBottomPicture()->getNameLabel()->getString(), "");
    EXPECT_EQ(board->getBottomPicture()->getProfilePicId(), 4);
    push(makeList({}));
    EXPECT_EQ(board->getTopPicture()->getNameLabel()->getString(), "Bot");
    EXPECT_EQ(board->getTopPicture()->getProfilePicId(), 6);
}

TEST_F(ScoreBoardTest, TheCribMarkerSitsWithTheCribbersSide)
{
    push(makeState(STAGE_DISCARD, {{kMe, 0}, {kOther, 0}}, -1, kMe));
    // The bottom seat's side is at a quarter of the height, 180, and the top seat's at three
    // quarters, 540. The marker stands there after the push's single frame, so this move is not a
    // slide.
    EXPECT_EQ(board->getCribMarker()->getPosition(), Vec2(128.0f, 0.25f * 720.0f));
    push(makeState(STAGE_DISCARD, {{kMe, 0}, {kOther, 0}}, -1, kOther));
    EXPECT_EQ(board->getCribMarker()->getPosition(), Vec2(128.0f, 0.75f * 720.0f));
}

TEST_F(ScoreBoardTest, SomeoneWatchingSeesTheLowerSeatAtTheBottom)
{
    board->setView(nullptr);
    // Seat 12 is listed before seat 9, so the order in the state cannot be what places 9 at the
    // bottom; the lower id does it.
    push(makeState(STAGE_PEGGING, {{12, 40}, {9, 20}}, 9, 9));
    EXPECT_EQ(board->getBottomHandId(), 9);
    EXPECT_EQ(board->getTopHandId(), 12);
    EXPECT_EQ(board->getBottomPicture()->getScoreLabel()->getString(), "20");
    EXPECT_TRUE(board->getBottomTimer()->isRunning());
    EXPECT_EQ(board->getCribMarker()->getPosition().y, 0.25f * 720.0f);
}

TEST_F(ScoreBoardTest, BrokenOrOddInputNeverCrashes)
{
    push(makeList({}));
    // There are no hands, while the turn and the crib belong to ids that nobody holds, so the
    // board has to cope with failed lookups for both.
    push(makeState(STAGE_PEGGING, {}, 77, 55));
    EXPECT_EQ(board->getBottomHandId(), -1);
    EXPECT_EQ(board->getTopHandId(), -1);
    push(makeState(STAGE_PEGGING, {{kMe, 5, 13}}, kMe));
    EXPECT_EQ(board->getTopHandId(), -1);
    push(makeState(STAGE_GAME_OVER, {{kMe, 5}}));
    ASSERT_EQ(driver->findAll<GenericTwoButtonPopup>().size(), 1u);
    EXPECT_EQ(driver->findAll<GenericTwoButtonPopup>().front()->titleLabel->getString(), "You Win") << "nobody else scored";

    // The wire holds a score in 16 unsigned bits, so -999 arrives as 65536 - 999 = 64537. Both
    // scores therefore lie past the track, and both pegs end in the game hole below.
    CribbageGameState odd = makeState(STAGE_PEGGING, {{kMe, 500}, {kOther, -999, 99}}, 1234);
    for (int i = 0; i < 40; ++i) {
        // Even turns give lines to kMe and odd ones to a stranger. The text ids run from -3 to 16
        // and the points are far more than 16 bits can hold.
        addScoreLine(odd, i % 2 == 0 ? kMe : 4321, i % 20 - 3, 1000000);
    }
    push(odd);
    // Picture ids 200 and 255 lie outside the 1 to 7 used elsewhere in these tests; the seat must
    // still end up with a picture.
    push(makeList({RfbClientInfo(4321, "Nobody", "", 200), RfbClientInfo(kOther, "", "", 255)}));
    EXPECT_EQ(board->getTopPicture()->getNameLabel()->getString(), "Bot");
    ASSERT_NE(board->getTopPicture()->getPicture(), nullptr);
    driver->stepFor(3.0f);
    EXPECT_EQ(board->getBottomPeg()->getPosition(), pegTarget(121, true));
    EXPECT_EQ(board->getTopPeg()->getPosition(), pegTarget(121, false));
}

TEST_F(ScoreBoardTest, StatesAndListsToldOfBetweenFramesEndOnTheLatest)
{
    for (int score = 1; score <= 120; ++score) {
        // Goes straight to the callback, as push would step a frame for every state and nothing
        // could pile up between frames.
        board->gameStateFromServer(makeState(STAGE_PEGGING, {{kMe, score}, {kOther, 120 - score}}, kMe));
        RFBClientListClass list = makeList({RfbClientInfo(kMe, "Alice", "", score % 7 + 1)});
        board->ClientListFromServer(list);
        // Several arrive in some frames, one in others.
        if (score % 7 == 0) {
            driver->step(1);
        }
    }
    // The last frame in the loop falls at score 119, so the state for 120 is still waiting here.
    // The 0.6 seconds take it up and let the last hop finish.
    driver->stepFor(0.6f);
    EXPECT_EQ(board->getBottomPicture()->getScoreLabel()->getString(), "120");
    EXPECT_EQ(board->getTopPicture()->getScoreLabel()->getString(), "0");
    EXPECT_EQ(board->getBottomPeg()->getPosition(), pegTarget(120, true));
    // A seat's picture is the first it showed in the game: the list of the first frame.
    EXPECT_EQ(board->getBottomPicture()->getProfilePicId(), 7 % 7 + 1);
}

// Saves what the board looks like in the middle of a game, for a look by eye, when
// CRIB_SCREENSHOT_DIR names a folder.
void playAGame(engine::TestDriver& driver, ScoreBoardLayer* board, const char* file)
{
    CribbageGameState state = makeState(STAGE_PEGGING, {{kMe, 47, 13}, {kOther, 88}}, kMe, kOther);
    // Card 12 is a queen, worth 10, and card 20 a seven, so the count on the board reads 17.
    state.getHandByID(HAND_TABLE)->addCard(RfbCardClass(12));
    state.getHandByID(HAND_TABLE)->addCard(RfbCardClass(20));
    addScoreLine(state, kMe, 1, 2);
    addScoreLine(state, kMe, 5, 2);
    RFBClientListClass list = makeList({RfbClientInfo(kMe, "Alice", "", 2), RfbClientInfo(kOther, "", "", 5)});
    board->ClientListFromServer(list);
    // The other player's last line, already in view.
    CribbageGameState earlier = makeState(STAGE_PEGGING, {{kMe, 43, 13}, {kOther, 88}}, kMe, kOther);
    addScoreLine(earlier, kOther, 2, 2);
    board->gameStateFromServer(earlier);
    driver.step(1);
    board->gameStateFromServer(makeState(STAGE_PEGGING, {{kMe, 43, 13}, {kOther, 88}}, kMe, kOther));
    driver.step(1);
    board->gameStateFromServer(state);
    // Long enough for the peg to finish its half-second hop, which the callers rely on when they
    // compare its place.
    driver.stepFor(0.9f);
    // Without the variable getenv returns null and no file is written, but the moves above have
    // still been played for the callers' checks.
    if (const char* dir = std::getenv("CRIB_SCREENSHOT_DIR")) {
        EXPECT_TRUE(driver.saveScreenshot(std::string(dir) + "/" + file));
    }
}

TEST_F(ScoreBoardTest, MidGameLandscape)
{
    playAGame(*driver, board, "scoreboard_landscape.png");
    EXPECT_EQ(board->getBottomPeg()->getPosition(), pegTarget(47, true));
}

// Has the same helpers and board as the landscape fixture, in a tall window. Deriving from it does
// not run the landscape tests again; googletest runs just the tests declared for this class.
class ScoreBoardPortraitTest : public ScoreBoardTest {
protected:
    void SetUp() override { start(engine::Size(720.0f, 1280.0f)); }
};

TEST_F(ScoreBoardPortraitTest, MidGamePortrait)
{
    // The board, its holes and its pegs shrink to fit the narrow window; the track follows.
    const float scale = board->getBoardScale();
    EXPECT_LT(scale, 1.0f);
    const engine::Rect box = board->getBoard()->getBoundingBox();
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), 720.0f);
    const Vec2 b = board->getBoard()->getPosition();
    // The content size is that of the unscaled board, so it is multiplied by the scale before the
    // track formula is applied to it.
    const engine::Size size = board->getBoard()->getContentSize() * scale;
    expectNear(board->getPositionForScore(1, false), Vec2(b.x - 0.4f * size.width, b.y + 0.3f * size.height));
    // Holes and pegs carry the board's scale themselves, so a change to the scale has to reach
    // each of them and the positions as well.
    EXPECT_FLOAT_EQ(board->getHole(7, true)->getScale(), scale);
    EXPECT_FLOAT_EQ(board->getTopPeg()->getScale(), scale);
    playAGame(*driver, board, "scoreboard_portrait.png");
    EXPECT_EQ(board->getTopPeg()->getPosition(), pegTarget(88, false));
    EXPECT_EQ(board->getCount()->getString(), "17");
}

TEST_F(ScoreBoardPortraitTest, AShowOfManyItemsWrapsInsideTheWindow)
{
    CribbageGameState show = makeState(STAGE_SHOW_HAND, {{kMe, 2}, {kOther, 15}});
    for (int item = 0; item < 6; ++item) {
        addScoreLine(show, kMe, 1, 2);
    }
    addScoreLine(show, kMe, 5, 2);
    addScoreLine(show, kMe, 5, 2);
    push(show);
    engine::Label* line = board->getBottomShownLine();
    // Six times "2 for 15" is 48 characters, two times "2 for Pair" is 20, and seven separators of
    // two make 14, in total 82. The exact length shows that wrapping adds no characters and drops
    // none.
    ASSERT_EQ(line->getString().size(), 82u);
    const engine::Rect box = line->getBoundingBox();
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), 720.0f);
    // One line of text is about as tall as the font size and two are about twice that, so a limit
    // of 1.5 tells them apart.
    EXPECT_GT(box.size.height, 1.5f * line->getFontSize()) << "on two lines";
}

}  // namespace
