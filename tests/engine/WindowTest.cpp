#include "TestImages.h"

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Layer.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

using namespace engine;

namespace {

class Listener : public Layer {
public:
    static Listener* make()
    {
        auto* l = new Listener();
        l->init();
        l->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
        l->setTouchEnabled(true);
        l->setKeyboardEnabled(true);
        l->autorelease();
        return l;
    }
    bool onTouchBegan(Touch* touch, Event*) override
    {
        began = touch->getLocation();
        ++begins;
        return true;
    }
    void onTouchMoved(Touch* touch, Event*) override { moved = touch->getLocation(); }
    void onTouchEnded(Touch* touch, Event*) override
    {
        ended = touch->getLocation();
        ++ends;
    }
    void onTouchCancelled(Touch*, Event*) override { ++cancels; }
    void onKeyReleased(int keyCode, Event*) override { keys.push_back(keyCode); }
    Vec2 began{-1, -1};
    Vec2 ended{-1, -1};
    Vec2 moved{-1, -1};
    int begins = 0;
    int ends = 0;
    int cancels = 0;
    std::vector<int> keys;
};

class WindowedView : public ::testing::Test {
protected:
    void SetUp() override
    {
        enginetest::useTestAssets();
        // SDL's offscreen video driver gives real windows without a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The software renderer keeps GL drivers (and what they never free) out of the test.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Also keeps SDL from backing a plain window surface with an accelerated renderer. The
        // driver and both hints have to be set before initWindow, since SDL reads them when it
        // creates the video device and the renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Director::getInstance()->reset();
        Director::getInstance()->setWinSize(Size(200, 100));
        // Skipping here keeps the test body from running, but TearDown still resets the director.
        if (!Director::getInstance()->initWindow("test", Size(400, 200))) {
            GTEST_SKIP() << "no window available";
        }
    }
    void TearDown() override { Director::getInstance()->reset(); }
};

// SDL copies the event into its queue, so the caller may change and push the same variable again.
void push(SDL_Event e)
{
    SDL_PushEvent(&e);
}

// A finger at a share of the window's width and height (from the top left).
void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
}

// A mouse button as SDL reports it; `which` is SDL_TOUCH_MOUSEID for one it makes up from a finger.
void pushButton(Uint32 type, int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

void endLoop()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
}

}  // namespace

TEST_F(WindowedView, DrawsScaledAndReadsBackTheFrame)
{
    Director* d = Director::getInstance();
    EXPECT_FALSE(d->isOffscreen());
    EXPECT_EQ(d->getFrameSize(), Size(400, 200));
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    LayerColor* half = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
    scene->addChild(half);
    // Draws the frame that the screenshot and both pixel reads rely on.
    d->step(0.05f);
    std::string path = enginetest::useTestAssets() + "window.png";
    ASSERT_TRUE(d->saveScreenshot(path));
    // The layer is 100 units wide and so covers pixels 0 to 200: x = 100 lies inside it, x = 300
    // on the bare background.
    Color4B left = d->readPixel(100, 100);
    Color4B right = d->readPixel(300, 100);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(right.r, 0);
}

TEST_F(WindowedView, MouseBecomesTouchesAndEscapeTheBackKeyAndTypingReachesTheBox)
{
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    Listener* listener = Listener::make();
    scene->addChild(listener);
    EditBox* box = EditBox::create(Size(100, 30), Scale9Sprite::create("frame9.png"));
    ASSERT_NE(box, nullptr);
    box->setPosition(150, 20);
    scene->addChild(box);
    box->beginEditing();

    // Typed first: the tap below lands outside the box and ends its editing.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "hi", sizeof text.text.text);
    push(text);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;  // pixels from the top left: units (50, 75)
    e.button.y = 50;
    push(e);
    // Everything else in the event stays as it was for the press, so the release is at the same
    // height, 20 pixels further right.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.x = 120;
    push(e);
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    SDL_Event quit{};
    // The queue keeps its order, so quitting goes last: the loop handles the input before it and
    // then returns.
    quit.type = SDL_QUIT;
    push(quit);
    d->mainLoop();

    EXPECT_TRUE(d->isEndRequested());
    // Units count upwards from the bottom while mouse pixels count down from the top: y = 100 - 50
    // / 2 = 75, and the release has x = 120 / 2 = 60.
    EXPECT_EQ(listener->began, Vec2(50, 75));
    EXPECT_EQ(listener->ended, Vec2(60, 75));
    EXPECT_EQ(listener->keys, (std::vector<int>{KEY_BACK}));
    EXPECT_STREQ(box->getText(), "hi");
    EXPECT_FALSE(box->isEditing());
}

namespace {

// A scene with a listener over the whole window, running.
Listener* listenOnANewScene()
{
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Listener* listener = Listener::make();
    scene->addChild(listener);
    return listener;
}

}  // namespace

// A phone's finger is the same one touch as the mouse: once, whichever way SDL reports it.
TEST_F(WindowedView, AFingerIsHeardOnceAsTheTouchAndFurtherFingersNotAtAll)
{
    Listener* listener = listenOnANewScene();
    // 400 x 200 window points over 200 x 100 units: a quarter across and down is (50, 75).
    pushFinger(SDL_FINGERDOWN, 5, 0.25f, 0.25f);
    // What SDL makes up from that finger for programs that only hear a mouse.
    pushButton(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_TOUCH_MOUSEID);
    // A second finger while the first is down.
    pushFinger(SDL_FINGERDOWN, 6, 0.75f, 0.75f);
    pushFinger(SDL_FINGERMOTION, 6, 0.7f, 0.7f);
    pushFinger(SDL_FINGERUP, 6, 0.7f, 0.7f);
    pushFinger(SDL_FINGERMOTION, 5, 0.375f, 0.5f);
    pushFinger(SDL_FINGERUP, 5, 0.375f, 0.5f);
    pushButton(SDL_MOUSEBUTTONUP, 120, 100, SDL_TOUCH_MOUSEID);
    endLoop();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(listener->begins, 1);
    EXPECT_EQ(listener->ends, 1);
    EXPECT_EQ(listener->began, Vec2(50, 75));
    EXPECT_EQ(listener->moved, Vec2(75, 50));
    EXPECT_EQ(listener->ended, Vec2(75, 50));
}

