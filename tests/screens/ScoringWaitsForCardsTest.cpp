/*
 * Drives a score board and a card table together to check that a show's points, score, peg and
 * text line stay back until the counted cards lie face up in place. Each test builds a game state
 * by hand, adds a scored line with scoreShow, passes the state to both layers through show, then
 * steps the driver and reads the board. The first test plays three shows on one pair of layers, so
 * each ends with a fresh deal. The second checks that the wait has an upper limit.
 */
#include "ScreenTestFixture.h"

#include "engine/Label.h"
#include "model/CribbageGameState.h"
#include "model/HandIds.h"
#include "net/RfbClientInfo.h"
#include "net/RfbMessages.h"
#include "net/RfbProtocol.h"
#include "screens/CardLayer.h"
#include "screens/CardSprite.h"
#include "screens/GameManager.h"
#include "screens/ProfilePicSprite.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/PopupManager.h"

#include "client/TableManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kMe = 12;
constexpr int kBot = 66001;
// The start card, turned up on the deck.
constexpr int kStart = 52;

// A game after the pegging: every card laid is on the waste, the start card turned up.
CribbageGameState afterPegging(const std::vector<int>& waste, int cribber)
{
    // The state is built new on each call, so a total read later comes only from the scoreShow
    // calls made on it.
    CribbageGameState s;
    s.setGameStage(STAGE_COUNT_OVER);
    s.createNewHandWithId(kMe, true, false);
    s.createNewHandWithId(kBot, true, true);
    for (int c : waste) {
        s.MoveCard(c, HAND_WASTE, false, false);
    }
    // The start card is looked up in the deck, so the waste passed in must not list card 52.
    s.getHandByID(HAND_DECK)->setFaceUpForPublic(kStart, true);
    s.setCribberId_(cribber);
    return s;
}

// One line of a show: its cards and points.
void scoreShow(CribbageGameState& s, int seat, const std::vector<int>& cards, int points)
{
    RFBHandClass line;
    line.setHandId(seat);
    line.textId = 1;
    line.score = points;
    for (int c : cards) {
        line.addCard(c);
    }
    line.addCard(kStart);
    s.addScoreHand(line);
    // The seat's total has to rise with the line: 6 points on a fresh seat make 6, which the test
    // reads back from the score label.
    s.getHandByID(seat)->score += points;
}

// The card table and the score board as the app joins them: the board asks the table whether
// the cards a score counts are face up.
class ScoringWaitsForCards : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        // openScreens creates the driver, so it must run before either layer is added.
        openScreens();
        board = driver->add(ScoreBoardLayer::create());
        cards = driver->add(CardLayer::create());
        ASSERT_NE(board, nullptr);
        ASSERT_NE(cards, nullptr);
        manager = clienttest::seatedTable(cards, board, kMe, "Bob", 4);
        driver->stepFor(2.0f);
    }

    void TearDown() override
    {
        // The manager goes before closeScreens drops the driver. The popup manager is shared by
        // the whole process, so its popups are cleared here for the next test.
        manager.reset();
        PopupManager::getInstance()->removeAll();
        closeScreens();
    }

    void show(const CribbageGameState& s)
    {
        // The table takes the state first, because the board asks it about the cards when it has
        // points to show.
        cards->gameStateFromServer(s);
        board->gameStateFromServer(s);
        driver->step(1);
    }

    // Gives null when no child has this tag or the child is not a card sprite, so callers must
    // pass the id of a card on the table.
    CardSprite* card(int id) const { return dynamic_cast<CardSprite*>(cards->getChildByTag(id)); }

    ScoreBoardLayer* board = nullptr;
    CardLayer* cards = nullptr;
    clienttest::ManagerPtr manager;
};

// One show to play: the board settles in stage `before`, then `stage` brings the points. For a
// crib the seat is the cribber's own.
struct ShowCase {
    const char* what;
    int cribber;
    // The seat shown, and whether its side is the top of the screen.
    int seat;
    bool top;
    GameStateStage before;
    GameStateStage stage;
};

