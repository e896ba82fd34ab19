/*
 * Checks the VoUI helpers that make text buttons, bring buttons to one size and build the flash
 * action, and then VoMenuItem. Tests that expect scaled sizes set the shared font scale before
 * they create anything. Animations are stepped with frames that end on the boundaries of their
 * phases, so exact colours and opacities can be compared.
 */
#include "UiTestSupport.h"

#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "ui/VoMenuItem.h"
#include "ui/VoUI.h"

#include <cmath>
#include <vector>

namespace {

using engine::Color3B;
using engine::ControlButton;
using engine::Size;
using uitest::TestAssets;
using uitest::UiTest;

using VoUITest = UiTest;

TEST_F(VoUITest, TextButtonSitsOnTheLargeBackgroundWithMarginsFromItsText)
{
    // Set before the button is made, so that the title size expected below, 60, is the scaled one.
    config()->m_fontScale = 1.5f;
    ControlButton* button = VoUI::getButtonWithText("Change Name", "fonts/arial.ttf", FONTSIZE_XLARGE);
    ASSERT_NE(button, nullptr);
    engine::Label* label = button->getTitleLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Change Name");
    EXPECT_EQ(label->getFontName(), "fonts/arial.ttf");
    EXPECT_FLOAT_EQ(label->getFontSize(), 60.0f);
    // These insets fit inside the standard 320 x 100 image; the test on the real art checks that
    // its background is large enough as well.
    EXPECT_EQ(button->getBackgroundSprite()->getCapInsets(), engine::Rect(0.0f, 0.0f, 300.0f, 88.0f));

    const Size text = label->getContentSize();
    // Without a loaded font the text could measure nothing, and margins of zero would then match
    // by accident.
    ASSERT_GT(text.width, 0.0f);
    // The horizontal margin comes from the text's height and the vertical one from its width, both
    // cut to whole numbers. A text of 200 x 50 gives 15 and 20.
    EXPECT_EQ(button->getHorizontalMargin(), static_cast<int>(text.height * 0.3f));
    EXPECT_EQ(button->getVerticalMargin(), static_cast<int>(text.width * 0.1f));
}

TEST_F(VoUITest, TextButtonWithoutItsBackgroundIsNone)
{
    TestAssets::remove("start_screen/button_large.png");
    EXPECT_EQ(VoUI::getButtonWithText("Play", "fonts/arial.ttf", FONTSIZE_XLARGE), nullptr);
}

// A button whose size is its preferred size: no text, no margins.
ControlButton* sizedButton(const Size& size)
{
    engine::Label* label = engine::Label::create("", "fonts/arial.ttf", 8.0f);
    ControlButton* button =
        ControlButton::create(label, engine::Scale9Sprite::create("start_screen/button_large.png"));
    // Margins or text could make the button larger than asked, so both are taken out before the
    // preferred size is set.
    button->setMargins(0, 0);
    button->setPreferredSize(size);
    return button;
}

// The width comes from one button and the height from the other: 120.7 and 44.2, each with its
// fraction dropped.
TEST_F(VoUITest, EqualizeSizesGivesTheLargestWholeWidthAndHeight)
{
    ControlButton* a = sizedButton(Size(120.7f, 40.0f));
    ControlButton* b = sizedButton(Size(100.0f, 44.2f));
    ASSERT_EQ(a->getContentSize(), Size(120.7f, 40.0f));
    // The null pointer ends the list, which may hold any number of buttons.
    VoUI::EqualizeSizes(a, b, nullptr);
    EXPECT_EQ(a->getPreferredSize(), Size(120.0f, 44.0f));
    EXPECT_EQ(b->getPreferredSize(), Size(120.0f, 44.0f));
    EXPECT_EQ(a->getContentSize(), Size(120.0f, 44.0f));
    EXPECT_EQ(b->getContentSize(), Size(120.0f, 44.0f));

    // Three in a list, the largest last; and a list of one.
    ControlButton* c = sizedButton(Size(10.0f, 30.0f));
    ControlButton* d = sizedButton(Size(20.0f, 25.0f));
    ControlButton* e = sizedButton(Size(30.9f, 27.0f));
    // The width is that of e, 30.9 cut to 30, and the height is that of c.
    VoUI::EqualizeSizes(c, d, e, nullptr);
    for (ControlButton* button : {c, d, e}) {
        EXPECT_EQ(button->getPreferredSize(), Size(30.0f, 30.0f));
    }
    ControlButton* alone = sizedButton(Size(15.5f, 29.9f));
    // A single button has nothing to be matched with but still loses its fractions.
    VoUI::EqualizeSizes(alone, nullptr);
    EXPECT_EQ(alone->getPreferredSize(), Size(15.0f, 29.0f));
}

// Four tints of 0.3 s go red, white, red, white, and a fade of 1 s follows.
TEST_F(VoUITest, TintAndFadeoutFlashesRedTwiceThenFades)
{
    engine::Node* node = driver->add(engine::Node::create());
    // Starts clear, so the opacity of 255 seen after the first frame must come from the action.
    node->setOpacity(0);
    node->runAction(VoUI::getTintAndFadeoutAction(0.3f, 1.0f));

    driver->setFrameDt(0.15f);
    driver->step(1);
    // Opaque at once, half way to red.
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getColor().r, 255);
    EXPECT_NEAR(node->getColor().g, 128, 1);

