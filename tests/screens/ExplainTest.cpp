/*
 * Puts a popup on screen that explains a score line by line, then reads its table back and
 * compares texts, cards, sizes and scroll offsets with what the given lines should produce. Tests
 * build the lines by hand, hand them to the popup manager through the fixture and let the driver
 * run frames before looking at cells. Cells are read as the table holds them at that moment, so a
 * row scrolled out of view may have none. The popup manager is a singleton shared by the tests,
 * which is why the fixture empties it after each one.
 */
#include "ScreenTestFixture.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/testing/TestDriver.h"
#include "model/GameText.h"
#include "screens/CardSprite.h"
#include "screens/ExplainScorePopup.h"
#include "screens/ScoreViewCell.h"
#include "ui/PopupManager.h"
#include "ui/VoSprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

// Builds one line of a score: textId picks the wording, score is the number put into it, and the
// cards keep the order given, which the row checks rely on. The hand id is the same for each line,
// so nothing here tells lines apart by hand.
RFBHandClass scoreLine(int textId, int score, const std::vector<int>& cards)
{
    RFBHandClass line;
    line.setHandId(5);
    line.textId = textId;
    line.score = score;
    for (int card : cards) {
        line.addCard(card);
    }
    return line;
}

class ExplainTest : public ScreenTestFixture {
protected:
    void SetUp() override
    {
        openScreens();
    }

    void TearDown() override
    {
        // The manager outlives a single test, so popups are taken out before the screens they
        // stand on are closed.
        PopupManager::getInstance()->removeAll();
        closeScreens();
    }

    // Returns null when the popup could not be created, so callers assert on the result before
    // using it. The check here is an EXPECT because gtest's ASSERT macros need a function
    // returning void.
    ExplainScorePopup* show(const std::vector<RFBHandClass>& lines)
    {
        ExplainScorePopup* popup = ExplainScorePopup::create(lines);
        EXPECT_NE(popup, nullptr);
        if (popup != nullptr) {
            PopupManager::getInstance()->addPopup(popup);
            // Half a second of frames passes before a test measures or touches the popup.
            driver->stepFor(0.5f);
        }
        return popup;
    }

    // Picks the cards out of a cell's children by type, skipping the label and anything else. The
    // result follows child order, which the tests expect to match the order of ids in the line.
    static std::vector<CardSprite*> cardsOf(engine::Node* cell)
    {
        std::vector<CardSprite*> cards;
        for (engine::Node* child : cell->getChildren()) {
            if (auto* card = dynamic_cast<CardSprite*>(child)) {
                cards.push_back(card);
            }
        }
        return cards;
    }

    // The text and the card ids of every row in view, by index.
    struct Row {
        std::string text;
        std::vector<int> cards;
    };
    // Gives one entry per index below count, so rows[i] belongs to line i even when other rows
    // have no cell. An index without a cell keeps an empty text and no cards.
    static std::vector<Row> rowsInView(ExplainScorePopup* popup, ssize_t count)
    {
        std::vector<Row> rows(static_cast<size_t>(count));
        for (ssize_t i = 0; i < count; ++i) {
            auto* cell = dynamic_cast<ScoreViewCell*>(popup->getTableView()->cellAtIndex(i));
            if (cell == nullptr) {
                continue;
            }
            Row& row = rows[static_cast<size_t>(i)];
            // The marker keeps a missing label distinct from a label whose text is empty.
            row.text = cell->getTextLabel() != nullptr ? cell->getTextLabel()->getString() : "<no label>";
            for (CardSprite* card : cardsOf(cell)) {
                row.cards.push_back(card->getCardId());
            }
        }
        return rows;
    }

};

// The title sums the lines, 2 + 2 = 4, while each row shows only its own points.
TEST_F(ExplainTest, AFifteenAndAPairGiveTwoRowsTheirTextsAndTheTotal)
{
    ExplainScorePopup* popup = show({scoreLine(1, 2, {5, 23}), scoreLine(5, 2, {7, 20})});
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleLabel->getString(), "Total Score = 4");
    EXPECT_EQ(popup->numberOfCellsInTableView(popup->getTableView()), 2);
    std::vector<Row> rows = rowsInView(popup, 2);
    EXPECT_EQ(rows[0].text, "2 for 15");
    EXPECT_EQ(rows[0].cards, (std::vector<int>{5, 23}));
    EXPECT_EQ(rows[1].text, "2 for Pair");
    EXPECT_EQ(rows[1].cards, (std::vector<int>{7, 20}));
}

