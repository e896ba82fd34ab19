#pragma once

#include "app/PlayerStatistics.h"
#include "app/RecordsScreenLayer.h"

#include <vector>

class LineChart;

// "Statistics": the player's games, wins, skunks each way and win rates, points a deal from
// pegging, hand and crib beside the expert computer player's, the best hand, and two charts, of
// the rating the servers gave and of points a deal game by game. Read from the app's records when
// made.
class StatisticsLayer : public RecordsScreenLayer {
public:
    static StatisticsLayer* create(ScreenNavigator* navigator, AppRecords* records);

    bool init() override;

    const PlayerStatistics& getStatistics() const { return m_stats; }
    LineChart* getRatingChart() const { return m_ratingChart; }
    LineChart* getPointsChart() const { return m_pointsChart; }
    // The figure rows, top to bottom: each a name and a value.
    const std::vector<std::pair<engine::Label*, engine::Label*>>& getRows() const { return m_rows; }
    // The text of the row whose name is `name`; empty when there is none.
    std::string rowValue(const std::string& name) const;
    // The best hand's cards, starter last.
    const std::vector<engine::Sprite*>& getBestHandCards() const { return m_bestHandCards; }

    std::string getDescription() const override { return "StatisticsLayer"; }

protected:
    using RecordsScreenLayer::RecordsScreenLayer;
    void layoutContent(const engine::Rect& area) override;

private:
    void addRow(const std::string& name, const std::string& value);

    PlayerStatistics m_stats;
    engine::Node* m_figures = nullptr;
    std::vector<std::pair<engine::Label*, engine::Label*>> m_rows;
    std::vector<engine::Sprite*> m_bestHandCards;
    LineChart* m_ratingChart = nullptr;
    LineChart* m_pointsChart = nullptr;
};
