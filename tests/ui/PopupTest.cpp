/*
 * Drives the popups through a running scene: a test shows one, lets its animation finish, taps a
 * button and then checks three things that must agree, namely the callback's argument, the
 * manager's count of active popups and what is still in the scene. The count and the scene are
 * separate records, and several tests pull them apart on purpose, by clearing the list or by
 * having no scene at all. The waiting indicator shares the manager's list with the popups but also
 * keeps a current instance of its own, which outlives both the list and the scene.
 */
#include "UiTestSupport.h"

#include "display/AdsHook.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Texture2D.h"
#include "ui/ActivityIndicator.h"
#include "ui/GenericTextPopup.h"
#include "ui/GenericTwoButtonPopup.h"
#include "ui/PopupManager.h"
#include "ui/TouchEatingLayer.h"
#include "ui/VoSprite.h"

#include <vector>

namespace {

using engine::Label;
using engine::Node;
using engine::Ref;
using engine::Size;
using engine::Vec2;
using uitest::TestAssets;
using uitest::UiTest;

// Counts the touches that reach the screen below the popups.
class ScreenBelow : public engine::Layer {
public:
    // The caller gets an autoreleased object, so it has to be added to a parent or retained before
    // the pool is next drained. The dispatch mode is set before touches are enabled, so the layer
    // is registered in the mode that the test asks for.
    static ScreenBelow* create(engine::Touch::DispatchMode mode)
    {
        auto* layer = new ScreenBelow();
        layer->init();
        layer->setTouchMode(mode);
        layer->setTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    // Returning true claims the touch. This handler serves the one-by-one mode and the next one
    // the all-at-once mode, and both add to the same counter.
    bool onTouchBegan(engine::Touch*, engine::Event*) override
    {
        ++touches;
        return true;
    }
    // Adds one for each call, however many touches the vector holds.
    void onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) override { ++touches; }
    int touches = 0;
};

// Gives the tests a way to wait out the pop animation, so that taps land on a panel at its final
// size and place.
class PopupTest : public UiTest {
protected:
    // Lets the pop animation finish.
    void settle() { driver->stepFor(0.5f); }

    // What the callback was given. These pointers are only compared, not followed, because the
    // popup may be gone once its button has been tapped.
    std::vector<Ref*> calls;
};

TEST_F(PopupTest, TextPopupShowsTitleMessageAndOkAndOkCallsBackWithThePopup)
{
    // The leading number becomes the popup's tag; the overload without it gives -1.
    GenericTextPopup* popup = GenericTextPopup::show(0, "You Win", "Congratulations !! You Won the game!!");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getTag(), 0);
    EXPECT_EQ(popup->getParent(), driver->scene());
    EXPECT_EQ(popup->getLocalZOrder(), 6000);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1);
    ASSERT_NE(popup->titleLabel, nullptr);
    EXPECT_EQ(popup->titleLabel->getString(), "You Win");
    EXPECT_TRUE(popup->titleLabel->isShadowEnabled());
    EXPECT_EQ(popup->titleLabel->getShadowOffset(), Size(-5.0f, -5.0f));
    // The message and the button's caption are looked up by their text among all the labels below
    // the popup, so the check doesn't depend on where they hang in the tree.
    const std::vector<Label*> labels = driver->findAll<Label>(popup);
    bool hasMessage = false;
    bool hasOk = false;
    for (Label* label : labels) {
        hasMessage = hasMessage || label->getString() == "Congratulations !! You Won the game!!";
        hasOk = hasOk || label->getString() == "OK";
    }
    EXPECT_TRUE(hasMessage);
    EXPECT_TRUE(hasOk);

    // The layout: the panel at the window's centre, OK low in the middle, close at the top right.
    const Size bg = popup->getPopUpSize();
    EXPECT_EQ(popup->getContentSize(), bg);
    EXPECT_EQ(popup->background->getPosition(), at(0.5f, 0.5f));
    // The buttons are placed within the panel, not the window: on a panel of 600 by 300 the OK
    // button would sit at (300, 50).
    EXPECT_EQ(popup->okButton->getPosition(), Vec2(bg.width / 2.0f, bg.height / 6.0f));
    const Size close = popup->closeButton->getContentSize();
    // Half the button's own size in from the corner makes its edges flush with the panel's top and
    // right. A 60 by 60 button on a 600 by 300 panel would be at (570, 270).
    EXPECT_EQ(popup->closeButton->getPosition(), Vec2(bg.width - close.width / 2.0f, bg.height - close.height / 2.0f));

    popup->setOkCallback([this](Ref* r) { calls.push_back(r); });
    settle();
    driver->tapNode(popup->okButton);
    // One tap must give exactly one call, and the popup must then be gone from both the manager's
    // list and the scene.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], popup);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    EXPECT_TRUE(driver->findAll<GenericTextPopup>().empty());
}

