/*
 * Drives the touch and keyboard widgets as a user would, through the driver's simulated touches,
 * drags and typing, and checks what they report back and what they show. Callbacks are collected
 * in vectors so that the order and number of calls can be compared, not just the final state. Two
 * helpers stand on the other side of the interfaces: Rows supplies and labels table cells while
 * counting its calls, and BoxWatcher logs an edit box's events and can change its text from inside
 * one.
 */
#include "TestImages.h"

#include "engine/ActionInterval.h"
#include "engine/ControlButton.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/TableView.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <map>

using namespace engine;

class Widgets : public ::testing::Test {
protected:
    void SetUp() override { enginetest::useTestAssets(); }
};

TEST_F(Widgets, MenuSelectsWhileTouchedAndActivatesOnAnEndOverTheItem)
{
    TestDriver driver;
    std::vector<Ref*> senders;
    MenuItemImage* item = MenuItemImage::create("red.png", "quadrants.png", [&](Ref* s) { senders.push_back(s); });
    ASSERT_NE(item, nullptr);
    item->setPosition(200, 100);
    Menu* menu = driver.add(Menu::create(item, nullptr));
    // With the menu at the origin, the item's (200, 100) is also its place in the world; at 100 x
    // 40 it covers x 150 to 250 and y 80 to 120.
    EXPECT_EQ(menu->getPosition(), Vec2::ZERO);
    EXPECT_EQ(item->getContentSize(), Size(100, 40));
    EXPECT_TRUE(driver.touchBegan(Vec2(200, 100)));
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    // Leaving the item deselects it and coming back selects it again within the same touch; (210,
    // 110) is inside but off centre.
    driver.touchMoved(Vec2(400, 400));
    EXPECT_FALSE(item->isSelected());
    driver.touchMoved(Vec2(210, 110));
    EXPECT_TRUE(item->isSelected());
    driver.touchEnded(Vec2(210, 110));
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(senders, (std::vector<Ref*>{item}));
    // Ending away from the item activates nothing; a touch beside it is not claimed.
    driver.touchBegan(Vec2(200, 100));
    driver.touchEnded(Vec2(500, 100));
    EXPECT_FALSE(driver.tap(Vec2(260, 100)));
    item->setEnabled(false);
    EXPECT_FALSE(driver.tap(Vec2(200, 100)));
    item->setEnabled(true);
    item->setVisible(false);
    EXPECT_FALSE(driver.tap(Vec2(200, 100)));
    // Still the one activation from the first touch: the outside ending, the miss, the disabled
    // item and the hidden item added none.
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(Widgets, MenuItemWithTargetAndMemberAndTheSameImageTwice)
{
    TestDriver driver;
    struct Screen : public Node {
        void click(Ref* sender) { clicked = sender; }
        Ref* clicked = nullptr;
    };
    auto* screen = new Screen();
    screen->autorelease();
    driver.add(screen);
    Sprite* image = Sprite::create("red.png");
    // The same sprite is given for both states; a node has one parent, so the item keeps it as the
    // normal image and reports no selected one.
    MenuItemSprite* item = MenuItemSprite::create(image, image, screen, &Screen::click);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    item->setTag(1);
    item->setPosition(100, 100);
    screen->addChild(Menu::create(item, nullptr));
    driver.tap(Vec2(100, 100));
    EXPECT_EQ(screen->clicked, item);
    EXPECT_EQ(MenuItemImage::create("missing.png", "red.png", MenuItem::Callback()), nullptr);
}

TEST_F(Widgets, ControlButtonSizeIsTheLargerOfPreferredAndLabelPlusMargins)
{
    TestDriver driver;
    Label* label = Label::create("Play", "fonts/arial.ttf", 40);
    ASSERT_NE(label, nullptr);
    Size text = label->getContentSize();
    // The rect is frame9's white centre, which starts at 10 and is 10 wide, so the black border is
    // what keeps its thickness.
    ControlButton* button = ControlButton::create(label, Scale9Sprite::create("frame9.png", Rect(10, 10, 10, 10)));
    ASSERT_NE(button, nullptr);
    button->setMargins(12, 5);
    EXPECT_EQ(button->getContentSize(), Size(text.width + 24, text.height + 10));
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), button->getContentSize());
    button->setPreferredSize(Size(400, 10));
    // Each axis takes its own maximum: 400 beats the label's width plus 24, while a height of 10
    // loses to the label's height plus 10.
    EXPECT_EQ(button->getContentSize(), Size(400, text.height + 10));
    EXPECT_EQ(button->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(button->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(ControlButton::create(label, nullptr), nullptr);
}

TEST_F(Widgets, ControlButtonReportsTouchUpInsideWithItselfAsSender)
{
    TestDriver driver;
    ControlButton* button = driver.add(ControlButton::create(Label::create("OK", "Helvetica-Bold", 30),
                                                            Scale9Sprite::create("frame9.png")));
    button->setPosition(640, 360);
    std::vector<std::pair<Ref*, Control::EventType>> events;
    button->addTargetWithActionForControlEvents([&](Ref* s, Control::EventType e) { events.emplace_back(s, e); },
                                                Control::EventType::TOUCH_UP_INSIDE);
    driver.touchBegan(Vec2(640, 360));
    EXPECT_TRUE(button->isHighlighted());
    driver.touchEnded(Vec2(640, 360));
    driver.touchBegan(Vec2(640, 360));
    driver.touchEnded(Vec2(10, 10));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, button);
    EXPECT_EQ(events[0].second, Control::EventType::TOUCH_UP_INSIDE);
}