// A browser follows a tap with a mouse click of its own: not a second tap.
TEST_F(WindowedView, TheMouseClickThatEchoesATapIsNotHeard)
{
    Listener* listener = listenOnANewScene();
    pushFinger(SDL_FINGERDOWN, 5, 0.25f, 0.25f);
    pushFinger(SDL_FINGERUP, 5, 0.25f, 0.25f);
    pushButton(SDL_MOUSEBUTTONDOWN, 100, 50);
    pushButton(SDL_MOUSEBUTTONUP, 100, 50);
    endLoop();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(std::make_pair(listener->begins, listener->ends), std::make_pair(1, 1));
}

TEST_F(WindowedView, AFingerPutDownWhileTheMouseButtonIsHeldIsNotHeard)
{
    Listener* listener = listenOnANewScene();
    pushButton(SDL_MOUSEBUTTONDOWN, 200, 100);
    pushFinger(SDL_FINGERDOWN, 7, 0.1f, 0.1f);
    pushFinger(SDL_FINGERUP, 7, 0.1f, 0.1f);
    pushButton(SDL_MOUSEBUTTONUP, 200, 100);
    endLoop();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(std::make_pair(listener->begins, listener->ends), std::make_pair(1, 1));
    EXPECT_EQ(listener->began, Vec2(100, 50));
}

// A window that loses the input (the app sent to the background) never hears the finger come up:
// the touch is cancelled, and the next finger is heard.
TEST_F(WindowedView, LosingTheFocusCancelsTheTouchThatIsDown)
{
    Listener* listener = listenOnANewScene();
    pushFinger(SDL_FINGERDOWN, 5, 0.25f, 0.25f);
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(lost);
    pushFinger(SDL_FINGERDOWN, 8, 0.5f, 0.5f);
    pushFinger(SDL_FINGERUP, 8, 0.5f, 0.5f);
    endLoop();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(listener->cancels, 1);
    EXPECT_EQ(std::make_pair(listener->begins, listener->ends), std::make_pair(2, 1));
    EXPECT_EQ(listener->ended, Vec2(100, 50));
}

// A phone shows its keyboard only while a text box is being edited.
TEST_F(WindowedView, EditingATextBoxStartsTheTextInputAndEndingItStopsIt)
{
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    EditBox* box = EditBox::create(Size(100, 30), Scale9Sprite::create("frame9.png"));
    ASSERT_NE(box, nullptr);
    scene->addChild(box);
    EXPECT_FALSE(SDL_IsTextInputActive());
    box->beginEditing();
    EXPECT_TRUE(SDL_IsTextInputActive());
    box->endEditing();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(WindowedView, AWindowResizedByThePlayerShowsTheWholeAreaWithBarsBesideIt)
{
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    Size heard;
    d->setViewResizedListener([&heard](const Size& pixels) { heard = pixels; });
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 200, 100));
    SDL_SetWindowSize(d->getRenderer()->getWindow(), 240, 480);
    // One frame after the resize, then the loop ends.
    d->runOnUiThread([d] { d->end(); });
    d->mainLoop();

    EXPECT_EQ(d->getWinSize(), Size(200, 100));
    EXPECT_EQ(heard, Size(240, 480)) << "the app hears the new size, to choose its area for it";
    ASSERT_EQ(d->getRenderer()->getPixelsWide(), 240);
    ASSERT_EQ(d->getRenderer()->getPixelsHigh(), 480);
    // 200 x 100 units at 1.2 pixels each, 180 pixels of bar above and below.
    EXPECT_NEAR(d->convertToPixels(Vec2(0, 100)).x, 0.0f, 0.01f);
    EXPECT_NEAR(d->convertToPixels(Vec2(0, 100)).y, 180.0f, 0.01f);
    EXPECT_EQ(d->readPixel(120, 240).r, 255);
    EXPECT_EQ(d->readPixel(120, 10).r, 0);
    EXPECT_EQ(d->readPixel(120, 470).r, 0);
}

// On a high-resolution display the window has fewer points than the frame has pixels; mouse events
// come in points, so a click lands where it is drawn.
TEST(WindowPoints, MousePointsMapToThePixelsBeneathThem)
{
    struct Case {
        Vec2 point;
        Size points;
        Size pixels;
        Vec2 pixel;
    };
    // The first case doubles the point, 640 * 2560 / 1280 = 1280; the second has equal sizes and
    // changes nothing. In the third the window size is zero, which must return the point as it is
    // instead of dividing by zero.
    const Case cases[] = {
        {Vec2(640, 360), Size(1280, 720), Size(2560, 1440), Vec2(1280, 720)},
        {Vec2(100, 50), Size(400, 200), Size(400, 200), Vec2(100, 50)},
        {Vec2(30, 20), Size(0, 0), Size(400, 200), Vec2(30, 20)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Renderer::windowPointToPixel(c.point, c.points, c.pixels), c.pixel);
    }
}
