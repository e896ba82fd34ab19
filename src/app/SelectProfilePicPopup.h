#pragma once

#include "engine/TableView.h"
#include "ui/Popup.h"

namespace engine {
class MenuItemImage;
}  // namespace engine

// The profile pictures in a sideways carousel: the picture in the middle is shown largest. It opens
// with the stored picture ticked in the middle; touching another ticks it, stores it at once and
// glides it to the middle, so the tick and the large picture are always the same one. "OK" closes
// the popup.
//
// Table index i shows picture i (1 to the number of pictures); indexes 0 and the one after the last
// picture are empty room at the ends, so the first and the last picture can stand in the middle too.
class SelectProfilePicPopup : public Popup, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    // How long a picked picture takes to glide to the middle, in seconds.
    static constexpr float kGlideTime = 0.25f;

    // None when a part of it cannot be made.
    static SelectProfilePicPopup* create();

    bool init() override;
    void okClicked(engine::Ref* sender);

    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellHighlight(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellUnhighlight(engine::TableView* table, engine::TableViewCell* cell) override;

    // Moves a picked picture on towards the middle.
    void update(float dt) override;

    // The container offset that puts the cell of `idx` in the middle of the view.
    engine::Vec2 offsetCentring(ssize_t idx) const;

    std::string getDescription() const override { return "SelectProfilePicPopup"; }

    engine::TableView* m_tableView = nullptr;
    engine::MenuItemImage* m_okButton = nullptr;
    // The table index of the ticked cell: the stored picture's, or the one picked since; -1 while
    // no valid picture is stored.
    ssize_t m_selectedIndex = -1;

protected:
    SelectProfilePicPopup() = default;

private:
    bool isPicture(ssize_t idx) const;

    // Where a glide started and ends, and how far it has gone (1: not gliding).
    engine::Vec2 m_glideFrom;
    engine::Vec2 m_glideTo;
    float m_glideDone = 1.0f;
};
