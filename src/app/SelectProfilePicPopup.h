#pragma once

#include "engine/TableView.h"
#include "ui/Popup.h"

namespace engine {
class ControlButton;
}  // namespace engine

// The profile pictures in a sideways table. Touching one ticks it and stores it at once; "ok"
// closes the popup. The picture stored before it opened is not marked.
class SelectProfilePicPopup : public Popup, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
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

    std::string getDescription() const override { return "SelectProfilePicPopup"; }

    engine::TableView* m_tableView = nullptr;
    engine::ControlButton* m_okButton = nullptr;
    // The table index of the cell picked in this popup, -1 until a pick.
    ssize_t m_selectedIndex = -1;

protected:
    SelectProfilePicPopup() = default;
};
