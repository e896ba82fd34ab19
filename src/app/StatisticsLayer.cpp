/*
 * Shows one reading of the player's records as rows of text, a row of cards and two charts. init
 * computes m_stats once and builds every widget from it, and layoutContent only sizes and places
 * what init made. Nothing is read again later, so games recorded afterwards do not appear in a
 * layer that already exists. The rows and cards are children of m_figures, while the charts hang
 * on the layer itself.
 */
#include "app/StatisticsLayer.h"

#include "app/ExpertAverages.h"
#include "display/GameConfig.h"
#include "engine/Label.h"
#include "screens/CardSprite.h"
#include "ui/LineChart.h"
#include "ui/VoSprite.h"

#include <algorithm>
#include <cstdio>

namespace {

// The charts show the latest games only, so that a long history stays readable.
constexpr std::size_t kChartGames = 100;

// A share is a fraction from 0 to 1, rounded to a whole percentage: 0.666 gives "67%". No value
// gives "-", which keeps "no games" apart from "0%".
std::string percent(const std::optional<double>& share)
{
    if (!share) {
        return "-";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", 100.0 * *share);
    return text;
}

// With `any` false there is no average of the player's own to show, so a dash stands in its place
// while the expert's figure stays. Otherwise 2.5 and 3.25 give "2.50  (expert 3.25)".
std::string pointsBeside(double mine, double expert, bool any)
{
    char text[48];
    if (any) {
        std::snprintf(text, sizeof text, "%.2f  (expert %.2f)", mine, expert);
    } else {
        std::snprintf(text, sizeof text, "-  (expert %.2f)", expert);
    }
    return text;
}

// Copies the last `count` items in their order. The smaller of the two lengths is used so the
// start never falls before the beginning: with a count of 100, 250 items give the last 100, 30
// give all 30, and none give an empty list.
template <typename T>
std::vector<T> latest(const std::vector<T>& all, std::size_t count)
{
    return std::vector<T>(all.end() - static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end());
}

}  // namespace

StatisticsLayer* StatisticsLayer::create(ScreenNavigator* navigator, AppRecords* records)
{
    return finishCreate(new StatisticsLayer(navigator, records, "Statistics"));
}

bool StatisticsLayer::init()
{
    if (!RecordsScreenLayer::init()) {
        return false;
    }
    // Without records m_stats keeps its default values, and the rows and charts are still built
    // from those.
    if (m_records != nullptr) {
        m_stats = PlayerStatistics::from(m_records->allGamesWithDeals(), m_records->ratings());
    }
    m_figures = engine::Node::create();
    addChild(m_figures, 1);
    const PlayerStatistics& s = m_stats;
    addRow("Games", std::to_string(s.games));
    addRow("Wins", std::to_string(s.wins) + " (" + std::to_string(s.games - s.wins) + " lost)");
    addRow("Skunks", std::to_string(s.skunksGiven) + " given, " + std::to_string(s.skunksTaken) + " taken");
    // The third rate asks for as many games as there are results, which makes it the rate over the
    // whole history.
    addRow("Won of 10/50/all", percent(s.winRate(10)) + " / " + percent(s.winRate(50)) + " / " +
                                   percent(s.winRate(static_cast<int>(s.results.size()))));
    const bool any = s.deals > 0;
    addRow("Pegging a deal", pointsBeside(s.pegging, ExpertAverages::kPegging, any));
    addRow("Hand a deal", pointsBeside(s.hand, ExpertAverages::kHand, any));
    addRow("Crib a deal", pointsBeside(s.crib, ExpertAverages::kCrib, any));
    addRow("Best hand", s.bestHand ? std::to_string(s.bestHand->points) : "-");
    // The starter is added to a copy, so the hand in m_stats stays as it was. A card whose sprite
    // cannot be made is left out.
    if (s.bestHand) {
        std::vector<int> cards = s.bestHand->cards;
        cards.push_back(s.bestHand->starterId);
        for (int id : cards) {
            VoSprite* card = VoSprite::create(CardSprite::getCardFileNameFromId(id).c_str());
            if (card != nullptr) {
                m_figures->addChild(card);
                m_bestHandCards.push_back(card);
            }
        }
    }
    // Only a starting size; layoutContent gives both charts their real one.
    const engine::Size chartSize(400.0f, 200.0f);
    m_ratingChart = LineChart::create(chartSize, "Rating", "ratings", "No rating yet: play people online");
    m_pointsChart = LineChart::create(chartSize, "Points a deal, game by game", "games", "No games yet");
    // Must be settled before the layout, since layoutContent uses both charts without testing
    // them.
    if (m_ratingChart == nullptr || m_pointsChart == nullptr) {
        return false;
    }
    m_ratingChart->setValues(latest(s.ratingHistory, kChartGames));
    m_pointsChart->setValues(latest(s.pointsPerDealByGame, kChartGames));
    addChild(m_ratingChart, 1);
    addChild(m_pointsChart, 1);
    relayout();
    return true;
}

// Adds a row below the earlier ones. A pair is stored only when both labels exist, so rowValue and
// layoutContent can use m_rows without null checks.
void StatisticsLayer::addRow(const std::string& name, const std::string& value)
{
    engine::Label* nameLabel = addText(m_figures, name, FONTSIZE_SMALL);
    engine::Label* valueLabel = addText(m_figures, value, FONTSIZE_SMALL);
    if (nameLabel == nullptr || valueLabel == nullptr) {
        return;
    }
    // Anchored at the left edge, so that layoutContent can line up each column on a single x.
    nameLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    valueLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    nameLabel->setColor(engine::Color3B(255, 226, 140));
    m_rows.emplace_back(nameLabel, valueLabel);
}

// Compares the displayed text exactly, so the caller must give the name as init wrote it, such as
// "Best hand".
std::string StatisticsLayer::rowValue(const std::string& name) const
{
    for (const auto& [nameLabel, valueLabel] : m_rows) {
        if (nameLabel->getString() == name) {
            return valueLabel->getString();
        }
    }
    return "";
}

void StatisticsLayer::layoutContent(const engine::Rect& area)
{
    const bool portrait = GameConfig::Ins()->isPortrait();
    const float pad = GameConfig::Ins()->getDefaultPad();
    // Landscape: the figures at the left, the charts stacked at the right. Portrait: the figures
    // above, the charts below them.
    const float figuresWidth = portrait ? area.size.width : 0.46f * area.size.width;
    const float rowHeight = 1.45f * GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_SMALL);
    const float cardHeight = 2.6f * rowHeight;
    // The strip for the cards counts only when there are cards; in portrait this total decides how
    // much height the charts get.
    const float figuresHeight = rowHeight * static_cast<float>(m_rows.size()) + (m_bestHandCards.empty() ? 0.0f : cardHeight);
    float y = area.getMaxY() - rowHeight / 2.0f;
    const float x = area.getMinX();
    // The values line up just past the longest name.
    float namesWidth = 0.0f;
    for (const auto& row : m_rows) {
        namesWidth = std::max(namesWidth, row.first->getContentSize().width);
    }
    const float valueX = x + namesWidth + 1.5f * pad;
    for (const auto& [nameLabel, valueLabel] : m_rows) {
        nameLabel->setPosition(x, y);
        valueLabel->setPosition(valueX, y);
        y -= rowHeight;
    }
    // After the loop y is where the next row's centre would be, so y + rowHeight / 2 is the lower
    // edge of the last row. The cards hang from there, starting at the values' column.
    float cardX = valueX;
    for (engine::Sprite* card : m_bestHandCards) {
        const engine::Size size = card->getContentSize();
        // Makes a card nine tenths of the strip's height; an image without height keeps scale 1
        // rather than dividing by zero.
        const float scale = size.height > 0.0f ? 0.9f * cardHeight / size.height : 1.0f;
        card->setScale(scale);
        card->setPosition(cardX + 0.5f * size.width * scale, y + rowHeight / 2.0f - cardHeight / 2.0f);
        // Moves on by less than a card's width, so neighbouring cards overlap by 38 percent.
        cardX += 0.62f * size.width * scale;
    }
    engine::Rect charts = area;
    // Positions count upwards, so cutting only the height keeps the charts' area at the bottom,
    // under the figures.
    if (portrait) {
        charts.size.height = area.size.height - figuresHeight - pad;
    } else {
        charts.origin.x = area.getMinX() + figuresWidth + pad;
        charts.size.width = area.size.width - figuresWidth - pad;
    }
    // The two charts share the height with one gap between them: 410 with a gap of 10 gives 200
    // each. Neither goes below 80.
    const engine::Size chartSize(charts.size.width, std::max(80.0f, (charts.size.height - pad) / 2.0f));
    m_ratingChart->setChartSize(chartSize);
    m_pointsChart->setChartSize(chartSize);
    m_ratingChart->setPosition(charts.getMinX(), charts.getMaxY() - chartSize.height);
    m_pointsChart->setPosition(charts.getMinX(), charts.getMinY());
}