// A target with a member handler, as the screens set it.
struct Listener {
    void onPopup(Ref* r) { heard.push_back(r); }
    std::vector<Ref*> heard;
};

TEST_F(PopupTest, TextPopupCloseButtonAlsoCallsBackWithThePopup)
{
    // The popup is given this local's address, so the listener has to outlive the tap that closes
    // the popup.
    Listener listener;
    GenericTextPopup* popup = GenericTextPopup::show("Note", "Something happened.");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getTag(), -1);
    popup->setOkCallback(&listener, &Listener::onPopup);
    settle();
    // The close button has no callback of its own here: it reports through the one set for OK,
    // with the popup as argument in both cases.
    driver->tapNode(popup->closeButton);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0], popup);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    EXPECT_TRUE(driver->findAll<GenericTextPopup>().empty());
}

TEST_F(PopupTest, TextPopupWithoutCallbackStillCloses)
{
    GenericTextPopup* popup = GenericTextPopup::show("Note", "Nothing listens.");
    ASSERT_NE(popup, nullptr);
    settle();
    // The callback is optional, and closing must not depend on one being set.
    driver->tapNode(popup->okButton);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    EXPECT_TRUE(driver->findAll<GenericTextPopup>().empty());
}

TEST_F(PopupTest, CallbackMayReplaceTheSceneUnderThePopup)
{
    GenericTextPopup* popup = GenericTextPopup::show(0, "You Lost", "You lost the game.");
    ASSERT_NE(popup, nullptr);
    // Held by a RefPtr because frames pass in settle() before the scene is run, and an
    // autoreleased scene with no other owner would not last that long.
    engine::RefPtr<engine::Scene> next(engine::Scene::create());
    // This runs as part of the popup's own tap, so closing has to work even when the list has been
    // emptied and the scene replaced in the meantime.
    popup->setOkCallback([this, &next](Ref*) {
        PopupManager::getInstance()->removeAll();
        driver->runScene(next.get());
    });
    settle();
    driver->tapNode(popup->okButton);
    // The extra frames let the scene change take effect before the checks.
    driver->step(2);
    EXPECT_EQ(driver->scene(), next.get());
    EXPECT_TRUE(driver->findAll<GenericTextPopup>().empty());
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
}

TEST_F(PopupTest, TwoButtonPopupTellsTheButtonsApartByTag)
{
    struct Case {
        const char* which;
        int tag;
    };
    // One callback serves all three buttons, and the tag of the node it receives is what tells
    // them apart. Each case needs a fresh popup, since any of the taps closes it.
    for (const Case& c : {Case{"left", 1}, Case{"right", 2}, Case{"close", -1}}) {
        GenericTwoButtonPopup* popup =
            GenericTwoButtonPopup::show("QUIT", "Do you want to quit the game?", "YES", "NO");
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->leftButton->getTag(), 1);
        EXPECT_EQ(popup->rightButton->getTag(), 2);
        const Size bg = popup->getPopUpSize();
        EXPECT_EQ(popup->leftButton->getPosition(), Vec2(bg.width * 0.25f, bg.height / 6.0f));
        EXPECT_EQ(popup->rightButton->getPosition(), Vec2(bg.width * 0.75f, bg.height / 6.0f));
        EXPECT_EQ(driver->findAll<Label>(popup->leftButton).at(0)->getString(), "YES");
        EXPECT_EQ(driver->findAll<Label>(popup->rightButton).at(0)->getString(), "NO");
        std::vector<int> tags;
        // The tag is read inside the callback, while the sender is sure to exist; after the tap
        // the popup has been removed and a stored pointer might dangle.
        popup->setButtonCallback([&tags](Ref* r) { tags.push_back(dynamic_cast<Node*>(r)->getTag()); });
        settle();
        Node* target = c.tag == 1 ? popup->leftButton : c.tag == 2 ? popup->rightButton : popup->closeButton;
        driver->tapNode(target);
        // Comparing the whole vector also proves that the callback came once and not twice.
        EXPECT_EQ(tags, std::vector<int>{c.tag}) << c.which;
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0) << c.which;
        EXPECT_TRUE(driver->findAll<GenericTwoButtonPopup>().empty()) << c.which;
    }
    // The leading number tags the popup itself and has nothing to do with the 1 and 2 on its
    // buttons.
    GenericTwoButtonPopup* tagged = GenericTwoButtonPopup::show(7, "Wanna Quit?", "Do you want to quit the game?", "YES", "NO");
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged->getTag(), 7);
}

