#include "app/MenuLayout.h"

#include "app/MenuEntry.h"

#include <algorithm>

namespace {

constexpr float kGap = 12.0f;
constexpr float kTallestEntry = 80.0f;

// The entries' block fills the band from `bottom` to `top`, centred on `centreX`.
void placeEntries(MenuLayout& menu, int count, int columns, float columnWidth, float centreX, float bottom, float top)
{
    const int rows = (count + columns - 1) / columns;
    const float height = std::min(kTallestEntry, (top - bottom - kGap * static_cast<float>(rows - 1)) / static_cast<float>(rows));
    menu.entrySize = engine::Size(columnWidth, height);
    const float blockWidth = columnWidth * static_cast<float>(columns) + kGap * static_cast<float>(columns - 1);
    const float blockHeight = height * static_cast<float>(rows) + kGap * static_cast<float>(rows - 1);
    const float left = centreX - blockWidth / 2.0f + columnWidth / 2.0f;
    const float firstY = (top + bottom) / 2.0f + blockHeight / 2.0f - height / 2.0f;
    for (int i = 0; i < count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        menu.entries.emplace_back(left + static_cast<float>(column) * (columnWidth + kGap),
                                  firstY - static_cast<float>(row) * (height + kGap));
    }
}

}  // namespace

MenuLayout MenuLayout::forArea(const engine::Size& win, int entryCount)
{
    const float W = win.width;
    const float H = win.height;
    const int count = std::clamp(entryCount, 1, kMaxMenuEntries);
    MenuLayout menu;
    if (H <= W) {
        menu.rateUs = engine::Vec2(0.7f * W, 0.2f * H);
        menu.levelButton = engine::Vec2(0.25f * W, 0.12f * H);
        // Up to four rows; more entries open another column.
        const int columns = (count + 3) / 4;
        const float columnWidth = columns == 1 ? 460.0f : columns == 2 ? 440.0f : 380.0f;
        placeEntries(menu, count, columns, std::min(columnWidth, (W - 4.0f * kGap) / static_cast<float>(columns) - kGap),
                     0.5f * W, 0.27f * H, 0.82f * H);
        return menu;
    }
    // Upright: one column above the two small buttons, which stand one above the other near the
    // bottom, all centred, within reach of a thumb.
    menu.rateUs = engine::Vec2(0.5f * W, 0.17f * H);
    menu.levelButton = engine::Vec2(0.5f * W, 0.08f * H);
    placeEntries(menu, count, 1, std::min(440.0f, W - 4.0f * kGap), 0.5f * W, 0.22f * H, 0.86f * H);
    return menu;
}
