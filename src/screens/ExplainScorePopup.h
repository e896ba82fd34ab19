#pragma once

#include "engine/TableView.h"
#include "model/RFBHandClass.h"
#include "ui/Popup.h"

#include <vector>

// The explanation of the last score: one row per score line with its cards and text, the total in
// the title. It keeps its own copy of the lines, so later states leave it as it was.
class ExplainScorePopup : public Popup, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    // Whole rows in sight at once, and the share of the panel's height they take, below its title.
    static constexpr int kRowsInSight = 3;
    static constexpr float kViewShare = 0.74f;
    // None if a part of it cannot be made; the caller adds it with PopupManager::addPopup.
    static ExplainScorePopup* create(const std::vector<RFBHandClass>& scoreHands);
    bool initWithScoreHands(const std::vector<RFBHandClass>& scoreHands);

    // The points of all score lines.
    int getTotalScore() const;

    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    std::string getDescription() const override { return "ExplainScorePopup"; }

    engine::TableView* getTableView() const { return m_tableView; }

protected:
    ExplainScorePopup() = default;

private:
    std::vector<RFBHandClass> m_scoreHands;
    engine::TableView* m_tableView = nullptr;
};
