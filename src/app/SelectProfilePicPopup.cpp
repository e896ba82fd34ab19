/*
 * Shows the pictures in a horizontal table and stores the one the user touches. The table asks
 * this class for cell sizes and cells, and reports touches back to it. A touch moves the tick,
 * saves the id and sets the start and end of a glide, which update() then carries out frame by
 * frame. The selected index links these steps: it decides which cell is ticked when cells are made
 * or reused, and which offset the glide ends at.
 */
#include "app/SelectProfilePicPopup.h"

#include "app/ProfilePicCell.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"

#include <algorithm>

namespace {

// A cell's share of the view's width; the room at each end fills the rest around one cell.
constexpr float kCellWidth = 0.33f;
constexpr float kCellHeight = 0.95f;

}  // namespace

SelectProfilePicPopup* SelectProfilePicPopup::create()
{
    return finishCreate(new SelectProfilePicPopup());
}

bool SelectProfilePicPopup::init()
{
    if (!initWithBG("popup/background_small.png", true, "Select profile picture") || background == nullptr) {
        return false;
    }
    const engine::Size size = getPopUpSize();
    const int stored = UserPreferences::getInstance()->getProfilePicId();
    // Set before the table loads, since tableCellAtIndex() reads it to place the tick. An id
    // outside the picture range counts as no choice: nothing is ticked and picture 1 is centred
    // below.
    m_selectedIndex = isPicture(stored) ? stored : -1;
    // Between the OK button and the rule under the title.
    m_tableView = engine::TableView::create(this, engine::Size(size.width * 0.9f, size.height * 0.52f));
    if (m_tableView == nullptr) {
        return false;
    }
    m_tableView->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    m_tableView->setPosition(size.width * 0.05f, size.height * 0.26f);
    m_tableView->setDelegate(this);
    addChildToBg(m_tableView);
    // Cells are laid out before the offset is set, because offsetCentring() asks the table where
    // they are.
    m_tableView->reloadData();
    m_tableView->setContentOffset(offsetCentring(m_selectedIndex != -1 ? m_selectedIndex : 1));

    // The same OK as every other popup's, inside the panel.
    m_okButton = engine::MenuItemImage::create("popup/button_bg_small.png", "popup/button_bg_small.png", this,
                                               &SelectProfilePicPopup::okClicked);
    engine::Label* ok =
        engine::Label::create("OK", "Helvetica-Bold", GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    if (m_okButton == nullptr || ok == nullptr) {
        return false;
    }
    m_okButton->setPosition(size.width / 2.0f, size.height / 6.0f);
    const engine::Size button = m_okButton->getContentSize();
    ok->setPosition(button.width / 2.0f, button.height / 2.0f);
    m_okButton->addChild(ok);
    engine::Menu* menu = engine::Menu::create(m_okButton, nullptr);
    menu->setPosition(engine::Vec2::ZERO);
    addChildToBg(menu);
    // Gets update() called every frame; without it a picked picture would be ticked but not glide.
    scheduleUpdate();
    return true;
}

void SelectProfilePicPopup::okClicked(engine::Ref*)
{
    close();
}

bool SelectProfilePicPopup::isPicture(ssize_t idx) const
{
    return idx >= 1 && idx <= GameConfig::Ins()->getNumberOfProfilePics();
}

engine::Size SelectProfilePicPopup::tableCellSizeForIndex(engine::TableView* table, ssize_t idx)
{
    const engine::Size view = table->getViewSize();
    // In a view 300 wide a picture cell is 99 and each end room 100.5, so at offset 0 picture 1
    // spans 100.5 to 199.5, with its centre at 150, the middle of the view.
    const float width = isPicture(idx) ? view.width * kCellWidth : view.width * (1.0f - kCellWidth) / 2.0f;
    return engine::Size(width, view.height * kCellHeight);
}

engine::TableViewCell* SelectProfilePicPopup::tableCellAtIndex(engine::TableView* table, ssize_t idx)
{
    if (!isPicture(idx)) {
        return nullptr;
    }
    const int profilePicId = static_cast<int>(idx);
    // Picture cells share one size, so a reused cell needs only a new picture. With nothing to
    // reuse the cast gives null and a cell is made.
    auto* cell = dynamic_cast<ProfilePicCell*>(table->dequeueCell());
    if (cell != nullptr) {
        cell->setProfilePicId(profilePicId);
    } else {
        cell = ProfilePicCell::create(tableCellSizeForIndex(table, idx), profilePicId);
        if (cell == nullptr) {
            return nullptr;
        }
    }
    // Set both ways, because a reused cell may still carry the tick of its former index.
    cell->setTickVisible(idx == m_selectedIndex);
    return cell;
}

ssize_t SelectProfilePicPopup::numberOfCellsInTableView(engine::TableView*)
{
    // The two extra cells are the end rooms: 7 pictures give indexes 0 to 8.
    return GameConfig::Ins()->getNumberOfProfilePics() + 2;
}

engine::Vec2 SelectProfilePicPopup::offsetCentring(ssize_t idx) const
{
    if (m_tableView == nullptr) {
        return engine::Vec2::ZERO;
    }
    const engine::Size view = m_tableView->getViewSize();
    const engine::Vec2 cell = m_tableView->offsetFromIndex(idx);
    const float cellWidth = view.width * kCellWidth;
    // Picture 3 in a view 300 wide starts at 100.5 + 2 * 99 = 298.5 and has its centre at 348, so
    // the offset is 150 - 348 = -198.
    return engine::Vec2(view.width / 2.0f - (cell.x + cellWidth / 2.0f), 0.0f);
}

void SelectProfilePicPopup::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell)
{
    auto* picked = dynamic_cast<ProfilePicCell*>(cell);
    if (picked == nullptr) {
        return;
    }
    if (m_selectedIndex != -1) {
        // A ticked cell that is scrolled out of reach may have no cell object; tableCellAtIndex()
        // leaves the tick off when that index is shown again.
        if (auto* previous = dynamic_cast<ProfilePicCell*>(table->cellAtIndex(m_selectedIndex))) {
            previous->setTickVisible(false);
        }
    }
    m_selectedIndex = cell->getIdx();
    picked->setTickVisible(true);
    UserPreferences::getInstance()->setProfilePicId(picked->getProfilePicId());
    engine::UserDefault::getInstance()->flush();
    // Starting from the current offset lets a touch during a glide change its direction without a
    // jump. Resetting the progress to 0 is what starts update() moving.
    m_glideFrom = table->getContentOffset();
    m_glideTo = offsetCentring(m_selectedIndex);
    m_glideDone = 0.0f;
}

void SelectProfilePicPopup::update(float dt)
{
    if (m_glideDone >= 1.0f || m_tableView == nullptr) {
        return;
    }
    // Capped at 1 so that a long frame cannot overshoot. A frame of 0.05 s adds 0.2, which eases
    // to 1 - 0.8 * 0.8 = 0.36 of the way.
    m_glideDone = std::min(1.0f, m_glideDone + dt / kGlideTime);
    // Eases out: quick at first, settling into the middle.
    const float eased = 1.0f - (1.0f - m_glideDone) * (1.0f - m_glideDone);
    m_tableView->setContentOffset(m_glideFrom.lerp(m_glideTo, eased));
}

void SelectProfilePicPopup::tableCellHighlight(engine::TableView*, engine::TableViewCell* cell)
{
    if (auto* picture = dynamic_cast<ProfilePicCell*>(cell)) {
        picture->highlight();
    }
}

void SelectProfilePicPopup::tableCellUnhighlight(engine::TableView*, engine::TableViewCell* cell)
{
    if (auto* picture = dynamic_cast<ProfilePicCell*>(cell)) {
        picture->unhighlight();
    }
}
