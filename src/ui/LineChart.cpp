/*
 * Draws a series of numbers as a line chart and rebuilds the picture whenever the values or the
 * size change. initChart() makes the drawing node and the two lasting labels, which redraw() uses
 * unchecked, so a chart must come from create(). setValues() and setChartSize() store their input
 * and call redraw(), which takes the plot area from getPlotArea() and the axis from roundAxis(),
 * then maps each value to a point. The points, axis range and labels of that drawing stay behind
 * for the getters.
 */
#include "ui/LineChart.h"

#include "display/GameConfig.h"
#include "engine/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const engine::Color4F kAxisColour(1.0f, 1.0f, 1.0f, 0.9f);
const engine::Color4F kGridColour(1.0f, 1.0f, 1.0f, 0.25f);
const engine::Color4F kLineColour(1.0f, 0.84f, 0.25f, 1.0f);
const engine::Color4F kDotColour(1.0f, 1.0f, 1.0f, 1.0f);
const engine::Color4F kPanelColour(0.0f, 0.0f, 0.0f, 0.35f);
// The greatest number of intervals, not of lines: four intervals are bounded by five lines.
constexpr int kAxisLines = 4;

// A value line's number: whole where the step is whole, else with as many decimals as it needs.
std::string axisNumber(float value, float step)
{
    char text[32];
    // The values are multiples of the step, so the step alone settles the decimals: 20 gives none,
    // 0.5 gives one and 0.05 gives two.
    const int decimals = step >= 1.0f ? 0 : step >= 0.1f ? 1 : 2;
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return text;
}

}  // namespace

LineChart* LineChart::create(const engine::Size& size, const std::string& title, const std::string& footText,
                             const std::string& emptyText)
{
    auto* chart = new LineChart();
    // The chart is not in the autorelease pool until this succeeds, so a failed one can be deleted
    // directly.
    if (!chart->initChart(size, title, footText, emptyText)) {
        delete chart;
        return nullptr;
    }
    chart->autorelease();
    return chart;
}

bool LineChart::initChart(const engine::Size& size, const std::string& title, const std::string& footText,
                          const std::string& emptyText)
{
    if (!Node::init()) {
        return false;
    }
    m_title = title;
    m_footText = footText;
    m_emptyText = emptyText;
    m_drawing = engine::DrawNode::create();
    addChild(m_drawing);
    m_titleLabel = makeLabel(title, GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_SMALL));
    m_emptyLabel = makeLabel(emptyText, GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_SMALL));
    if (m_titleLabel == nullptr || m_emptyLabel == nullptr) {
        return false;
    }
    // The size must be set before redraw(), which measures the panel and the plot from it.
    setContentSize(size);
    redraw();
    return true;
}

engine::Label* LineChart::makeLabel(const std::string& text, float size)
{
    engine::Label* label = engine::Label::createWithTTF(text, GameConfig::Ins()->getFontName("arial"), size);
    if (label != nullptr) {
        // Order 1 puts the text above the drawing node, whose panel covers the whole chart.
        addChild(label, 1);
    }
    return label;
}

void LineChart::setValues(const std::vector<float>& values)
{
    m_values = values;
    redraw();
}

void LineChart::setChartSize(const engine::Size& size)
{
    setContentSize(size);
    redraw();
}

engine::Rect LineChart::getPlotArea() const
{
    const engine::Size size = getContentSize();
    const float small = GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_TINY);
    // Room for the numbers at the left, the foot below and the title above.
    const float left = std::max(0.1f * size.width, 3.5f * small);
    const float bottom = 2.2f * small;
    const float top = 2.6f * small;
    const float right = 0.04f * size.width;
    // At 400 by 300 with a tiny font of 10, the margins are 40 left, 16 right, 22 below and 26
    // above, leaving 344 by 252. The floor of 1 keeps the area positive when the margins exceed
    // the chart.
    return engine::Rect(left, bottom, std::max(1.0f, size.width - left - right), std::max(1.0f, size.height - bottom - top));
}

// Tries steps of rising size and takes the first that fits. For 3 to 47 in four intervals the raw
// step is 11, so the search starts at 10: that needs 0 to 50, five intervals, while 20 needs 0 to
// 60, three, and is taken.
void LineChart::roundAxis(float low, float high, int lines, float& axisLow, float& axisHigh, float& step)
{
    // Without the band the range would be zero, which has no logarithm. Values all at 50 become 45
    // to 55, and all at 3 become 2 to 4.
    if (!(high > low)) {
        // One value, or all alike: a band around it.
        const float pad = std::max(1.0f, std::fabs(low) * 0.1f);
        low -= pad;
        high += pad;
    }
    const float raw = (high - low) / static_cast<float>(std::max(1, lines));
    float power = std::pow(10.0f, std::floor(std::log10(raw)));
    // The smallest round step whose lines, from a multiple of it below the values to one above,
    // are few enough.
    for (;; power *= 10.0f) {
        for (const float factor : {1.0f, 2.0f, 5.0f}) {
            step = factor * power;
            axisLow = std::floor(low / step) * step;
            axisHigh = std::ceil(high / step) * step;
            // The small allowance keeps a fitting step from being refused when float division
            // lands just above a whole number.
            if ((axisHigh - axisLow) / step <= static_cast<float>(lines) + 1e-3f) {
                return;
            }
        }
    }
}