namespace {

// Data source and delegate in one, with counters for what the table asks and reports. count can be
// changed between reloads to grow or empty the table.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Rows(int count, float rowHeight = 50.0f) : count(count), rowHeight(rowHeight) {}
    Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(200, rowHeight); }
    ssize_t numberOfCellsInTableView(TableView*) override
    {
        ++countCalls;
        return count;
    }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override
    {
        ++asked[idx];
        if (idx >= count) {
            return nullptr;
        }
        // A cell that left the view is taken before a new one is made, so made stays close to the
        // number of cells visible at once.
        TableViewCell* cell = table->dequeueCell();
        if (cell == nullptr) {
            cell = TableViewCell::create();
            // Tag 5 is how the label is found again, here on reuse and in rowText, and both places
            // rely on it being a Label.
            cell->addChild(Label::create("", "Helvetica", 20), 0, 5);
            ++made;
        } else {
            ++reused;
            EXPECT_EQ(cell->getChildrenCount(), 1u);  // children are kept
        }
        // Set on every call that returns a cell, since a reused one still carries the text of its
        // former row.
        static_cast<Label*>(cell->getChildByTag(5))->setString("row " + std::to_string(idx));
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { events.push_back("hi " + std::to_string(cell->getIdx())); }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override { events.push_back("un " + std::to_string(cell->getIdx())); }
    void scrollViewDidScroll(ScrollView*) override { ++scrolled; }

    int count;
    float rowHeight;
    int countCalls = 0;
    int made = 0;
    int reused = 0;
    int scrolled = 0;
    std::map<ssize_t, int> asked;
    std::vector<ssize_t> touched;
    std::vector<std::string> events;
};

std::string rowText(TableViewCell* cell)
{
    return static_cast<Label*>(cell->getChildByTag(5))->getString();
}

// A table of `rows` that reports to them, its bottom left at (100, 100), its rows loaded.
TableView* addTable(TestDriver& driver, Rows& rows, const Size& size)
{
    TableView* table = driver.add(TableView::create(&rows, size));
    table->setDelegate(&rows);
    table->setPosition(100, 100);
    table->reloadData();
    return table;
}

}  // namespace

