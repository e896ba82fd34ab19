/*
 * Plays touches, keys, app lifecycle events and queued tasks through a TestDriver and checks who
 * hears them and in which order. The layers write one short line per callback into a log owned by
 * the test, which is then compared with the expected lines. One-at-a-time handlers are asked
 * first, front to back; a claim brings the rest of that touch to the claimer and, unless
 * swallowing is turned off, hides it from everyone behind, all-touch handlers included. Several
 * tests change the scene tree from inside a handler, so the dispatcher must cope with nodes that
 * vanish in mid-dispatch. The log is declared before the driver because layers keep a bare pointer
 * to it.
 */
#include "engine/Application.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/TouchDispatcher.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <thread>

using namespace engine;

namespace {

// A one-at-a-time handler that claims touches inside its content rectangle, like a card.
class Target : public Layer {
public:
    // The result is autoreleased, so the caller has to add it to a parent or hold it in a RefPtr
    // before the frame ends. The log is borrowed and must outlive the layer's last callback.
    static Target* make(const std::string& name, std::vector<std::string>* log, const Size& size = Size(100, 60))
    {
        auto* t = new Target();
        t->init();
        t->setName(name);
        t->m_log = log;
        t->setContentSize(size);
        // Makes the position mean the anchor point, here the middle: a 100 x 60 card at (400, 300)
        // covers x 350 to 450 and y 270 to 330. The coordinates in the tests below count on this.
        t->ignoreAnchorPointForPosition(false);
        t->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
        t->setTouchEnabled(true);
        t->autorelease();
        return t;
    }
    bool onTouchBegan(Touch* touch, Event*) override
    {
        // The touch is brought into the layer's own space, so the plain content rectangle can be
        // used whatever the rotation, scale or parent.
        bool inside = Rect(Vec2::ZERO, getContentSize()).containsPoint(convertTouchToNodeSpace(touch));
        if (inside || claimEverything) {
            m_log->push_back(getName() + " began");
        }
        // Returning true makes this layer the claimer, and the later moved, ended or cancelled
        // calls follow from that. A declined touch leaves no line in the log.
        return inside || claimEverything;
    }
    void onTouchMoved(Touch*, Event*) override { m_log->push_back(getName() + " moved"); }
    void onTouchEnded(Touch*, Event*) override
    {
        // Logged before the hook runs, because the hook may take this layer out of the scene.
        m_log->push_back(getName() + " ended");
        if (onEnd) {
            onEnd();
        }
    }
    void onTouchCancelled(Touch*, Event*) override { m_log->push_back(getName() + " cancelled"); }
    void onKeyReleased(int keyCode, Event*) override { m_log->push_back(getName() + " key " + std::to_string(keyCode)); }
    // Claims a touch at any point, like a modal popup that covers the screen whatever its own
    // size.
    bool claimEverything = false;
    // Optional hook run at the end of a claimed touch; it may change the scene tree.
    std::function<void()> onEnd;

