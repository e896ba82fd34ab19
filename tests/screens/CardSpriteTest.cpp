/*
 * Checks how a card on the table looks, moves, turns, glows and takes taps, by stepping frames on
 * an offscreen screen and reading the sprites afterwards. Tests set a card's targets and then call
 * driver->step, because the movement is carried out frame by frame. A card shows its face or back
 * by the horizontal scale of two sprites and its highlight by the opacity of a third, so these
 * values stand for what a player would see. Most counts of steps rest on frames of 0.05 s; the two
 * tests of the drawing rate switch to 60 frames a second.
 */
#include "ScreenTestFixture.h"

#include "engine/testing/TestDriver.h"
#include "screens/CardSprite.h"
#include "ui/VoSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using engine::TestDriver;
using engine::Vec2;

// Cards on an offscreen 1280 x 720 table with the game's own art.
class CardSpriteTest : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        openScreens();
    }

    // A card resting at `at`, tapping into `taps`.
    CardSprite* addCard(int id, Vec2 at)
    {
        CardSprite* card = driver->add(CardSprite::create(id));
        // A null card is handed back untouched, so that the test can stop with its own ASSERT_NE.
        if (card != nullptr) {
            // Position and target are set alike, so the card has no way to go until a test gives
            // it a new target.
            card->setPosition(at);
            card->setTargetPosition(at);
            card->setTarget(this, &CardSpriteTest::onTap);
        }
        return card;
    }

    // Adds one id per tap, so the list shows how many taps arrived, on which cards and in what
    // order.
    void onTap(CardSprite* card) { taps.push_back(card->getCardId()); }

    std::vector<int> taps;
};

TEST(CardSpriteFiles, FaceFileNamesFollowSuitAndRank)
{
    // Thirteen ids to a suit, in the order d, h, c, s. For 27, (27 - 1) / 13 is 2, the third suit,
    // and the remainder 0 gives rank 1, so the name is c1. The cases take both ends of every suit,
    // and ids outside 1 to 52 give an empty name.
    const std::vector<std::pair<int, const char*>> cases = {
        {1, "cards/d1.png"},  {13, "cards/d13.png"}, {14, "cards/h1.png"}, {26, "cards/h13.png"},
        {27, "cards/c1.png"}, {39, "cards/c13.png"}, {40, "cards/s1.png"}, {52, "cards/s13.png"},
        {0, ""},              {53, ""},              {-3, ""},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(CardSprite::getCardFileNameFromId(id), name) << id;
    }
}

TEST_F(CardSpriteTest, ANewCardIsTheBacksSizeFaceDownWithItsHighlightHidden)
{
    CardSprite* card = addCard(27, Vec2(300, 300));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getCardId(), 27);
    const engine::Size size = card->getContentSize();
    EXPECT_EQ(size, card->getBack()->getContentSize());
    EXPECT_GT(size.height, 100.0f) << "the art is shown at the display scale";
    EXPECT_EQ(card->rect(), engine::Rect(0, 0, size.width, size.height));
    // All three sprites share the card's centre, so the sides fold about the same middle line and
    // the glow stays around the card.
    for (VoSprite* side : {card->getFront(), card->getBack(), card->getHighlight()}) {
        EXPECT_EQ(side->getPosition(), Vec2(size.width / 2, size.height / 2));
    }
    EXPECT_EQ(TestDriver::worldCentre(card), Vec2(300, 300)) << "placed by its centre";
    EXPECT_FALSE(card->isCurrentlyFaceUp());
    EXPECT_FALSE(card->getFaceUp());
    // The hidden side is squeezed to no width instead of being made invisible. Turning a card over
    // works by changing these two scales.
    EXPECT_EQ(card->getFront()->getScaleX(), 0.0f);
    EXPECT_EQ(card->getBack()->getScaleX(), 1.0f);
    EXPECT_EQ(card->getHighlight()->getOpacity(), 0);
    EXPECT_EQ(card->getHighlight()->getColor(), engine::Color3B(255, 255, 0));
    EXPECT_FALSE(card->isHighLighted());

    EXPECT_EQ(CardSprite::create(0), nullptr) << "no face, no card";
    EXPECT_EQ(CardSprite::create(53), nullptr);
}

