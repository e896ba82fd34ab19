/*
 * Checks how actions change a node over time by stepping a driven engine a known number of frames
 * and comparing the node's values with hand-worked ones. A test builds its own driver, puts a node
 * into the scene, starts an action and steps; the position, scale, rotation, opacity or running
 * count read afterwards is the result. A driver frame lasts 0.05 s unless the test sets another
 * step, so 20 frames make one second and the frame counts below follow from the durations. The
 * ActionTiming tests cover how far an action has got and where it ends, while the ActionControl
 * tests cover stopping, removing, pausing and waiting.
 */
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Node.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;

namespace {

Node* addNode(TestDriver& driver, const Vec2& at = Vec2::ZERO)
{
    // The scene holds the node once it is added, so tests can use the plain pointer until the node
    // is removed.
    Node* n = driver.add(Node::create());
    n->setPosition(at);
    return n;
}

}  // namespace

// 0.7 s is 14 frames. One frame gives 100/14, about 7.14, seven give the halfway point, and the
// fourteenth finishes the move.
TEST(ActionTiming, LinearMoveIsHalfwayAtHalfTimeAndExactAtTheEnd)
{
    TestDriver driver;
    Node* n = addNode(driver, Vec2(0, 0));
    n->runAction(MoveTo::create(0.7f, Vec2(100, 200)));
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    // Started between frames: the first frame advances it by one dt.
    driver.step(1);
    EXPECT_NEAR(n->getPositionX(), 100.0f * 0.05f / 0.7f, 1e-3);
    driver.step(6);
    EXPECT_NEAR(n->getPositionX(), 50.0f, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 100.0f, 1e-3);
    // Thirteen frames are 0.65 s, one short of the end, so the action must still be counted.
    driver.step(6);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    driver.step(1);
    // Compared exactly: the last step has to land on the target itself, not on a sum of rounded
    // fractions.
    EXPECT_EQ(n->getPosition(), Vec2(100, 200));
    // A finished action leaves the running count in the step that finishes it.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST(ActionTiming, ActionStartedDuringAFrameFirstAdvancesInTheNext)
{
    TestDriver driver;
    Node* n = addNode(driver);
    // Starts its move from inside a frame. The flag keeps later frames from starting another move,
    // which would begin anew from wherever the node had got to.
    struct Starter : public Node {
        void onBeforeDraw() override
        {
            if (!started) {
                started = true;
                runAction(MoveTo::create(1.0f, Vec2(100, 0)));
            }
        }
        bool started = false;
    };
    auto* starter = new Starter();
    // Gives up the reference that new left here, so that the parent's reference is the one that
    // keeps the node.
    starter->autorelease();
    n->addChild(starter);
    driver.step(1);
    // The frame that started the move must not advance it as well; the second frame then gives
    // 0.05 of 100, which is 5.
    EXPECT_EQ(starter->getPositionX(), 0.0f);
    driver.step(1);
    EXPECT_NEAR(starter->getPositionX(), 5.0f, 1e-3);
}

// If the second move had read its start when it was created, it would run from x = 0 and show x =
// 3.6 after its first 0.03 s instead of staying at 12.
TEST(ActionTiming, SequencePassesLeftoverTimeOnAndReadsStartValuesWhenEachStepStarts)
{
    TestDriver driver;
    Node* n = addNode(driver);
    // 0.12 s does not fit whole frames: the move after it starts mid-frame with the rest.
    n->runAction(Sequence::create(MoveTo::create(0.12f, Vec2(12, 0)), MoveTo::create(0.1f, Vec2(12, 10)), nullptr));
    // 0.10 s of 0.12 s gives 12 * 10/12 = 10.
    driver.step(2);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-3);
    driver.step(1);
    // 0.15 s in: the first move is done and the second has run 0.03 s of its 0.1 s from (12, 0).
    EXPECT_NEAR(n->getPositionX(), 12.0f, 1e-4);
    EXPECT_NEAR(n->getPositionY(), 3.0f, 1e-3);
    // Five frames are 0.25 s, past the 0.22 s that both moves need together.
    driver.step(2);
    EXPECT_EQ(n->getPosition(), Vec2(12, 10));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST(ActionTiming, DelayThenCallFunctionCallsOnceWhenReached)
{
    TestDriver driver;
    Node* n = addNode(driver);
    int calls = 0;
    n->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([&calls] { ++calls; }), nullptr));
    // Five frames reach 0.25 s of the 0.3 s delay; the sixth completes it, and the call follows in
    // that same frame.
    driver.step(5);
    EXPECT_EQ(calls, 0);
    driver.step(1);
    EXPECT_EQ(calls, 1);
    driver.step(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// Starting an action changes nothing by itself, even when its duration is zero: the call and the
// skew both wait for the next step.
TEST(ActionTiming, ZeroDurationFinishesAtItsFirstStep)
{
    TestDriver driver;
    Node* n = addNode(driver);
    int calls = 0;
    n->runAction(CallFunc::create([&calls] { ++calls; }));
    n->runAction(SkewTo::create(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(n->getSkewY(), 0.0f);
    driver.step(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getSkewY(), 5.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST(ActionTiming, SpawnLastsAsLongAsItsLongestMember)
{
    TestDriver driver;
    Node* n = addNode(driver);
    n->runAction(Spawn::create(ScaleTo::create(0.1f, 1.1f), FadeTo::create(0.3f, 200), nullptr));
    // After 0.1 s the scale is done but the fade has 0.2 s left. The spawn counts as one running
    // action until its longest member ends.
    driver.step(2);
    EXPECT_FLOAT_EQ(n->getScale(), 1.1f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    driver.step(4);
    EXPECT_EQ(n->getOpacity(), 200);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// The second step touches only the scale, so the opacity reached in the first must still be there
// at the end.
TEST(ActionTiming, PopupPopEndsAtScaleOneAndOpacity200)
{
    TestDriver driver;
    Node* n = addNode(driver);
    n->setOpacity(0);
    n->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.1f, 1.1f), FadeTo::create(0.1f, 200), nullptr),
                                  ScaleTo::create(0.1f, 1.0f), nullptr));
    driver.step(2);
    EXPECT_FLOAT_EQ(n->getScale(), 1.1f);
    EXPECT_EQ(n->getOpacity(), 200);
    driver.step(2);
    EXPECT_FLOAT_EQ(n->getScale(), 1.0f);
    EXPECT_EQ(n->getOpacity(), 200);
}

// One round lasts 20 frames: full opacity after 10, none after 20, and half of the next fade,
// 127.5, after 25. The last check comes after 220 frames, exactly eleven rounds, so time lost or
// gained at each restart would show as an opacity other than 0.
TEST(ActionTiming, RepeatForeverRestartsAndNeverFinishes)
{
    TestDriver driver;
    Node* n = addNode(driver);
    n->setOpacity(0);
    n->runAction(RepeatForever::create(Sequence::create(FadeIn::create(0.5f), FadeOut::create(0.5f), nullptr)));
    driver.step(10);
    EXPECT_EQ(n->getOpacity(), 255);
    driver.step(10);
    EXPECT_EQ(n->getOpacity(), 0);
    driver.step(5);
    EXPECT_NEAR(n->getOpacity(), 128, 1);
    driver.step(195);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(n->getOpacity(), 0);
}

TEST(ActionTiming, RotateByRepeatedKeepsTurning)
{
    TestDriver driver;
    Node* n = addNode(driver);
    n->runAction(RepeatForever::create(RotateBy::create(5.0f, 360.0f)));
    driver.stepFor(2.5f);
    EXPECT_NEAR(n->getRotation(), 180.0f, 1e-2);
    driver.stepFor(5.0f);
    // 7.5 s in all is one and a half turns. The remainder is compared, so a rotation that goes on
    // growing to 540 passes just as 180 does.
    EXPECT_NEAR(std::fmod(n->getRotation(), 360.0f), 180.0f, 1e-2);
}

// The turn is the difference between target and start, folded into [-180, 180). From 350 to 10 the
// difference of -340 becomes +20, so halfway the node stands at 360. At the end it must read 10,
// not 370: the final step stores the target as it was given.
TEST(ActionTiming, RotateToTakesTheShorterWayAndEndsExactlyAtTheTarget)
{
    struct Case {
        float start, target, atHalf;
    };
    const Case cases[] = {
        {0.0f, 360.0f, 0.0f},      // a full turn is no turn: a card moving to the table does not spin
        {0.0f, -180.0f, -90.0f},   // -180 folds to -180 (the range is [-180, 180))
        {0.0f, 180.0f, -90.0f},    // +180 folds to -180 as well
        {350.0f, 10.0f, 360.0f},   // forward through 360
        {10.0f, 350.0f, 0.0f},     // backward through 0
        {360.0f, 0.0f, 360.0f},
        {0.0f, 90.0f, 45.0f},
    };
    for (const Case& c : cases) {
        // A new driver for each case, so no node or action of an earlier case is left running.
        TestDriver driver;
        Node* n = addNode(driver);
        n->setRotation(c.start);
        n->runAction(RotateTo::create(1.0f, c.target));
        driver.step(10);
        EXPECT_NEAR(n->getRotation(), c.atHalf, 1e-3) << c.start << " -> " << c.target;
        driver.step(10);
        EXPECT_EQ(n->getRotation(), c.target) << c.start << " -> " << c.target;
    }
}

TEST(ActionTiming, EasingShapes)
{
    // Sine out: sin(t pi / 2). Elastic in with period 0.9: -2^(10(t-1)) sin((t - 1 - 0.225) 2 pi / 0.9).
    auto elasticIn = [](double t) {
        // The shift of 0.225 is a quarter of the period, which makes the curve reach exactly 1 at
        // t = 1. At t = 0.5 the power is 1/32 and the sine about 0.94, so the move stands near
        // -2.9, behind its start.
        double u = t - 1.0;
        return -std::pow(2.0, 10.0 * u) * std::sin((u - 0.225) * 2.0 * M_PI / 0.9);
    };
    // t is the frame count divided by the 20 frames of the one-second move.
    struct Case {
        int frames;
        double t;
    };
    const Case cases[] = {{2, 0.1}, {5, 0.25}, {10, 0.5}, {15, 0.75}, {18, 0.9}};
    for (const Case& c : cases) {
        TestDriver driver;
        Node* sine = addNode(driver);
        Node* elastic = addNode(driver);
        sine->runAction(EaseSineOut::create(MoveTo::create(1.0f, Vec2(100, 0))));
        elastic->runAction(EaseElasticIn::create(MoveTo::create(1.0f, Vec2(100, 0)), 0.9f));
        driver.step(c.frames);
        EXPECT_NEAR(sine->getPositionX(), 100.0 * std::sin(c.t * M_PI / 2.0), 1e-2) << c.t;
        EXPECT_NEAR(elastic->getPositionX(), 100.0 * elasticIn(c.t), 1e-2) << c.t;
        // Runs what is left of the second; both curves must then end on the target exactly.
        driver.step(20 - c.frames);
        EXPECT_EQ(sine->getPositionX(), 100.0f);
        EXPECT_EQ(elastic->getPositionX(), 100.0f);
    }
}

// Four steps a second over one second make four steps of 25.
TEST(ActionTiming, StepsHoldEachValueAndEndExactly)
{
    TestDriver driver;
    // Shorter frames give 100 samples, so each step is held over many frames and a value between
    // two steps would be noticed.
    driver.setFrameDt(0.01f);
    Node* n = addNode(driver);
    EaseSteps* steps = EaseSteps::createAtRate(MoveTo::create(1.0f, Vec2(100, 0)), 4.0f);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->getSteps(), 4);
    n->runAction(steps);
    std::vector<float> seen;
    for (int i = 0; i < 100; ++i) {
        driver.step(1);
        // Records a value only when it differs from the last one, so a drifting value would add
        // entries and fail the comparison.
        if (seen.empty() || seen.back() != n->getPositionX()) {
            seen.push_back(n->getPositionX());
        }
    }
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 25.0f, 50.0f, 75.0f, 100.0f}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    // 0.01 s at 15 steps a second is 0.15 of a step, which must be raised to one.
    EXPECT_EQ(EaseSteps::createAtRate(MoveTo::create(0.01f, Vec2()), 15.0f)->getSteps(), 1) << "at least one";
    EXPECT_EQ(EaseSteps::create(nullptr, 3), nullptr);
}

TEST(ActionTiming, ElasticInWindsBackBeforeItGoes)
{
    TestDriver driver;
    Node* n = addNode(driver);
    n->runAction(EaseElasticIn::create(MoveTo::create(1.0f, Vec2(100, 0)), 0.9f));
    // Follows the lowest point over the 19 frames before the end. The curve is deepest near frame
    // 13, at about -6.8, well under the limit of -1.
    float lowest = 0.0f;
    for (int i = 0; i < 19; ++i) {
        driver.step(1);
        lowest = std::min(lowest, n->getPositionX());
    }
    EXPECT_LT(lowest, -1.0f);
    driver.step(1);
    EXPECT_EQ(n->getPositionX(), 100.0f);
}

TEST(ActionTiming, BezierStartsWhereTheNodeIsAndEndsAtTheEndPoint)
{
    TestDriver driver;
    Node* n = addNode(driver, Vec2(10, 20));
    // The two control points come first and the end point last, all as positions in the parent and
    // not as offsets from the node.
    BezierConfig config{Vec2(10, 200), Vec2(90, 200), Vec2(90, 20)};
    n->runAction(BezierTo::create(0.5f, config));
    driver.step(5);
    // At t = 0.5 a symmetric hop is at its top: x midway, y = 0.25*20 + 0.75*200.
    EXPECT_NEAR(n->getPositionX(), 50.0f, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 0.25f * 20.0f + 0.75f * 200.0f, 1e-3);
    driver.step(5);
    EXPECT_EQ(n->getPosition(), Vec2(90, 20));
}

// The factor applies to the scale the node has when the action starts: 2.0 * 0.8 = 1.6. The tint
// runs beside it, ends after 0.3 s and must keep its colour while the scaling goes on.
TEST(ActionTiming, ScaleByMultipliesTheScaleAtStartAndTintReachesItsColour)
{
    TestDriver driver;
    Node* n = addNode(driver);
    n->setScale(2.0f);
    n->runAction(ScaleBy::create(0.9f, 0.8f));
    n->runAction(TintTo::create(0.3f, 255, 0, 0));
    driver.stepFor(0.9f);
    EXPECT_FLOAT_EQ(n->getScale(), 1.6f);
    EXPECT_EQ(n->getColor(), Color3B::RED);
}

TEST(ActionTiming, CardTurnSequenceTimings)
{
    // The side shown waits 0.7 + 0.35 s, then scales back while its skew jumps to 5 and returns.
    TestDriver driver;
    Node* front = addNode(driver);
    front->setScale(0.0f, 1.0f);
    front->runAction(Sequence::create(
        DelayTime::create(0.7f), DelayTime::create(0.35f),
        Spawn::create(ScaleTo::create(0.35f, 1.0f, 1.0f),
                      Sequence::create(SkewTo::create(0.0f, 0.0f, 5.0f), SkewTo::create(0.35f, 0.0f, 0.0f), nullptr),
                      nullptr),
        nullptr));
    driver.stepFor(1.05f);
    EXPECT_EQ(front->getScaleX(), 0.0f);
    // The first frame after the wait takes the zero-length skew to 5 and already spends 0.05 s on
    // the way back, leaving about 4.3, while the scale is at about 0.14.
    driver.step(1);
    EXPECT_GT(front->getSkewY(), 0.0f);
    EXPECT_GT(front->getScaleX(), 0.0f);
    // This makes 1.45 s in all, one frame past the 1.4 s that the sequence lasts.
    driver.stepFor(0.35f);
    EXPECT_EQ(front->getScaleX(), 1.0f);
    EXPECT_EQ(front->getSkewY(), 0.0f);
    EXPECT_EQ(front->getNumberOfRunningActions(), 0u);
}

TEST(ActionControl, StopOneKeptActionAndRunItAgain)
{
    TestDriver driver;
    Node* n = addNode(driver);
    // This reference keeps the action alive after it is stopped, so the same object can be run a
    // second time.
    RefPtr<Action> spin(RepeatForever::create(RotateBy::create(5.0f, 360.0f)));
    n->runAction(spin.get());
    driver.step(10);
    float turned = n->getRotation();
    n->stopAction(spin.get());
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    driver.step(10);
    EXPECT_EQ(n->getRotation(), turned);
    n->runAction(spin.get());
    driver.step(10);
    // The second run starts from the rotation it finds: 36 degrees from the first half second,
    // then 36 more.
    EXPECT_NEAR(n->getRotation(), 2.0f * turned, 1e-2);
}

TEST(ActionControl, RemovalWithCleanupStopsActionsAndWithoutItHoldsThem)
{
    TestDriver driver;
    Node* parent = addNode(driver);
    // The test's own reference keeps the node alive while it has no parent.
    RefPtr<Node> kept(Node::create());
    parent->addChild(kept.get());
    kept->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
    driver.step(2);
    kept->removeFromParentAndCleanup(false);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    driver.step(4);
    EXPECT_NEAR(kept->getPositionX(), 10.0f, 1e-3);  // held while not running
    parent->addChild(kept.get());
    // The move goes on from 0.1 s to 0.2 s. Had the four frames outside the scene counted, x would
    // be 40 here.
    driver.step(2);
    EXPECT_NEAR(kept->getPositionX(), 20.0f, 1e-3);
    kept->removeFromParent();
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
}

// The three frames before the node joins the scene must not use up the move: five frames after
// joining give 25, where counting all eight would give 40.
TEST(ActionControl, ActionsOnANodeNotYetRunningWaitUntilItIs)
{
    TestDriver driver;
    RefPtr<Node> n(Node::create());
    n->runAction(MoveTo::create(0.5f, Vec2(50, 0)));
    driver.step(3);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    driver.add(n.get());
    driver.step(5);
    EXPECT_NEAR(n->getPositionX(), 25.0f, 1e-3);
    driver.step(5);
    EXPECT_EQ(n->getPositionX(), 50.0f);
}

// The sequence takes its own node out of the scene with a step still to come. The node may be gone
// after that, so the test looks at the scene's child count and does not touch n again.
TEST(ActionControl, CallbackThatRemovesItsNodeIsSafe)
{
    TestDriver driver;
    Node* n = addNode(driver);
    n->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), MoveTo::create(1.0f, Vec2(9, 9)),
                                  nullptr));
    driver.step(3);
    EXPECT_EQ(driver.scene()->getChildrenCount(), 0u);
}