TEST_F(Widgets, TableViewAsksForVisibleCellsOnlyAndPutsIndexZeroAtTheTop)
{
    TestDriver driver;
    Rows rows(20);
    TableView* table = driver.add(TableView::create(&rows, Size(200, 120)));
    table->setDelegate(&rows);
    table->setPosition(100, 100);
    // Creating and placing the table asks nothing of the source; reloadData does, and reads the
    // count once.
    EXPECT_EQ(rows.countCalls, 0);
    table->reloadData();
    EXPECT_EQ(rows.countCalls, 1);
    // 120 units show rows 0, 1 and part of 2.
    EXPECT_EQ(rows.made, 3);
    EXPECT_EQ(table->getNumberOfCellsInView(), 3u);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->cellAtIndex(3), nullptr);
    Vec2 top = table->cellAtIndex(0)->convertToWorldSpace(Vec2::ZERO);
    // The view's top is 100 + 120 = 220, and the bottom left of the 50-high row 0 is 50 below it,
    // at 170.
    EXPECT_FLOAT_EQ(top.y, 100 + 120 - 50);
    EXPECT_EQ(rowText(table->cellAtIndex(2)), "row 2");
}

TEST_F(Widgets, TableViewReusesCellsThatLeftTheViewWhenDragged)
{
    TestDriver driver;
    Rows rows(20);
    TableView* table = addTable(driver, rows, Size(200, 120));
    // Dragging up by 300 units shows rows 6 to 8.
    driver.drag(Vec2(150, 110), Vec2(150, 410), 6);
    EXPECT_GT(rows.scrolled, 0);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    ASSERT_NE(table->cellAtIndex(6), nullptr);
    EXPECT_EQ(rowText(table->cellAtIndex(6)), "row 6");
    EXPECT_LE(rows.made, 5);
    EXPECT_GT(rows.reused, 0);
    EXPECT_EQ(table->getNumberOfCellsInView(), 3u);
    // Dragging far past the end stops at the last row.
    driver.drag(Vec2(150, 110), Vec2(150, 5000), 3);
    EXPECT_NE(table->cellAtIndex(19), nullptr);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 0.0f);
    // The drag was not a tap on a row.
    EXPECT_TRUE(rows.touched.empty());
}

TEST_F(Widgets, TableViewTapHighlightsAndReportsTheCellAndMovementUnhighlights)
{
    TestDriver driver;
    Rows rows(5);
    addTable(driver, rows, Size(200, 150));
    // Rows fill the view from y = 250 down, so row 1 spans 150 to 200 and its middle is 175.
    driver.tap(Vec2(150, 100 + 150 - 75));  // the middle of row 1
    EXPECT_EQ(rows.events, (std::vector<std::string>{"hi 1", "un 1"}));
    EXPECT_EQ(rows.touched, (std::vector<ssize_t>{1}));
    rows.events.clear();
    driver.touchBegan(Vec2(150, 240));
    // Ten units down is still inside row 0, yet it counts as movement: the highlight goes and no
    // touch is reported.
    driver.touchMoved(Vec2(150, 230));
    driver.touchEnded(Vec2(150, 230));
    EXPECT_EQ(rows.events, (std::vector<std::string>{"hi 0", "un 0"}));
    EXPECT_EQ(rows.touched.size(), 1u);
    // Outside the view nothing is claimed.
    EXPECT_FALSE(driver.tap(Vec2(150, 90)));
}

TEST_F(Widgets, TableViewWithFewRowsAndReloadWithMoreOrNone)
{
    TestDriver driver;
    Rows rows(2);
    TableView* table = driver.add(TableView::create(&rows, Size(200, 300)));
    table->setPosition(0, 0);
    table->reloadData();
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    // Two rows fill 100 of 300 units and still hang from the top: 300 - 50 = 250.
    EXPECT_FLOAT_EQ(table->cellAtIndex(0)->convertToWorldSpace(Vec2::ZERO).y, 250.0f);
    rows.count = 0;
    table->reloadData();
    EXPECT_EQ(table->getNumberOfCellsInView(), 0u);
    rows.count = 4;
    table->reloadData();
    EXPECT_EQ(table->getNumberOfCellsInView(), 4u);
    // The two cells made at first come back after the empty reload, so four rows need only two
    // more.
    EXPECT_EQ(rows.made, 4);
}