TEST_F(ExplainTest, EveryTextIsItsGameTextWithThePointsInPlaceOfTheNumber)
{
    struct Case {
        int textId;
        int score;
        const char* shown;
    };
    // Besides plain texts, the table covers the edges: text 13 has no number, so its score of 0
    // leaves "GO" as it is; ids 0, 999 and -4 have no text and give an empty string whatever the
    // score; a negative score is written with its sign.
    const std::vector<Case> cases = {
        {1, 2, "2 for 15"},       {3, 12, "12 for Double Royal Pair"}, {4, 6, "6 for Royal Pair"},
        {9, 5, "5 for Flush"},    {10, 3, "3 for Run"},           {11, 1, "1 for Nob"},
        {12, 2, "2 for his heels"}, {13, 0, "GO"},                     {0, 7, ""},
        {999, 7, ""},             {-4, 7, ""},                         {1, -3, "-3 for 15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textId);
        EXPECT_EQ(ScoreViewCell::textForScoreHand(scoreLine(c.textId, c.score, {})), c.shown);
    }
}

TEST_F(ExplainTest, NoScoreLinesGiveNoRowsAndATotalOfZero)
{
    ExplainScorePopup* popup = show({});
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleLabel->getString(), "Total Score = 0");
    EXPECT_EQ(popup->numberOfCellsInTableView(popup->getTableView()), 0);
    // Asking for row 0 of an empty table must give null, not a cell built from a line that is not
    // there.
    EXPECT_EQ(popup->tableCellAtIndex(popup->getTableView(), 0), nullptr);
}

// Whole rows under the title, inside the frame; more lines than show scroll by drag and by wheel,
// from the first to the last and no further.
TEST_F(ExplainTest, WholeRowsUnderTheTitleAndTheRestScrollByDragAndWheel)
{
    std::vector<RFBHandClass> lines;
    for (int i = 0; i < 6; ++i) {
        lines.push_back(scoreLine(1, 2, {5 + i, 23}));
    }
    // Six lines are more than the view holds, otherwise the offsets tested below could not move.
    ExplainScorePopup* popup = show(lines);
    ASSERT_NE(popup, nullptr);
    const engine::Size size = popup->getPopUpSize();
    engine::TableView* table = popup->getTableView();
    EXPECT_EQ(table->getParent(), popup->background);
    const engine::Size view = table->getViewSize();
    EXPECT_EQ(view, engine::Size(0.9f * size.width, ExplainScorePopup::kViewShare * size.height));
    EXPECT_LE(table->getPositionY() + view.height, 0.8f * size.height) << "clear of the title and its line";
    EXPECT_GE(table->getPositionY(), 0.0f);
    // Row height times the rows in sight fills the view exactly, so no row is cut off at rest.
    EXPECT_FLOAT_EQ(popup->tableCellSizeForIndex(table, 0).height * ExplainScorePopup::kRowsInSight, view.height);

    const Vec2 middle = engine::TestDriver::worldCentre(table);
    const Vec2 first = table->getContentOffset();
    // The offset runs from the minimum, with the first line at the top, up to 0, with the last
    // line at the bottom. Raising y therefore moves towards later lines.
    EXPECT_FLOAT_EQ(first.y, table->minContainerOffset().y) << "the first line in sight";
    driver->drag(middle, middle + Vec2(0.0f, 60.0f));
    EXPECT_GT(table->getContentOffset().y, first.y) << "a finger drags the later lines up";
    EXPECT_TRUE(driver->wheel(middle, 1.0f));
    EXPECT_LT(table->getContentOffset().y, first.y + 60.0f) << "the wheel turned away goes back up";
    // Forty turns are meant to overshoot the end, so an offset of exactly 0 shows that scrolling
    // is clamped. The same count the other way must stop at the starting offset.
    for (int turn = 0; turn < 40; ++turn) {
        driver->wheel(middle, -1.0f);
    }
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 0.0f) << "the last line, and no further";
    for (int turn = 0; turn < 40; ++turn) {
        driver->wheel(middle, 1.0f);
    }
    EXPECT_FLOAT_EQ(table->getContentOffset().y, first.y);
    // Outside the popup the wheel moves nothing.
    EXPECT_FALSE(driver->wheel(Vec2(5.0f, 5.0f), 1.0f));
}

