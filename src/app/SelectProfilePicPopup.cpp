#include "app/SelectProfilePicPopup.h"

#include "app/ProfilePicCell.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/UserDefault.h"
#include "ui/VoUI.h"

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
    m_selectedIndex = -1;
    m_tableView = engine::TableView::create(this, engine::Size(size.width * 0.9f, size.height * 0.55f));
    if (m_tableView == nullptr) {
        return false;
    }
    m_tableView->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    m_tableView->setPosition(size.width * 0.05f, size.height * 0.23f);
    m_tableView->setDelegate(this);
    addChildToBg(m_tableView);
    m_tableView->reloadData();

    GameConfig* config = GameConfig::Ins();
    m_okButton = VoUI::getButtonWithText("ok", config->getFontName("GROBOLD").c_str(), FONTSIZE_XLARGE);
    if (m_okButton == nullptr) {
        return false;
    }
    const engine::Size button = m_okButton->getContentSize();
    m_okButton->setMargins(static_cast<int>(button.width * 0.5f), static_cast<int>(button.height * 0.3f));
    m_okButton->setPosition(size.width / 2.0f, size.height / 8.0f);
    m_okButton->addTargetWithActionForControlEvents(this, &SelectProfilePicPopup::okClicked,
                                                    engine::Control::EventType::TOUCH_UP_INSIDE);
    addChildToBg(m_okButton);
    return true;
}

void SelectProfilePicPopup::okClicked(engine::Ref*)
{
    close();
}

engine::Size SelectProfilePicPopup::tableCellSizeForIndex(engine::TableView* table, ssize_t)
{
    const engine::Size view = table->getViewSize();
    return engine::Size(view.width * 0.33f, view.height * 0.95f);
}

engine::TableViewCell* SelectProfilePicPopup::tableCellAtIndex(engine::TableView* table, ssize_t idx)
{
    const int profilePicId = static_cast<int>(idx) + 1;
    auto* cell = dynamic_cast<ProfilePicCell*>(table->dequeueCell());
    if (cell != nullptr) {
        cell->setProfilePicId(profilePicId);
    } else {
        cell = ProfilePicCell::create(tableCellSizeForIndex(table, idx), profilePicId);
        if (cell == nullptr) {
            return nullptr;
        }
    }
    cell->setTickVisible(idx == m_selectedIndex);
    return cell;
}

ssize_t SelectProfilePicPopup::numberOfCellsInTableView(engine::TableView*)
{
    return GameConfig::Ins()->getNumberOfProfilePics();
}

void SelectProfilePicPopup::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell)
{
    auto* picked = dynamic_cast<ProfilePicCell*>(cell);
    if (picked == nullptr) {
        return;
    }
    if (m_selectedIndex != -1) {
        if (auto* previous = dynamic_cast<ProfilePicCell*>(table->cellAtIndex(m_selectedIndex))) {
            previous->setTickVisible(false);
        }
    }
    m_selectedIndex = cell->getIdx();
    picked->setTickVisible(true);
    UserPreferences::getInstance()->setProfilePicId(picked->getProfilePicId());
    engine::UserDefault::getInstance()->flush();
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