TEST_F(PopupTest, TouchesReachOnlyTheTopPopup)
{
    // One listener for each dispatch mode, because a popup that holds back touches in one mode
    // could still let them through in the other.
    ScreenBelow* one = driver->add(ScreenBelow::create(engine::Touch::DispatchMode::ONE_BY_ONE));
    ScreenBelow* all = driver->add(ScreenBelow::create(engine::Touch::DispatchMode::ALL_AT_ONCE));
    GenericTextPopup* lower = GenericTextPopup::show("First", "Below.");
    GenericTwoButtonPopup* upper = GenericTwoButtonPopup::show("Second", "Above.", "A", "B");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    int lowerCalls = 0;
    lower->setOkCallback([&lowerCalls](Ref*) { ++lowerCalls; });
    settle();

    // The draw order shows which popup is on top: the two listeners come first, then the popups in
    // the order they were shown.
    const std::vector<Node*> order = driver->scene()->getChildrenInDrawOrder();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[2], lower);
    EXPECT_EQ(order[3], upper);

    // The lower popup's OK lies between the upper one's two buttons: the upper shade eats it.
    driver->tapNode(lower->okButton);
    // This point lies near a corner of the window, well away from the panels, so it is the shade
    // and not a panel that must stop the tap.
    driver->tap(at(0.02f, 0.98f));
    EXPECT_EQ(lowerCalls, 0);
    EXPECT_EQ(one->touches, 0);
    EXPECT_EQ(all->touches, 0);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 2);

    // With the upper one gone, the lower one answers, and the screen still hears nothing.
    driver->tapNode(upper->leftButton);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1);
    driver->tapNode(lower->okButton);
    EXPECT_EQ(lowerCalls, 1);
    EXPECT_EQ(one->touches, 0);
    EXPECT_EQ(all->touches, 0);
    driver->tap(at(0.5f, 0.5f));
    // With no popup left the tap gets through, which shows that the zeros above were the popups'
    // doing and not those of a deaf listener.
    EXPECT_EQ(one->touches, 1);
}

TEST_F(PopupTest, AddPopupWithoutARunningSceneShowsAndListsNothing)
{
    // Resetting the director leaves no running scene, so there is nothing to attach a popup to.
    driver->director()->reset();
    ASSERT_EQ(driver->director()->getRunningScene(), nullptr);
    GenericTextPopup* popup = GenericTextPopup::show("Alone", "No scene.");
    ASSERT_NE(popup, nullptr);
    // The popup is still created and returned, but it has no parent and isn't counted, so a
    // non-null result doesn't mean that it is on screen.
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    ActivityIndicator::show("Waiting");
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    // Hiding must also clear an indicator that never got into a scene.
    ActivityIndicator::hide();
    EXPECT_EQ(ActivityIndicator::current(), nullptr);
}

TEST_F(PopupTest, RemoveAllForgetsThePopupsButLeavesThemOnScreen)
{
    GenericTextPopup* a = GenericTextPopup::show("A", "a");
    GenericTextPopup* b = GenericTextPopup::show("B", "b");
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 2);
    // Only the list is emptied. The popups stay children of the scene, so a caller that wants them
    // off the screen has to remove them or replace the scene.
    PopupManager::getInstance()->removeAll();
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    EXPECT_EQ(a->getParent(), driver->scene());
    EXPECT_EQ(b->getParent(), driver->scene());
    // A few frames go by to show that they aren't merely waiting to be taken away.
    driver->step(2);
    EXPECT_EQ(driver->findAll<GenericTextPopup>().size(), 2u);
    // Removing a popup that is no longer listed still takes it off the screen.
    PopupManager::getInstance()->removePopup(a);
    EXPECT_EQ(driver->findAll<GenericTextPopup>().size(), 1u);
}