TEST_F(Widgets, HorizontalTableViewLaysCellsLeftToRight)
{
    TestDriver driver;
    struct Pictures : public Rows {
        Pictures() : Rows(7) {}
        Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(100, 80); }
    } pictures;
    TableView* table = driver.add(TableView::create(&pictures, Size(300, 80)));
    table->setDirection(ScrollView::Direction::HORIZONTAL);
    table->setDelegate(&pictures);
    table->reloadData();
    EXPECT_EQ(table->getNumberOfCellsInView(), 3u);
    EXPECT_FLOAT_EQ(table->cellAtIndex(2)->convertToWorldSpace(Vec2::ZERO).x, 200.0f);
    driver.drag(Vec2(250, 40), Vec2(50, 40), 4);
    // Dragging left by 200 moves the content by -200, so the view shows 200 to 500 of the 700
    // units: cells 2 to 4.
    EXPECT_FLOAT_EQ(table->getContentOffset().x, -200.0f);
    EXPECT_NE(table->cellAtIndex(4), nullptr);
}

namespace {

// Logs the callbacks in the order they come. A cutTo above 0 also shortens the text from inside
// the change callback, which makes the box handle setText while it is still reporting a change;
// the length is in bytes, so it suits plain ASCII input.
class BoxWatcher : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("began"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("ended"); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override
    {
        events.push_back("changed " + text);
        if (cutTo > 0 && text.size() > static_cast<size_t>(cutTo)) {
            box->setText(text.substr(0, static_cast<size_t>(cutTo)).c_str());
        }
    }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
    std::vector<std::string> events;
    int cutTo = 0;
};

// Each box starts at the same place, so a test with two has to move one before tapping. A
// maxLength of 0 sets no limit, and watcher must stay alive as long as the box reports to it.
EditBox* makeBox(TestDriver& driver, BoxWatcher* watcher, int maxLength)
{
    EditBox* box = driver.add(EditBox::create(Size(300, 60), Scale9Sprite::create("frame9.png")));
    box->setPosition(640, 360);
    box->setFont("fonts/arial.ttf", 25);
    box->setFontColor(Color3B::RED);
    box->setPlaceHolder("Type here");
    box->setPlaceholderFontColor(Color3B::WHITE);
    box->setMaxLength(maxLength);
    box->setReturnType(EditBox::KeyboardReturnType::DONE);
    box->setDelegate(watcher);
    return box;
}

}  // namespace

TEST_F(Widgets, EditBoxBeginsOnATapRefusesCharactersPastItsMaximumAndEndsOnReturn)
{
    BoxWatcher watcher;
    TestDriver driver;
    EditBox* box = makeBox(driver, &watcher, 5);
    EXPECT_EQ(box->getDisplayLabel()->getString(), "Type here");
    EXPECT_EQ(box->getDisplayLabel()->getColor(), Color3B::WHITE);
    driver.typeText("ignored");
    EXPECT_TRUE(watcher.events.empty());
    driver.tapNode(box);
    EXPECT_TRUE(box->isEditing());
    // f and g are refused and send no change event, which is why the list below stops at abcde
    // before the delete.
    driver.typeText("abcdefg");
    EXPECT_STREQ(box->getText(), "abcde");
    EXPECT_EQ(box->getDisplayLabel()->getColor(), Color3B::RED);
    driver.pressDelete();
    // é is two bytes but one character: abcdé fits a limit of 5 although it is 6 bytes long.
    driver.typeText("é");
    EXPECT_STREQ(box->getText(), "abcdé");
    driver.typeText("x");
    EXPECT_STREQ(box->getText(), "abcdé");
    driver.pressReturn();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(watcher.events,
              (std::vector<std::string>{"began", "changed a", "changed ab", "changed abc", "changed abcd",
                                        "changed abcde", "changed abcd", "changed abcdé", "return", "ended"}));
}