TEST_F(CardSpriteTest, ForcingTheFaceShowsASideAtOnceWithoutTurning)
{
    CardSprite* card = addCard(1, Vec2(300, 300));
    ASSERT_NE(card, nullptr);
    card->setFaceUpForce(true);
    EXPECT_TRUE(card->getFaceUp());
    EXPECT_TRUE(card->isCurrentlyFaceUp());
    EXPECT_EQ(card->getFront()->getScaleX(), 1.0f);
    EXPECT_EQ(card->getBack()->getScaleX(), 0.0f);
    // Gives a turn two frames in which it would have started. No running actions on either side
    // then shows that the change was immediate.
    driver->step(2);
    EXPECT_EQ(card->getFront()->getNumberOfRunningActions() + card->getBack()->getNumberOfRunningActions(), 0u);
    card->setFaceUpForce(false);
    EXPECT_FALSE(card->isCurrentlyFaceUp());
    EXPECT_EQ(card->getBack()->getScaleX(), 1.0f);
}

TEST_F(CardSpriteTest, ACardGlidesForPointSevenSecondsThenTurnsOver)
{
    CardSprite* card = addCard(9, Vec2(100, 100));
    ASSERT_NE(card, nullptr);
    const Vec2 target(500, 300);
    // All targets are set before the next frame, so a single move carries position, scale and
    // rotation together.
    card->setTargetPosition(target);
    card->setTargetScale(0.6f);
    card->setTargetRotation(-180.0f);
    card->setTargetZOrder(5000.0f);
    card->setFaceUp(true);

    // One frame starts the actions and 14 more of 0.05 s make up the 0.7 s, so the card arrives in
    // the 15th frame.
    driver->step(1); // the move and the turn start in this frame
    EXPECT_EQ(card->getLocalZOrder(), 5000) << "the drawing order changes as the move starts";
    EXPECT_GT(card->getNumberOfRunningActions(), 0u);
    driver->step(13);
    EXPECT_NE(card->getPosition(), target);
    driver->step(1); // 0.7 s
    EXPECT_EQ(card->getPosition(), target);
    EXPECT_FLOAT_EQ(card->getScaleX(), 0.6f);
    EXPECT_FLOAT_EQ(card->getRotation(), -180.0f);
    EXPECT_EQ(card->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(card->isCurrentlyFaceUp()) << "it turns only once it has arrived";
    EXPECT_EQ(card->getBack()->getScaleX(), 1.0f);

    // Seven frames are 0.35 s, half of the turn. At this point both sides have no width, which is
    // where the back gives way to the face.
    driver->step(7); // 1.05 s: the back has folded away
    EXPECT_EQ(card->getBack()->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(card->getBack()->getSkewY(), -5.0f);
    EXPECT_EQ(card->getFront()->getScaleX(), 0.0f);

    driver->step(3); // 1.2 s: the face unfolds with a twist that straightens out
    // The face is now 0.15 s into its 0.35 s, so width and skew must both lie strictly between
    // their start and end values.
    EXPECT_GT(card->getFront()->getScaleX(), 0.1f);
    EXPECT_LT(card->getFront()->getScaleX(), 1.0f);
    EXPECT_GT(card->getFront()->getSkewY(), 0.0f);
    EXPECT_LT(card->getFront()->getSkewY(), 5.0f);
    // Follows what is visible: false all through the glide although the face was already asked
    // for, and true while the face is still unfolding.
    EXPECT_TRUE(card->isCurrentlyFaceUp());

    driver->step(4); // 1.4 s
    EXPECT_EQ(card->getFront()->getScaleX(), 1.0f);
    EXPECT_EQ(card->getFront()->getSkewY(), 0.0f);
    EXPECT_EQ(card->getFront()->getNumberOfRunningActions() + card->getBack()->getNumberOfRunningActions(), 0u);

    // Face down again: the front folds, the back unfolds.
    card->setFaceUp(false);
    // The starting frame plus 1.4 s, as long as the glide and turn above together, so the card is
    // done even if a pause of 0.7 s comes first.
    driver->step(29);
    EXPECT_FALSE(card->isCurrentlyFaceUp());
    EXPECT_EQ(card->getBack()->getScaleX(), 1.0f);
    EXPECT_EQ(card->getFront()->getScaleX(), 0.0f);
}

TEST_F(CardSpriteTest, CribMovesEaseInElasticallyOthersSlowDownAndNoneSpinsToTheTable)
{
    CardSprite* elastic = addCard(2, Vec2(100, 200));
    CardSprite* smooth = addCard(3, Vec2(100, 500));
    ASSERT_NE(elastic, nullptr);
    ASSERT_NE(smooth, nullptr);
    elastic->setElasticMove(true);
    elastic->setTargetPosition(Vec2(500, 200));
    smooth->setTargetPosition(Vec2(500, 500));
    smooth->setTargetRotation(360.0f);

    driver->step(1 + 7); // half-way through the move
    // Half the time has passed, but the elastic card may have covered no more than a tenth of its
    // 400 units.
    EXPECT_LT(std::fabs(elastic->getPositionX() - 100.0f), 40.0f) << "elastic-in hardly leaves at first";
    // At half time a sine-out move has covered sin(45°), about 0.71 of the way, which puts the
    // card near 383. The bound of 340 leaves some room.
    EXPECT_GT(smooth->getPositionX(), 100.0f + 0.6f * 400.0f) << "sine-out covers most of the way early";
    // The remainder treats 0 and 360 as the same angle. A card really spinning round would be near
    // 255 degrees by now, which gives a remainder of about -105.
    EXPECT_NEAR(std::remainder(smooth->getRotation(), 360.0f), 0.0f, 1e-3f) << "360 is reached the short way";
    driver->step(7);
    EXPECT_EQ(elastic->getPosition(), Vec2(500, 200));
    EXPECT_EQ(smooth->getPosition(), Vec2(500, 500));
    // The rotation still ends at the value that was asked for, not at the equal angle 0.
    EXPECT_FLOAT_EQ(smooth->getRotation(), 360.0f);
}

TEST_F(CardSpriteTest, ANewTargetWaitsUntilTheMoveUnderWayHasEnded)
{
    CardSprite* card = addCard(4, Vec2(100, 100));
    ASSERT_NE(card, nullptr);
    const Vec2 first(400, 100);
    const Vec2 second(400, 500);
    card->setTargetPosition(first);
    // The starting frame and 5 of the 14 steps, so the second target arrives in the middle of the
    // first move.
    driver->step(1 + 5);
    card->setTargetPosition(second);
    driver->step(9);
    EXPECT_EQ(card->getPosition(), first) << "the first move is finished, not bent";
    EXPECT_GT(card->getNumberOfRunningActions(), 0u) << "and the next one starts right away";
    // Fourteen frames are enough, without an extra one for starting, because the second move began
    // in the frame that ended the first.
    driver->step(14);
    EXPECT_EQ(card->getPosition(), second);
}

TEST_F(CardSpriteTest, TheHighlightPulsesEverySecondWithoutHoldingTheCardBack)
{
    CardSprite* card = addCard(5, Vec2(300, 300));
    ASSERT_NE(card, nullptr);
    card->highLight();
    EXPECT_TRUE(card->isHighLighted());
    driver->step(5); // run between frames, it advances from the next one
    // The division is done in integers: 36 + 1 gives a tolerance of 37, so values from 90 to 164
    // pass. That leaves room for a glow that changes in steps and not in every frame.
    EXPECT_NEAR(card->getHighlight()->getOpacity(), 127, 255 / 7 + 1) << "half way, to the step";
    driver->step(5);
    EXPECT_EQ(card->getHighlight()->getOpacity(), 255);
    // At 0.05 s a frame the glow rises for 10 frames and falls for 10, which makes one pulse a
    // second.
    driver->step(10);
    EXPECT_EQ(card->getHighlight()->getOpacity(), 0);
    driver->step(10);
    EXPECT_EQ(card->getHighlight()->getOpacity(), 255);
    EXPECT_TRUE(card->isHighLighted());

    // A new target waits for a move under way, and the pulse has no end of its own. If the pulse
    // counted as such a move, the card would stay where it is.
    card->setTargetPosition(Vec2(600, 300));
    driver->step(1 + 14);
    EXPECT_EQ(card->getPosition(), Vec2(600, 300)) << "a pulsing card still moves";

    card->stopHighLight();
    EXPECT_FALSE(card->isHighLighted());
    EXPECT_EQ(card->getHighlight()->getOpacity(), 0);
    // A pulse left running would raise the opacity again within these frames.
    driver->step(5);
    EXPECT_EQ(card->getHighlight()->getOpacity(), 0);
}

TEST_F(CardSpriteTest, AGlowWaitingForThePlayerIsDrawnAtMostFifteenTimesASecond)
{
    std::vector<CardSprite*> hand;
    for (int i = 0; i < 6; ++i) {
        hand.push_back(addCard(1 + i, Vec2(200.0f + 140.0f * static_cast<float>(i), 150)));
        ASSERT_NE(hand.back(), nullptr);
        hand.back()->setFaceUpForce(true);
        hand.back()->highLight();
    }
    // The usual 0.05 s frames come only 20 times a second. A loop of 60 shows clearly whether
    // drawing is held back.
    driver->setFrameDt(1.0f / 60.0f);
    // Lets the first second pass uncounted, so that drawing caused by setting up the cards does
    // not enter the result.
    driver->step(60);
    const unsigned long before = driver->director()->getDrawnFrames();
    const unsigned long stepped = driver->director()->getTotalFrames();
    driver->step(600);
    const unsigned long drawn = driver->director()->getDrawnFrames() - before;
    // The loop itself must still run every frame; it is only the drawing that is left out, at most
    // 150 of 600 frames being drawn.
    EXPECT_EQ(driver->director()->getTotalFrames() - stepped, 600u);
    EXPECT_LE(drawn, 150u) << "ten seconds of a 60-frame loop";
    EXPECT_GE(drawn, 100u) << "the glow still pulses";
    int lit = 0;
    // After 660 frames, about 11 whole pulses, the glow is dark again. Thirty more frames are the
    // half second it needs to reach its peak.
    for (int i = 0; i < 30; ++i) {
        driver->step(1);
        lit = std::max(lit, static_cast<int>(hand[0]->getHighlight()->getOpacity()));
    }
    EXPECT_EQ(lit, 255) << "each pulse still reaches full glow";
}

TEST_F(CardSpriteTest, ATapIsATouchBeginningAndEndingOnTheCardAsItIsDrawn)
{
    CardSprite* card = addCard(6, Vec2(640, 360));
    ASSERT_NE(card, nullptr);
    const float halfW = card->getContentSize().width / 2;
    const float halfH = card->getContentSize().height / 2;
    // The quarter turn below relies on this: a point halfW + 10 from the centre must lie outside
    // the narrow side but inside the long one.
    ASSERT_GT(halfH, halfW + 10.0f);
    driver->step(1);

    // Two units inside the corner, and the next tap two units outside the edge, so the limits of
    // the card are tested closely.
    driver->tap(Vec2(640 + halfW - 2, 360 + halfH - 2));
    EXPECT_EQ(taps, std::vector<int>{6});
    taps.clear();
    driver->tap(Vec2(640 + halfW + 2, 360));
    EXPECT_TRUE(taps.empty()) << "beside the card";
    // The touch begins on the card but ends at three times half its width from the centre, well
    // outside.
    driver->touchBegan(Vec2(640, 360));
    driver->touchMoved(Vec2(640 + 3 * halfW, 360));
    driver->touchEnded(Vec2(640 + 3 * halfW, 360));
    EXPECT_TRUE(taps.empty()) << "a touch dragged off the card is no tap";

    // Turned a quarter, the card is wide and low: the test follows the rotation.
    card->setRotation(90.0f);
    driver->step(1);
    driver->tap(Vec2(640 + halfW + 10, 360));
    EXPECT_EQ(taps, std::vector<int>{6});
    taps.clear();
    driver->tap(Vec2(640, 360 + halfW + 10));
    EXPECT_TRUE(taps.empty());

    // And the scale.
    card->setRotation(0.0f);
    card->setScale(0.5f);
    driver->step(1);
    // At half size the edge lies at halfW * 0.5. This point is 4 units beyond it but would still
    // hit the card at full size, so it fails if the scale is ignored.
    driver->tap(Vec2(640 + halfW * 0.5f + 4, 360));
    EXPECT_TRUE(taps.empty());
    driver->tap(Vec2(640 + halfW * 0.5f - 4, 360));
    EXPECT_EQ(taps, std::vector<int>{6});
}

TEST_F(CardSpriteTest, OnlyTheTopmostOfOverlappingCardsTakesTheTap)
{
    CardSprite* below = addCard(7, Vec2(640, 360));
    CardSprite* above = addCard(8, Vec2(660, 360));
    ASSERT_NE(below, nullptr);
    ASSERT_NE(above, nullptr);
    // Card 8 was added last and also gets the higher order at first. Raising card 7 to 20
    // afterwards shows that the drawing order decides, not the order of adding.
    above->setLocalZOrder(10);
    below->setLocalZOrder(5);
    driver->step(1);
    driver->tap(Vec2(650, 360));
    EXPECT_EQ(taps, std::vector<int>{8});
    below->setLocalZOrder(20);
    driver->step(1);
    driver->tap(Vec2(650, 360));
    // The list was not cleared, so exactly two entries mean that each tap reached one card and was
    // not passed on to the one beneath.
    EXPECT_EQ(taps, (std::vector<int>{8, 7}));
}

} // namespace

// The spread deck's fifty-two glows, waiting for the cut, pulse slowly and are drawn half as often.
TEST_F(CardSpriteTest, TheSpreadDecksGlowIsDrawnAtMostSevenTimesASecond)
{
    std::vector<CardSprite*> deck;
    for (int i = 0; i < 52; ++i) {
        deck.push_back(addCard(1 + i, Vec2(200.0f + 15.0f * static_cast<float>(i), 360)));
        ASSERT_NE(deck.back(), nullptr);
        // Passing true asks for the slower glow, unlike the plain call used for the cards in hand.
        deck.back()->highLight(true);
    }
    driver->setFrameDt(1.0f / 60.0f);
    driver->step(60);
    const unsigned long before = driver->director()->getDrawnFrames();
    driver->step(600);
    const unsigned long drawn = driver->director()->getDrawnFrames() - before;
    // Seven frames a second would be 70 in ten seconds; the bound leaves a few to spare.
    EXPECT_LE(drawn, 75u) << "ten seconds of a 60-frame loop";
    EXPECT_GE(drawn, 50u) << "the glow still pulses";
    int lit = 0;
    // A little over two seconds, against half a second for the cards in hand, because the slow
    // pulse takes longer to come round to its peak.
    for (int i = 0; i < 130; ++i) {
        driver->step(1);
        lit = std::max(lit, static_cast<int>(deck[0]->getHighlight()->getOpacity()));
    }
    EXPECT_EQ(lit, 255) << "each pulse still reaches full glow";
}