void LineChart::redraw()
{
    m_drawing->clear();
    for (engine::Label* label : m_axisLabels) {
        // The parent's hold on the label ends here, so the lists of bare pointers are emptied
        // before new labels are made.
        label->removeFromParent();
    }
    for (engine::Label* label : m_footLabels) {
        label->removeFromParent();
    }
    m_axisLabels.clear();
    m_footLabels.clear();
    m_points.clear();

    const engine::Size size = getContentSize();
    const engine::Rect plot = getPlotArea();
    const float small = GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_TINY);
    m_drawing->drawSolidRect(engine::Vec2::ZERO, engine::Vec2(size.width, size.height), kPanelColour);
    m_titleLabel->setPosition(size.width / 2.0f, size.height - 1.3f * small);
    m_emptyLabel->setPosition(plot.getMidX(), plot.getMidY());
    m_emptyLabel->setVisible(m_values.empty());

    const float x0 = plot.getMinX();
    const float y0 = plot.getMinY();
    const float x1 = plot.getMaxX();
    const float y1 = plot.getMaxY();
    // With no values the points stay empty, while the axis getters keep the range of the last
    // series drawn, or 0 to 1 at first.
    if (!m_values.empty()) {
        const auto [lowest, highest] = std::minmax_element(m_values.begin(), m_values.end());
        roundAxis(*lowest, *highest, kAxisLines, m_low, m_high, m_step);
        // Repeated adding gathers rounding error, so half a step of slack makes sure of the top
        // line without adding another: from 0 to 60 by 20 the loop draws 60 and stops at 80.
        for (float value = m_low; value <= m_high + 0.5f * m_step; value += m_step) {
            const float y = y0 + (value - m_low) / (m_high - m_low) * plot.size.height;
            m_drawing->drawSegment(engine::Vec2(x0, y), engine::Vec2(x1, y), 0.5f, kGridColour);
            engine::Label* number = makeLabel(axisNumber(value, m_step), small);
            if (number != nullptr) {
                // Anchored at its right edge, a number of any length ends at the same distance
                // from the axis.
                number->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
                number->setPosition(x0 - 0.4f * small, y);
                m_axisLabels.push_back(number);
            }
        }
        const size_t count = m_values.size();
        // The first value sits on the left edge and the last on the right, so five values stand at
        // 0, 0.25, 0.5, 0.75 and 1 of the width. A single value would divide zero by zero, hence
        // its own case.
        for (size_t i = 0; i < count; ++i) {
            // One value alone stands in the middle.
            const float share = count == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(count - 1);
            const float y = y0 + (m_values[i] - m_low) / (m_high - m_low) * plot.size.height;
            m_points.emplace_back(x0 + share * plot.size.width, y);
        }
        for (size_t i = 1; i < count; ++i) {
            m_drawing->drawSegment(m_points[i - 1], m_points[i], 1.5f, kLineColour);
        }
        // Dots only while they stay apart.
        const float radius = std::clamp(plot.size.width / static_cast<float>(count) / 4.0f, 0.0f, 4.0f);
        // The radius is a quarter of the width per value, at most 4. On a plot 344 wide, 20 values
        // get 4, 50 get about 1.7, and 60 would get about 1.4, so their dots are left out.
        if (radius >= 1.5f) {
            for (const engine::Vec2& point : m_points) {
                m_drawing->drawDot(point, radius, kDotColour);
            }
        }
        const std::string first = "1";
        const std::string last = std::to_string(count);
        const std::pair<std::string, float> foot[] = {
            {first, x0}, {m_footText, (x0 + x1) / 2.0f}, {last, x1}};
        for (const auto& [text, x] : foot) {
            // With one value only the middle text is kept. The test compares addresses, which
            // works because the loop binds to the array's own elements; a copy would never match.
            if (count == 1 && &text != &foot[1].first) {
                continue;
            }
            engine::Label* label = makeLabel(text, small);
            if (label != nullptr) {
                label->setPosition(x, y0 - 1.1f * small);
                m_footLabels.push_back(label);
            }
        }
    }
    m_drawing->drawSegment(engine::Vec2(x0, y0), engine::Vec2(x1, y0), 1.0f, kAxisColour);
    m_drawing->drawSegment(engine::Vec2(x0, y0), engine::Vec2(x0, y1), 1.0f, kAxisColour);
}