TEST_F(ExplainTest, FiveCardsOverlapFromTheLeftFaceUpAndUntouchable)
{
    ExplainScorePopup* popup = show({scoreLine(10, 5, {1, 2, 3, 4, 5})});
    ASSERT_NE(popup, nullptr);
    auto* cell = dynamic_cast<ScoreViewCell*>(popup->getTableView()->cellAtIndex(0));
    ASSERT_NE(cell, nullptr);
    const float h = cell->getContentSize().height;
    const float w = cell->getContentSize().width;
    std::vector<CardSprite*> cards = cardsOf(cell);
    // An ASSERT, since the checks below index cards[2] and cards[4] directly.
    ASSERT_EQ(cards.size(), 5u);
    for (size_t k = 0; k < cards.size(); ++k) {
        SCOPED_TRACE(k);
        CardSprite* card = cards[k];
        const engine::Size unscaled = card->getContentSize();
        EXPECT_NEAR(unscaled.height * card->getScale(), 0.8f * h, 0.01f);
        // Targets equal to the current scale and position leave the card nothing to move towards.
        // If they differed, the card would drift from its place in later frames.
        EXPECT_FLOAT_EQ(card->getTargetScale(), card->getScale());
        // Everything scales with the row height h. For h = 100 a card is 80 high, its centre lies
        // at y = 50, and each card starts 25 further right than the one before, so card 4 is 100
        // right of card 0. The 0.7 of a scaled width sets where the first centre lies.
        const Vec2 place(k * 0.25f * h + 0.7f * unscaled.width * card->getScaleX(), 0.5f * h);
        EXPECT_NEAR(card->getPositionX(), place.x, 0.01f);
        EXPECT_NEAR(card->getPositionY(), place.y, 0.01f);
        EXPECT_EQ(card->getTargetPosition(), card->getPosition());
        EXPECT_TRUE(card->isCurrentlyFaceUp());
        EXPECT_FALSE(card->isTouchEnabled());
    }
    driver->stepFor(1.0f);
    // Still where they were put: the cards do not glide off by themselves.
    EXPECT_NEAR(cards[4]->getPositionX(), 4 * 0.25f * h + 0.7f * cards[4]->getContentSize().width * cards[4]->getScaleX(),
                0.01f);
    engine::Label* label = cell->getTextLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "5 for Run");
    EXPECT_EQ(label->getPosition(), Vec2(0.65f * w, 0.5f * h));
    EXPECT_FLOAT_EQ(label->getFontSize(), GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    // Tapping a card of the row changes nothing.
    driver->tapNode(cards[2]);
    driver->step();
    EXPECT_EQ(cardsOf(cell).size(), 5u);
}

// Each line has its own score and cards, so a cell that kept content from another row would show
// up. Row 0 must read "1 for 15" with cards 1 and 14, row 7 "8 for 15" with cards 8 and 21.
TEST_F(ExplainTest, ScrollingBackAndForthShowsEachRowWithItsOwnCardsAndText)
{
    std::vector<RFBHandClass> lines;
    for (int i = 0; i < 8; ++i) {
        lines.push_back(scoreLine(1, i + 1, {i + 1, i + 14}));
    }
    ExplainScorePopup* popup = show(lines);
    ASSERT_NE(popup, nullptr);
    engine::TableView* table = popup->getTableView();
    // With all eight rows in view at once no cell would have to change rows, and the test would
    // prove nothing.
    ASSERT_LT(table->getNumberOfCellsInView(), 8u);
    // Goes to the first lines, the last, and back to the first, so rows that left the view have to
    // be shown again.
    for (const Vec2& offset : {table->minContainerOffset(), table->maxContainerOffset(), table->minContainerOffset()}) {
        table->setContentOffset(offset);
        driver->step();
        std::vector<Row> rows = rowsInView(popup, 8);
        int shown = 0;
        for (int i = 0; i < 8; ++i) {
            if (table->cellAtIndex(i) == nullptr) {
                continue;
            }
            ++shown;
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[static_cast<size_t>(i)].text, std::to_string(i + 1) + " for 15");
            EXPECT_EQ(rows[static_cast<size_t>(i)].cards, (std::vector<int>{i + 1, i + 14}));
        }
        // Rows without a cell are skipped above, so this keeps the loop from passing with nothing
        // compared.
        EXPECT_GT(shown, 0);
    }
}

// Of the ids 0, 53, -1, 99 and 12 only 12 lies within the deck's 1 to 52, so it alone becomes a
// sprite. The others are dropped without affecting the text or the total, 1 + 2 = 3.
TEST_F(ExplainTest, LinesWithoutCardsOrWithCardsThatDoNotExistStillShowTheirText)
{
    ExplainScorePopup* popup = show({scoreLine(7, 1, {}), scoreLine(1, 2, {0, 53, -1, 99, 12})});
    ASSERT_NE(popup, nullptr);
    std::vector<Row> rows = rowsInView(popup, 2);
    EXPECT_EQ(rows[0].text, "1 for Last Card");
    EXPECT_TRUE(rows[0].cards.empty());
    EXPECT_EQ(rows[1].text, "2 for 15");
    EXPECT_EQ(rows[1].cards, (std::vector<int>{12}));
    EXPECT_EQ(popup->getTotalScore(), 3);
}

TEST_F(ExplainTest, ThePopupKeepsItsOwnCopyOfTheLines)
{
    std::vector<RFBHandClass> lines = {scoreLine(1, 2, {5, 23})};
    ExplainScorePopup* popup = show(lines);
    ASSERT_NE(popup, nullptr);
    lines[0].score = 40;
    lines.push_back(scoreLine(5, 2, {7, 20}));
    // The reload makes the table ask the popup for its rows again. Had the popup kept a reference
    // to the caller's vector, the total would now be 42 over two rows.
    popup->getTableView()->reloadData();
    EXPECT_EQ(popup->getTotalScore(), 2);
    EXPECT_EQ(popup->numberOfCellsInTableView(popup->getTableView()), 1);
    EXPECT_EQ(rowsInView(popup, 1)[0].text, "2 for 15");
}

}  // namespace