TEST(ActionControl, PausedDirectorHoldsActionsAndStoppedLoopRunsNothing)
{
    TestDriver driver;
    Node* n = addNode(driver);
    n->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
    driver.director()->pause();
    driver.step(5);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    driver.director()->resume();
    driver.director()->stopAnimation();
    driver.step(5);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    // The five paused frames are counted, the five after stopAnimation are not.
    EXPECT_EQ(driver.director()->getTotalFrames(), 5u);
    driver.director()->startAnimation();
    driver.step(5);
    // Only these last five frames move the node; time spent paused or stopped is not made up.
    EXPECT_NEAR(n->getPositionX(), 25.0f, 1e-3);
}

TEST(ActionControl, ScheduledUpdateGetsTheFrameStepWhileRunning)
{
    TestDriver driver;
    struct Ticker : public Node {
        void update(float dt) override { total += dt; }
        float total = 0.0f;
    };
    auto* t = new Ticker();
    t->autorelease();
    // Keeps the node through the first two frames, when it has no parent to hold it after the
    // autorelease.
    RefPtr<Node> keep(t);
    t->scheduleUpdate();
    driver.step(2);
    // Scheduling alone brings no updates; they begin once the node is in the running scene.
    EXPECT_EQ(t->total, 0.0f);
    driver.add(t);
    driver.step(4);
    EXPECT_NEAR(t->total, 0.2f, 1e-6);
    t->unscheduleUpdate();
    driver.step(4);
    EXPECT_NEAR(t->total, 0.2f, 1e-6);
}