TEST_F(ScoringWaitsForCards, PointsScoreAndPegWaitUntilTheCountedCardsAreFaceUpInPlace)
{
    // The three groups share no id with each other or with the start card 52, so placing one group
    // never takes a card from another.
    const std::vector<int> mine = {1, 2, 3, 4};
    const std::vector<int> theirs = {14, 15, 16, 17};
    const std::vector<int> crib = {27, 28, 29, 30};
    const ShowCase cases[] = {
        {"the computer's hand", kMe, kBot, true, STAGE_COUNT_OVER, STAGE_SHOW_HAND},
        {"the player's crib", kMe, kMe, false, STAGE_SHOW_CRIBBER_HAND, STAGE_SHOW_CRIB},
        {"the computer's crib", kBot, kBot, true, STAGE_SHOW_CRIBBER_HAND, STAGE_SHOW_CRIB},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> waste = mine;
        waste.insert(waste.end(), theirs.begin(), theirs.end());
        CribbageGameState s = afterPegging(waste, c.cribber);
        for (int id : crib) {
            s.MoveCard(id, HAND_CRIB, false, false);
        }
        // A hand show counts the computer's four cards, which come off the waste; the crib cases
        // swap in the four crib cards.
        std::vector<int> counted = theirs;
        if (c.before == STAGE_SHOW_CRIBBER_HAND) {
            // Both hands are shown already; the crib waits face down in its box.
            for (int id : mine) {
                s.MoveCard(id, kMe, true, true);
            }
            for (int id : theirs) {
                s.MoveCard(id, kBot, true, true);
            }
            counted = crib;
        }
        s.setGameStage(c.before);
        show(s);
        driver->stepFor(2.2f);
        // Score and peg are read after the table has settled, so a later difference can only come
        // from the new show.
        const std::string scoreBefore = (c.top ? board->getTopPicture() : board->getBottomPicture())->getScoreLabel()->getString();
        const engine::Vec2 pegBefore = (c.top ? board->getTopPeg() : board->getBottomPeg())->getPosition();

        s.setGameStage(c.stage);
        if (c.stage == STAGE_SHOW_HAND) {
            for (int id : theirs) {
                s.MoveCard(id, kBot, true, true);
            }
        } else {
            // The cribber's own cards are turned down before the crib joins them. After the moves,
            // this loop would turn the crib down too, as it walks the whole hand.
            for (RfbCardClass& own : s.getHandByID(c.cribber)->cards) {
                own.faceUpPublic = false;
                own.faceUpOwner = false;
            }
            for (int id : crib) {
                s.MoveCard(id, c.cribber, true, true);
            }
        }
        scoreShow(s, c.seat, counted, 6);
        show(s);

        engine::Label* points = c.top ? board->getTopPoints() : board->getBottomPoints();
        ProfilePicSprite* picture = c.top ? board->getTopPicture() : board->getBottomPicture();
        VoSprite* peg = c.top ? board->getTopPeg() : board->getBottomPeg();
        engine::Label* line = c.top ? board->getTopShownLine() : board->getBottomShownLine();
        int framesUntilShown = -1;
        // Each pass looks at the frame already drawn and then steps, so frame 0 is the one show
        // has just run. The loop ends at the first sign of scoring, or after 80 frames.
        for (int frame = 0; frame < 80 && framesUntilShown < 0; ++frame) {
            bool allUp = true;
            for (int id : counted) {
                allUp = allUp && card(id)->isShowingFace() && card(id)->getPosition() == card(id)->getTargetPosition();
            }
            // Any one of the four signs counts as scoring, so a peg that moves early fails the
            // test even while the points are still hidden.
            const bool scored = points->getOpacity() > 0 || picture->getScoreLabel()->getString() != scoreBefore ||
                                peg->getPosition() != pegBefore || !line->getString().empty();
            if (scored) {
                EXPECT_TRUE(allUp) << "scored at frame " << frame << " before its cards were face up";
                framesUntilShown = frame;
            }
            driver->step(1);
        }
        // Fails for 0, points there on the first frame, and for -1, no points within the 80
        // frames.
        ASSERT_GT(framesUntilShown, 0) << "the points came at last, and not at once";
        driver->step(1);
        EXPECT_EQ(points->getString(), "+6");
        EXPECT_EQ(points->getOpacity(), 255);
        EXPECT_EQ(line->getString(), "6 for 15");
        EXPECT_EQ(picture->getScoreLabel()->getString(), "6");
        driver->stepFor(3.0f);
        PopupManager::getInstance()->removeAll();
        // The next deal puts everything back.
        CribbageGameState next = afterPegging({}, c.cribber);
        // This state carries no points, so the next case starts from a cleared total and its label
        // reads 6 again rather than 12.
        next.setGameStage(STAGE_DEAL);
        show(next);
        driver->stepFor(3.0f);
    }
}

TEST_F(ScoringWaitsForCards, ACardThatNeverTurnsHoldsThePointsOnlySoLong)
{
    // Card 20 is never moved out of the deck, so the wait can end only by running out of time.
    CribbageGameState s = afterPegging({}, kMe);
    s.setGameStage(STAGE_SHOW_HAND);
    // The line names a card no pile holds: it stays face down under the deck.
    scoreShow(s, kBot, {20}, 4);
    show(s);
    // Half a second short of the limit the points are still hidden; the next 0.6 seconds pass it
    // by about 0.1.
    driver->stepFor(static_cast<float>(ScoreBoardLayer::kLongestCardWait) - 0.5f);
    EXPECT_EQ(board->getTopPoints()->getOpacity(), 0);
    driver->stepFor(0.6f);
    EXPECT_EQ(board->getTopPoints()->getString(), "+4");
    EXPECT_EQ(board->getTopPicture()->getScoreLabel()->getString(), "4");
}

}  // namespace