TEST_F(PopupTest, EveryAddAndRemoveAsksTheInstalledAdsCheckAndWithoutOnePopupsStillShow)
{
    int checks = 0;
    // The lambda holds a reference to a local, so it must not stay installed after this test ends.
    AdsHook::install([&checks] { ++checks; });
    GenericTextPopup* popup = GenericTextPopup::show("A", "a");
    EXPECT_EQ(checks, 1);
    PopupManager::getInstance()->removePopup(popup);
    EXPECT_EQ(checks, 2);
    GenericTextPopup::show("B", "b");
    PopupManager::getInstance()->removeAll();
    // Showing B makes 3 and removeAll() makes 4. Only B was listed by then, so this doesn't tell
    // whether removeAll() asks once per call or once per popup.
    EXPECT_EQ(checks, 4);

    // Installing an empty function uninstalls the check. From here on the count stays at 4 while
    // popups still come and go.
    AdsHook::install({});
    EXPECT_FALSE(AdsHook::isInstalled());
    GenericTextPopup* plain = GenericTextPopup::show("C", "c");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getParent(), driver->scene());
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1);
    PopupManager::getInstance()->removePopup(plain);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    EXPECT_EQ(checks, 4);
}

TEST_F(PopupTest, PoppedPanelEndsAtFullSizeAndOpaqueOverAnUnchangedShade)
{
    // Something bright behind the panel, which must not show through it.
    engine::LayerColor* behind = driver->add(engine::LayerColor::create(engine::Color4B(255, 0, 255, 255)));
    ASSERT_NE(behind, nullptr);
    GenericTextPopup* popup = GenericTextPopup::show("Pop", "In it comes.");
    ASSERT_NE(popup, nullptr);
    VoSprite* panel = popup->background;
    // Just after show() the panel has its full size but is wholly transparent, so it isn't seen
    // before the animation's first frame.
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);
    EXPECT_EQ(panel->getOpacity(), 0);
    // Cascading makes the title and the buttons fade along with the panel instead of standing
    // there before it.
    EXPECT_TRUE(panel->isCascadeOpacityEnabled());

    // The panel first overshoots to 1.1 and is already opaque there; the next two frames bring it
    // back to 1.
    driver->step(2);
    EXPECT_NEAR(panel->getScale(), 1.1f, 1e-4f);
    EXPECT_EQ(panel->getOpacity(), 255);
    driver->step(2);
    EXPECT_NEAR(panel->getScale(), 1.0f, 1e-4f);
    EXPECT_EQ(panel->getOpacity(), 255);
    EXPECT_EQ(panel->getNumberOfRunningActions(), 0u);
    // The displayed opacity includes the parents' share, so 255 here means that the panel no
    // longer dims its title.
    EXPECT_EQ(popup->titleLabel->getDisplayedOpacity(), 255);
    // Inside the panel, clear of its words and button, only the panel's own colour shows.
    const engine::Rect box = panel->getBoundingBox();
    // Ten units in from the left edge and twenty below the middle. Were the panel even slightly
    // transparent, the magenta layer and the black shade would alter this colour.
    const engine::Color4B inside = driver->pixelAt(engine::Vec2(box.getMinX() + 10.0f, box.getMidY() - 20.0f));
    EXPECT_EQ(inside, engine::Color4B(200, 180, 40, 255));

    // The shade: black at 100 of 255, twice the window, centred on the popup's origin; fading
    // leaves it as it is.
    TouchEatingLayer* shade = popup->touchBlocker;
    EXPECT_EQ(shade->getOpacity(), 100);
    EXPECT_EQ(shade->getColor(), engine::Color3B::BLACK);
    // The shade is centred on the origin, which is the window's corner, so it needs double the
    // size to reach the far edges. For a window of 1280 by 720 it spans -1280 to 1280 and -720 to
    // 720.
    EXPECT_EQ(shade->getBoundingBox(), engine::Rect(-W, -H, 2.0f * W, 2.0f * H));
    // Neither a direct call nor a fade action may change the shade, so it keeps its 100 whatever
    // opacity is asked of it.
    shade->setOpacity(255);
    shade->runAction(engine::FadeOut::create(0.1f));
    driver->step(3);
    EXPECT_EQ(shade->getOpacity(), 100);
    EXPECT_TRUE(popup->canAdsBeShown());
}