    // Not owned. It has to be set before the first touch or key arrives, since the handlers write
    // through it without a check.
    std::vector<std::string>* m_log = nullptr;
};

// An all-touch handler, like the card table's gesture layer.
class Gestures : public Layer {
public:
    // Sets no touch mode, so the layer stays with the default of hearing all touches together, and
    // it cannot claim one.
    static Gestures* make(std::vector<std::string>* log)
    {
        auto* g = new Gestures();
        g->init();
        g->m_log = log;
        g->setTouchEnabled(true);
        g->autorelease();
        return g;
    }
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override
    {
        m_log->push_back("all began " + std::to_string(touches.size()));
    }
    void onTouchesMoved(const std::vector<Touch*>&, Event*) override { m_log->push_back("all moved"); }
    void onTouchesEnded(const std::vector<Touch*>&, Event*) override { m_log->push_back("all ended"); }

private:
    std::vector<std::string>* m_log = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(TouchDispatch, HitTestFollowsRotationAndScale)
{
    Log log;
    TestDriver driver;
    Target* card = driver.add(Target::make("card", &log));
    card->setPosition(400, 300);
    card->setRotation(90.0f);  // now 60 wide and 100 high on screen
    card->setScale(2.0f);      // 120 x 200
    struct Case {
        Vec2 point;
        bool hit;
    };
    // The turned card covers x 340 to 460 and y 200 to 400. So x 455 hits and 465 misses, y 395
    // hits and 405 misses. The point (490, 300) would hit if the scale were applied without the
    // rotation, as the card would then reach from x 300 to 500.
    const Case cases[] = {
        {{400, 300}, true}, {{455, 300}, true}, {{465, 300}, false},
        {{400, 395}, true}, {{400, 405}, false}, {{490, 300}, false},
    };
    for (const Case& c : cases) {
        log.clear();
        // A tap returns true when some handler claimed it.
        EXPECT_EQ(driver.tap(c.point), c.hit) << c.point.x << "," << c.point.y;
    }

    // Halfway through a turn a card has no width: nothing hits it, not even a point that lies in
    // its content rectangle read as window coordinates.
    card->setRotation(0.0f);
    // A zero scale cannot be undone, so there is no valid way to bring a window point into the
    // card's space.
    card->setScale(0.0f, 1.0f);
    for (const Vec2& point : {Vec2(400, 300), Vec2(50, 30)}) {
        EXPECT_FALSE(driver.tap(point)) << point.x << "," << point.y;
    }
    // The last case in the table is a miss, so the log was already empty before the two taps on
    // the flat card.
    EXPECT_TRUE(log.empty());
}

TEST(TouchDispatch, LaterPopupSwallowsTouchesOverAnEarlierOne)
{
    Log log;
    TestDriver driver;
    driver.add(Gestures::make(&log));
    Target* screen = driver.add(Target::make("screen", &log, Size(1280, 720)));
    screen->setPosition(640, 360);
    Target* first = Target::make("first", &log);
    first->claimEverything = true;
    // Both popups share the order 6000, so only the order of adding can decide between them: the
    // one added last is in front.
    driver.add(first, 6000);
    Target* second = Target::make("second", &log);
    second->claimEverything = true;
    driver.add(second, 6000);
    driver.tap(Vec2(10, 10));
    // Neither the first popup, the screen nor the gesture layer may appear here, as the claim
    // swallows the touch in both phases.
    EXPECT_EQ(log, (Log{"second began", "second ended"}));
    log.clear();
    second->removeFromParent();
    // Two steps give two moves. With the second popup gone, the first takes over at once, without
    // a frame in between.
    driver.drag(Vec2(10, 10), Vec2(100, 10), 2);
    EXPECT_EQ(log, (Log{"first began", "first moved", "first moved", "first ended"}));
    log.clear();
    first->removeFromParent();
    screen->setSwallowsTouches(false);
    driver.tap(Vec2(10, 10));
    // An unswallowed claim still lets the all-touch handler see the touch.
    EXPECT_EQ(log, (Log{"screen began", "all began 1", "screen ended", "all ended"}));
}

TEST(TouchDispatch, ChildrenAreAskedBeforeTheirParentAndHiddenOrDisabledOnesAreSkipped)
{
    Log log;
    TestDriver driver;
    Target* parent = driver.add(Target::make("parent", &log, Size(1280, 720)));
    // Centred in a 1280 x 720 window, the parent's corner falls on the window's origin, so the
    // child's position (100, 100) is also its window position.
    parent->setPosition(640, 360);
    Target* child = Target::make("child", &log);
    child->setPosition(100, 100);
    parent->addChild(child);
    driver.tap(Vec2(100, 100));
    // Only the first line matters, as it shows who was asked first.
    EXPECT_EQ(log.front(), "child began");
    log.clear();
    child->setVisible(false);
    driver.tap(Vec2(100, 100));
    EXPECT_EQ(log.front(), "parent began");
    log.clear();
    child->setVisible(true);
    // The child is made visible again first, so that this case tests the disabled state alone.
    child->setTouchEnabled(false);
    driver.tap(Vec2(100, 100));
    EXPECT_EQ(log.front(), "parent began");
}

TEST(TouchDispatch, OneTouchAtATimeAndClaimersGetTheRest)
{
    Log log;
    TestDriver driver;
    Target* a = driver.add(Target::make("a", &log));
    a->setPosition(100, 100);
    EXPECT_TRUE(driver.touchBegan(Vec2(100, 100)));
    // A second finger, with id 1, is turned away while the first is down, although it lands on the
    // same card.
    EXPECT_FALSE(driver.director()->getTouchDispatcher()->touchBegan(1, Vec2(100, 100)));
    // The card covers x 50 to 150, so (500, 500) is far outside it. A claimer is not hit-tested
    // again and still hears the move and the cancel.
    driver.touchMoved(Vec2(500, 500));
    driver.touchCancelled(Vec2(500, 500));
    EXPECT_EQ(log, (Log{"a began", "a moved", "a cancelled"}));
    EXPECT_FALSE(driver.director()->getTouchDispatcher()->isTouchActive());
}

TEST(TouchDispatch, HandlerThatRemovesItsOwnPopupSurvivesItsCallback)
{
    Log log;
    TestDriver driver;
    Node* popup = driver.add(Node::create());
    Target* button = Target::make("button", &log);
    button->setPosition(100, 100);
    popup->addChild(button);
    // The hook is a member of the button, so freeing the button here would also destroy the
    // function that is running. The dispatcher has to keep the button alive until the callback
    // returns.
    button->onEnd = [&] {
        // Like a popup's OK that changes the scene: everything above the button goes.
        driver.scene()->removeAllChildren();
        // Writes to the button after its parent has let go of it, which would touch freed memory
        // if nothing else held it.
        button->setName("still alive");
    };
    driver.tap(Vec2(100, 100));
    EXPECT_EQ(driver.scene()->getChildrenCount(), 0u);
    // One more frame must pass without anything reaching for the removed nodes.
    driver.step(1);
}

TEST(KeyDispatch, BackKeyReachesEveryRunningKeyboardLayer)
{
    Log log;
    TestDriver driver;
    Target* menu = driver.add(Target::make("menu", &log));
    Target* hud = driver.add(Target::make("hud", &log));
    Target* deaf = driver.add(Target::make("deaf", &log));
    menu->setKeyboardEnabled(true);
    hud->setKeyboardEnabled(true);
    (void)deaf;
    // Held by a reference but never added to the scene: keyboard input needs a layer that is both
    // enabled and in the running scene.
    RefPtr<Target> offstage(Target::make("offstage", &log));
    offstage->setKeyboardEnabled(true);
    driver.keyRelease(KEY_BACK);
    // The layer added last hears the key first, and hearing it does not stop it from going on to
    // the next. The layer that never enabled its keyboard stays silent.
    EXPECT_EQ(log, (Log{"hud key 8", "menu key 8"}));

    // Hidden is off the screen, not out of hearing: a hidden layer, or one under a hidden parent,
    // still hears the back key.
    log.clear();
    hud->setVisible(false);
    // Added last, so its child comes first in the expected log even though the panel itself is
    // hidden.
    Layer* panel = driver.add(Layer::create());
    Target* inner = Target::make("inner", &log);
    inner->setKeyboardEnabled(true);
    panel->addChild(inner);
    panel->setVisible(false);
    driver.keyRelease(KEY_BACK);
    EXPECT_EQ(log, (Log{"inner key 8", "hud key 8", "menu key 8"}));
}

// A handler that replaces the scene in the middle of a touch ends that touch: nothing after it
// hears the touch, in the old scene or the new one (whose gesture layer never saw it begin).
TEST(TouchDispatch, ASceneReplacedByAHandlerEndsTheTouchForEveryoneElse)
{
    const Event::Type phases[] = {Event::Type::TOUCH_BEGAN, Event::Type::TOUCH_MOVED, Event::Type::TOUCH_ENDED};
    // Each phase gets a fresh log, driver and pair of scenes, because the scene change uses them
    // up.
    for (Event::Type phase : phases) {
        Log log;
        TestDriver driver;
        // Reads the touch it is handed, as a gesture layer does.
        struct Reader : public Layer {
            Log* log = nullptr;
            void onTouchesBegan(const std::vector<Touch*>& t, Event*) override { note("began", t); }
            void onTouchesMoved(const std::vector<Touch*>& t, Event*) override { note("moved", t); }
            void onTouchesEnded(const std::vector<Touch*>& t, Event*) override { note("ended", t); }
            void note(const std::string& what, const std::vector<Touch*>& t)
            {
                // Reading the location makes a stale touch show up, not just an unwanted call. A
                // wrongly delivered first touch would log "next began 10".
                log->push_back(getName() + " " + what + " " + std::to_string(static_cast<int>(t.front()->getLocation().x)));
            }
        };
        auto* next = Scene::create();
        auto* reader = new Reader();
        reader->init();
        reader->log = &log;
        reader->setName("next");
        reader->setTouchEnabled(true);
        reader->autorelease();
        next->addChild(reader);
        // A claim that does not swallow, whose handler for `phase` leaves for the next scene.
        struct Changer : public Target {
            Scene* next = nullptr;
            Event::Type phase = Event::Type::TOUCH_BEGAN;
            void change(Event* event)
            {
                // The event's own type picks the phase, so the same check serves all three
                // handlers and fires in just one of them.
                if (event->getType() == phase) {
                    Director::getInstance()->replaceScene(next);
                }
            }
            bool onTouchBegan(Touch* t, Event* e) override
            {
                Target::onTouchBegan(t, e);
                change(e);
                return true;
            }
            void onTouchMoved(Touch* t, Event* e) override
            {
                Target::onTouchMoved(t, e);
                change(e);
            }
            void onTouchEnded(Touch* t, Event* e) override
            {
                Target::onTouchEnded(t, e);
                change(e);
            }
        };
        auto* changer = new Changer();
        changer->init();
        changer->setName("changer");
        changer->claimEverything = true;
        changer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
        changer->setTouchEnabled(true);
        // Without swallowing, the touch would normally go on to all-touch handlers, which gives
        // the next scene's reader the chance to hear it by mistake.
        changer->setSwallowsTouches(false);
        changer->next = next;
        changer->phase = phase;
        changer->autorelease();
        changer->m_log = &log;
        driver.add(changer);
        driver.touchBegan(Vec2(10, 10));
        driver.touchMoved(Vec2(20, 20));
        driver.touchEnded(Vec2(30, 30));
        // The log stops at the phase that changes the scene: one line for began, two for moved,
        // three for ended. The driver still sends the remaining phases, and they must reach
        // nobody.
        Log expected{"changer began"};
        if (phase != Event::Type::TOUCH_BEGAN) {
            expected.push_back("changer moved");
        }
        if (phase == Event::Type::TOUCH_ENDED) {
            expected.push_back("changer ended");
        }
        EXPECT_EQ(log, expected) << static_cast<int>(phase);
        EXPECT_FALSE(driver.director()->getTouchDispatcher()->isTouchActive());
    }
}

TEST(TouchDispatch, ASceneReplacedWhenATouchBeginsLeavesNoClaimerBehind)
{
    Log log;
    TestDriver driver;
    Target* below = driver.add(Target::make("below", &log, Size(1280, 720)));
    below->claimEverything = true;
    // The claim and the scene change come from one began handler.
    struct Leaver : public Layer {
        bool onTouchBegan(Touch*, Event*) override
        {
            Director::getInstance()->replaceScene(Scene::create());
            return true;
        }
    };
    auto* leaver = new Leaver();
    leaver->init();
    leaver->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    leaver->setTouchEnabled(true);
    leaver->autorelease();
    // Order 1 puts it in front of the full-screen layer, so it is asked first.
    driver.add(leaver, 1);
    RefPtr<Layer> held(leaver);
    // Lets a frame end, which drops the autorelease reference. Otherwise the count checked below
    // would include it.
    driver.step();
    // The claim is still reported as taken, yet the scene change has already ended the touch, so
    // no claimer may remain.
    EXPECT_TRUE(driver.touchBegan(Vec2(640, 360)));
    EXPECT_FALSE(driver.director()->getTouchDispatcher()->isTouchActive());
    EXPECT_TRUE(driver.director()->getTouchDispatcher()->getClaimers().empty());
    // The old scene's layers are held by nothing of the dispatcher.
    EXPECT_EQ(held->getReferenceCount(), 1u);
    driver.touchEnded(Vec2(640, 360));
    // The layer behind covers the same point and claims everything, so an empty log shows it was
    // asked neither at the start nor at the end.
    EXPECT_TRUE(log.empty());
}

TEST(DirectorServices, UiThreadTasksFromOtherThreadsRunAtTheNextFrame)
{
    TestDriver driver;
    int ran = 0;
    std::thread worker([&ran] { Director::getInstance()->runOnUiThread([&ran] { ++ran; }); });
    // Joining first makes sure the task is queued before the count is read, so a zero means it is
    // waiting for a frame and not that the thread is late.
    worker.join();
    EXPECT_EQ(ran, 0);
    driver.step(1);
    EXPECT_EQ(ran, 1);
    driver.step(1);
    // A task leaves the queue when it runs, so a second frame does not repeat it.
    EXPECT_EQ(ran, 1);
}

TEST(DirectorServices, RunningSceneIsThereAtOnceAndLifecycleHooksAndUrlsAreRecorded)
{
    TestDriver driver;
    struct App : public Application {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override
        {
            ++background;
            Director::getInstance()->stopAnimation();
        }
        void applicationWillEnterForeground() override
        {
            ++foreground;
            Director::getInstance()->startAnimation();
        }
        int background = 0;
        // The static calls below reach this local object without being handed it, as its counters
        // show.
        int foreground = 0;
    } app;
    Scene* s = Scene::create();
    driver.runScene(s);
    // Checked without a step in between, so the scene must be in place as soon as the call
    // returns.
    EXPECT_EQ(driver.director()->getRunningScene(), s);
    Application::enterBackground();
    EXPECT_FALSE(driver.director()->isAnimating());
    Application::enterForeground();
    EXPECT_EQ(app.background, 1);
    EXPECT_EQ(app.foreground, 1);
    EXPECT_TRUE(Application::openURL("https://example.org/store"));
    EXPECT_EQ(Application::getOpenedUrls(), (std::vector<std::string>{"https://example.org/store"}));
    driver.director()->end();
    EXPECT_TRUE(driver.director()->isEndRequested());
}

TEST(TouchDispatch, AHandlerMayDisableAnotherDuringDispatch)
{
    Log log;
    TestDriver driver;
    Target* lower = driver.add(Target::make("lower", &log));
    lower->setPosition(100, 100);
    lower->claimEverything = true;
    struct Disabler : public Target {
        bool onTouchBegan(Touch* touch, Event* event) override
        {
            // The lower layer is disabled before its turn comes, so the dispatcher has to look at
            // the enabled state when it reaches a handler and not only when the touch arrives.
            victim->setTouchEnabled(false);
            Target::onTouchBegan(touch, event);
            // Declines although the base handler has logged a claim, so the touch goes on to the
            // next layer.
            return false;
        }
        Layer* victim = nullptr;
        void setLog(std::vector<std::string>* log) { m_log = log; }
    };
    auto* upper = new Disabler();
    upper->init();
    upper->setName("upper");
    upper->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    upper->setTouchEnabled(true);
    upper->claimEverything = true;
    upper->victim = lower;
    upper->setLog(&log);
    upper->autorelease();
    driver.add(upper);
    // The upper handler looks, disables the lower one and declines: nobody takes the touch.
    EXPECT_FALSE(driver.tap(Vec2(100, 100)));
    EXPECT_TRUE(std::find(log.begin(), log.end(), "lower began") == log.end());
}
