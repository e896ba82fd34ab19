#pragma once

#include "engine/DrawNode.h"
#include "engine/Node.h"

#include <string>
#include <vector>

namespace engine {
class Label;
}  // namespace engine

// A line chart of one series over time: a title, axes, a few value lines with their numbers, one
// dot per value joined by a line, and the first and last place under the foot. Values are drawn
// in order from left to right; the value axis runs between round numbers that hold them all.
// Anchor (0, 0): the chart's bottom-left corner is its position.
class LineChart : public engine::Node {
public:
    // `footText` names what one step along the foot is ("games", "deals"); `emptyText` shows
    // instead of a plot while there are no values.
    static LineChart* create(const engine::Size& size, const std::string& title, const std::string& footText,
                             const std::string& emptyText);

    // Draws the chart for these values, replacing what it showed.
    void setValues(const std::vector<float>& values);
    // Moves the chart to another size and draws it again.
    void setChartSize(const engine::Size& size);

    const std::vector<float>& getValues() const { return m_values; }
    // Where each value is drawn, in the chart's own space, in the order of the values.
    const std::vector<engine::Vec2>& getPlotPoints() const { return m_points; }
    // The value axis: its lowest and highest value and the step between its lines.
    float getAxisLow() const { return m_low; }
    float getAxisHigh() const { return m_high; }
    float getAxisStep() const { return m_step; }
    // The area the values are drawn in, in the chart's own space.
    engine::Rect getPlotArea() const;
    // The labels of the value lines, lowest first.
    const std::vector<engine::Label*>& getAxisLabels() const { return m_axisLabels; }
    engine::Label* getEmptyLabel() const { return m_emptyLabel; }

    // Round lines for values from `low` to `high`: a step of 1, 2 or 5 times a power of ten
    // giving at most `lines` intervals, the ends on multiples of it. Sets the three outputs.
    static void roundAxis(float low, float high, int lines, float& axisLow, float& axisHigh, float& step);

    std::string getDescription() const override { return "LineChart"; }

protected:
    LineChart() = default;
    bool initChart(const engine::Size& size, const std::string& title, const std::string& footText,
                   const std::string& emptyText);

private:
    void redraw();
    engine::Label* makeLabel(const std::string& text, float size);

    std::string m_title;
    std::string m_footText;
    std::string m_emptyText;
    std::vector<float> m_values;
    std::vector<engine::Vec2> m_points;
    float m_low = 0.0f;
    float m_high = 1.0f;
    float m_step = 1.0f;
    engine::DrawNode* m_drawing = nullptr;
    engine::Label* m_titleLabel = nullptr;
    engine::Label* m_emptyLabel = nullptr;
    // Labels made for the last drawing: the value lines' and the foot's.
    std::vector<engine::Label*> m_axisLabels;
    std::vector<engine::Label*> m_footLabels;
};