    driver->step(1);
    EXPECT_EQ(node->getColor(), Color3B::RED);
    const Color3B next[] = {Color3B::WHITE, Color3B::RED, Color3B::WHITE};
    // Each frame now covers one whole tint, so the colour is read just as it is reached.
    driver->setFrameDt(0.3f);
    for (const Color3B& colour : next) {
        driver->step(1);
        EXPECT_EQ(node->getColor(), colour);
        EXPECT_EQ(node->getOpacity(), 255);
    }
    // Half of the fade per frame: about 128 after the first and 0 after the second.
    driver->setFrameDt(0.5f);
    driver->step(1);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    driver->step(1);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Keeps every sender, so a test can check both how often the callback ran and for which item.
struct Presses {
    void onPress(engine::Ref* sender) { senders.push_back(sender); }
    std::vector<engine::Ref*> senders;
};

TEST_F(VoUITest, MenuItemShowsOneScaledImageAndShrinksWhenPressed)
{
    config()->m_fontScale = 1.5f;
    Presses presses;
    VoMenuItem* item = VoMenuItem::create("img/plain.png", &presses, &Presses::onPress);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(150.0f, 60.0f));
    // There are no images for the pressed and disabled states; the shrinking checked below is what
    // shows a press.
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    // The item gets its touches through a menu, so it has to sit in one on the running scene.
    engine::Menu* menu = driver->add(engine::Menu::create(item, nullptr));
    item->setPosition(at(0.5f, 0.5f));
    ASSERT_NE(menu, nullptr);

    ASSERT_TRUE(driver->touchBegan(at(0.5f, 0.5f)));
    EXPECT_TRUE(item->isSelected());
    // The scale falls evenly from 1 to 0.8 over 0.9 s, so it is 0.9 half way through.
    driver->stepFor(0.45f);
    EXPECT_NEAR(item->getScale(), 0.9f, 1e-3f);
    driver->stepFor(0.45f);
    EXPECT_NEAR(item->getScale(), 0.8f, 1e-3f);
    // Lifting the finger over the shrunken item still counts as a press, and exactly one.
    driver->touchEnded(at(0.5f, 0.5f));
    ASSERT_EQ(presses.senders.size(), 1u);
    EXPECT_EQ(presses.senders[0], item);
}

TEST_F(VoUITest, MenuItemWithoutItsImageIsNone)
{
    EXPECT_EQ(VoMenuItem::create("img/none.png", VoMenuItem::Callback()), nullptr);
}

}  // namespace