TEST_F(PopupTest, TwoIndicatorsInARowLeaveOneShowingTheSecondText)
{
    ActivityIndicator::show("Finding another player. Expected time 17 seconds");
    ActivityIndicator* first = ActivityIndicator::current();
    ASSERT_NE(first, nullptr);
    // Keeps the first indicator alive after it has been replaced, so that its parent can still be
    // read and its address can't be reused for the second.
    engine::RefPtr<ActivityIndicator> keepFirst(first);
    ActivityIndicator::show("Second text");
    ActivityIndicator* second = ActivityIndicator::current();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->getParent(), nullptr);
    const std::vector<ActivityIndicator*> shown = driver->findAll<ActivityIndicator>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], second);
    // The second show() takes the place of the first rather than stacking on it, so the list still
    // holds one entry.
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 1);
    const std::vector<Label*> labels = driver->findAll<Label>(second);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), "Second text");
    EXPECT_EQ(labels[0]->getPosition(), at(0.5f, 0.5f));
    // No panel, no title: just the shade, the text and the spinner above it.
    EXPECT_EQ(second->background, nullptr);
    EXPECT_EQ(second->closeButton, nullptr);
    // The spinner's centre is one spinner height above the text: at a height of 60 it is 60 above
    // the window's centre.
    EXPECT_EQ(second->spinner->getPosition(),
              at(0.5f, 0.5f) + Vec2(0.0f, second->spinner->getContentSize().height));
    // The line can be replaced while it shows, so a wait can count down.
    second->setStatusText("Expected time 16 seconds");
    // The label found earlier carries the new text, so the line is changed in place and no second
    // label is added.
    EXPECT_EQ(labels[0]->getString(), "Expected time 16 seconds");
    EXPECT_EQ(driver->findAll<Label>(second).size(), 1u);

    // A turn every five seconds, a spoke (a twelfth) at a time, and still in between.
    driver->stepFor(2.6f);
    // A step of 30 degrees comes every 5/12 of a second, about 0.417. After 2.6 seconds six steps
    // are complete, which is 180; at 2.8 it is still six, and at 3.1 the seventh has made it 210.
    EXPECT_NEAR(second->spinner->getRotation(), 180.0f, 0.5f);
    driver->stepFor(0.2f);
    EXPECT_NEAR(second->spinner->getRotation(), 180.0f, 0.5f);
    driver->stepFor(0.3f);
    EXPECT_NEAR(second->spinner->getRotation(), 210.0f, 0.5f);
    second->stopSpin();
    const float stopped = second->spinner->getRotation();
    driver->stepFor(1.0f);
    EXPECT_FLOAT_EQ(second->spinner->getRotation(), stopped);

    ActivityIndicator::hide();
    EXPECT_EQ(ActivityIndicator::current(), nullptr);
    EXPECT_TRUE(driver->findAll<ActivityIndicator>().empty());
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    // Hiding again with nothing showing must do nothing, and the count must stay at 0.
    ActivityIndicator::hide();
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
}

TEST_F(PopupTest, IndicatorSurvivesItsSceneGoing)
{
    ActivityIndicator::show("Waiting");
    // The list forgets the indicator and the next line replaces its scene, yet current() still has
    // to return it, and hide() has to work on an indicator that neither of them holds.
    PopupManager::getInstance()->removeAll();
    driver->runScene(engine::Scene::create());
    driver->step(1);
    ASSERT_NE(ActivityIndicator::current(), nullptr);
    ActivityIndicator::hide();
    EXPECT_EQ(ActivityIndicator::current(), nullptr);
}

TEST_F(PopupTest, MissingArtGivesNoPopup)
{
    for (const char* file : {"popup/background_small.png", "popup/close_button.png", "popup/button_bg_small.png"}) {
        // The cache is cleared first, since a texture already loaded would hide the fact that its
        // file is missing.
        engine::TextureCache::getInstance()->removeAllTextures();
        TestAssets::remove(file);
        // One missing picture makes the whole popup fail: the result is null and nothing is
        // listed, so callers have to check what show() returns.
        EXPECT_EQ(GenericTextPopup::show("T", "m"), nullptr) << file;
        EXPECT_EQ(GenericTwoButtonPopup::show("T", "m", "L", "R"), nullptr) << file;
        EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0) << file;
        // The picture is put back so that the next round lacks only its own file.
        TestAssets::writeImage(file, 60, 60);
    }
    // Without the pressed look the close button shows its normal one.
    TestAssets::remove("popup/close_button_h.png");
    GenericTextPopup* plain = GenericTextPopup::create("m", "T");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->closeButton, nullptr);

    engine::TextureCache::getInstance()->removeAllTextures();
    TestAssets::remove("misc/activity_indicator.png");
    EXPECT_EQ(ActivityIndicator::create("x"), nullptr);
    // show() returns nothing to check, so after a failure current() being null is how a caller can
    // tell.
    ActivityIndicator::show("x");
    EXPECT_EQ(ActivityIndicator::current(), nullptr);
    EXPECT_EQ(PopupManager::getInstance()->getNumOfActivePopups(), 0);
    // Frames are run to show that the failed attempt left nothing behind that breaks later.
    driver->step(2);
}

}  // namespace
