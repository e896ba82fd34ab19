/*
 * Lists score lines as rows of a scrolling table and puts their sum in the panel's title.
 * Initialization stores the lines before anything else, because the title and the table's
 * callbacks read that stored copy. The popup is both data source and delegate of its table, so
 * after reloadData the rows come from the count, size and cell methods below.
 */
#include "screens/ExplainScorePopup.h"

#include "engine/Log.h"
#include "screens/ScoreViewCell.h"

#include <string>

// On failure the new object is released here, as nobody else holds it yet. On success autorelease
// gives up the creator's reference, so a caller that wants the popup for longer must retain it or
// add it to something that does.
ExplainScorePopup* ExplainScorePopup::create(const std::vector<RFBHandClass>& scoreHands)
{
    ExplainScorePopup* popup = new ExplainScorePopup();
    if (!popup->initWithScoreHands(scoreHands)) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool ExplainScorePopup::initWithScoreHands(const std::vector<RFBHandClass>& scoreHands)
{
    if (!Popup::init() || background == nullptr) {
        return false;
    }
    m_scoreHands = scoreHands;
    // Lines of 2, 4 and 1 points give "Total Score = 7"; no lines give 0.
    const std::string title = "Total Score = " + std::to_string(getTotalScore());
    setTitle(title.c_str());

    const engine::Size size = getPopUpSize();
    // Below the title's line, inside the frame; more rows than show scroll by drag or wheel.
    m_tableView = engine::TableView::create(this, engine::Size(0.9f * size.width, kViewShare * size.height));
    if (m_tableView == nullptr) {
        return false;
    }
    m_tableView->setDirection(engine::ScrollView::Direction::VERTICAL);
    m_tableView->setDelegate(this);
    m_tableView->setPosition(0.05f * size.width, 0.04f * size.height);
    addChildToBg(m_tableView);
    m_tableView->reloadData();
    return true;
}

int ExplainScorePopup::getTotalScore() const
{
    int total = 0;
    for (const RFBHandClass& line : m_scoreHands) {
        total += line.score;
    }
    return total;
}

void ExplainScorePopup::scrollViewDidScroll(engine::ScrollView*) {}

void ExplainScorePopup::scrollViewDidZoom(engine::ScrollView*) {}

void ExplainScorePopup::tableCellTouched(engine::TableView*, engine::TableViewCell* cell)
{
    engine::log("cell touched at index: %i", static_cast<int>(cell->getIdx()));
}

engine::Size ExplainScorePopup::tableCellSizeForIndex(engine::TableView* table, ssize_t)
{
    // Each row takes an equal part of the view's height: a view 444 high has rows of 148, so three
    // fit whole.
    const engine::Size view = table->getViewSize();
    return engine::Size(0.98f * view.width, view.height / static_cast<float>(kRowsInSight));
}

engine::TableViewCell* ExplainScorePopup::tableCellAtIndex(engine::TableView* table, ssize_t idx)
{
    if (idx < 0 || idx >= static_cast<ssize_t>(m_scoreHands.size())) {
        return nullptr;
    }
    // An empty queue or a cell of another type ends as null here, and a new cell is made. A reused
    // cell may still show another row, so old and new alike are filled from the line at idx.
    auto* cell = dynamic_cast<ScoreViewCell*>(table->dequeueCell());
    if (cell == nullptr) {
        cell = ScoreViewCell::create(tableCellSizeForIndex(table, idx));
    }
    if (cell != nullptr) {
        cell->initWithScoreHand(m_scoreHands[static_cast<size_t>(idx)]);
    }
    return cell;
}

ssize_t ExplainScorePopup::numberOfCellsInTableView(engine::TableView*)
{
    return static_cast<ssize_t>(m_scoreHands.size());
}
