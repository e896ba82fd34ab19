#pragma once

#include "app/AppRecords.h"
#include "app/RecordsScreenLayer.h"
#include "engine/TableView.h"

#include <array>
#include <string>
#include <vector>

class ReplayLayer;

// "History": the latest games kept, newest first, one row each (when, against whom, the score and
// how it ended). Tapping a row replays that game, deal by deal (ReplayLayer, over this screen).
class HistoryLayer : public RecordsScreenLayer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    // The most games the list holds.
    static constexpr int kGames = 100;

    static HistoryLayer* create(ScreenNavigator* navigator, AppRecords* records);

    bool init() override;
    // The back key leaves an open replay first.
    void onKeyReleased(int keyCode, engine::Event* event) override;

    // A game's row in words: when, against whom, how it ended.
    static std::string rowText(const AppGame& game);
    // The same in its three parts, as the row lays them out.
    static std::array<std::string, 3> rowParts(const AppGame& game);

    // Replays the game of that row, over this screen; none for a row that is not there.
    ReplayLayer* openReplay(std::size_t row);
    ReplayLayer* getReplay() const { return m_replay; }
    const std::vector<AppGame>& getGames() const { return m_games; }
    engine::TableView* getTableView() const { return m_table; }
    engine::Label* getEmptyLabel() const { return m_empty; }

    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    std::string getDescription() const override { return "HistoryLayer"; }

protected:
    using RecordsScreenLayer::RecordsScreenLayer;
    void layoutContent(const engine::Rect& area) override;

private:
    void closeReplay();

    std::vector<AppGame> m_games;
    engine::TableView* m_table = nullptr;
    engine::Label* m_empty = nullptr;
    engine::Size m_rowSize;
    ReplayLayer* m_replay = nullptr;
};