TEST_F(Widgets, EditBoxShowsABlinkingCursorAfterTheTextWhileEditing)
{
    BoxWatcher watcher;
    TestDriver driver;
    EditBox* box = makeBox(driver, &watcher, 0);
    Node* cursor = box->getCursor();
    ASSERT_NE(cursor, nullptr);
    driver.step();
    EXPECT_FALSE(cursor->isVisible()) << "no cursor before editing";
    driver.tapNode(box);
    driver.typeText("abc");
    driver.step();
    EXPECT_TRUE(cursor->isVisible());
    // Drawn just after the text, in the text's colour.
    const Label* text = box->getDisplayLabel();
    // The cursor is drawn here, 2 past the right edge of the text at half the box's height, so the
    // sample is red only while it is on.
    const Vec2 end = box->convertToWorldSpace(
        Vec2(text->getPositionX() + text->getContentSize().width + 2.0f, box->getContentSize().height / 2.0f));
    EXPECT_EQ(driver.pixelAt(end), Color4B(255, 0, 0, 255));
    // On for half a second, off for the next.
    driver.stepFor(EditBox::kCursorBlink);
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_NE(driver.pixelAt(end), Color4B(255, 0, 0, 255));
    driver.stepFor(EditBox::kCursorBlink);
    EXPECT_TRUE(cursor->isVisible());
    driver.pressReturn();
    // Two periods later a cursor still blinking would be on again, so a hidden one shows that the
    // end of editing stopped it.
    driver.stepFor(2.0f * EditBox::kCursorBlink);
    EXPECT_FALSE(cursor->isVisible()) << "gone once editing ends";
}

TEST_F(Widgets, EditBoxSaysItsLimitWhileFullAndShowsTheEndOfALongText)
{
    BoxWatcher watcher;
    TestDriver driver;
    EditBox* box = makeBox(driver, &watcher, 30);
    box->setLimitNote("At most 30");
    Label* note = box->getLimitNote();
    driver.tapNode(box);
    driver.typeText(std::string(29, 'm'));
    EXPECT_FALSE(note->isVisible());
    driver.typeText("Z");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->getString(), "At most 30");
    // Under the box.
    EXPECT_LT(note->convertToWorldSpace(Vec2(0.0f, note->getContentSize().height)).y,
              box->convertToWorldSpace(Vec2::ZERO).y + 0.5f);
    // Thirty wide letters do not fit: the end, where the typing is, shows.
    const Label* text = box->getDisplayLabel();
    EXPECT_LE(text->getPositionX() + text->getContentSize().width, box->getContentSize().width);
    EXPECT_EQ(text->getString().back(), 'Z');
    // The label holds just the tail that fits, fewer than the 30 characters typed.
    EXPECT_LT(text->getString().size(), 30u);
    driver.pressDelete();
    EXPECT_FALSE(note->isVisible());
    // Without a note set, a full box shows none.
    box->setLimitNote("");
    driver.typeText("Z");
    EXPECT_FALSE(note->isVisible());
}

TEST_F(Widgets, EditBoxTextCanBeSetFromInsideTheChangeCallback)
{
    BoxWatcher watcher;
    watcher.cutTo = 3;
    TestDriver driver;
    EditBox* box = makeBox(driver, &watcher, 0);
    driver.tapNode(box);
    driver.typeText("abcd");
    // a, ab and abc pass; at abcd the callback sets the text back to abc.
    EXPECT_STREQ(box->getText(), "abc");
    // The box still takes input after the cut: abcz is reported and cut in the same way.
    driver.typeText("z");
    EXPECT_STREQ(box->getText(), "abc");
    box->setText("");
    EXPECT_EQ(box->getDisplayLabel()->getString(), "Type here");
}

TEST_F(Widgets, EditingEndsWhenTheBoxGoesOrAnotherBoxBegins)
{
    BoxWatcher first;
    BoxWatcher second;
    TestDriver driver;
    EditBox* a = makeBox(driver, &first, 10);
    EditBox* b = makeBox(driver, &second, 10);
    b->setPosition(640, 100);
    driver.tapNode(a);
    driver.tapNode(b);
    // Tapping b ends a without a return, so the log has neither a change nor a return in it.
    EXPECT_EQ(first.events, (std::vector<std::string>{"began", "ended"}));
    driver.typeText("q");
    EXPECT_STREQ(b->getText(), "q");
    b->removeFromParent();
    EXPECT_EQ(second.events.back(), "ended");
    // The director lets go of the removed box, so later typing has no stale target.
    EXPECT_EQ(driver.director()->getTextInputTarget(), nullptr);
}
