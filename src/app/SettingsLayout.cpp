/*
 * Works out where the settings panel and its parts go for a window size. The panel is centred
 * first, the title, button and note are placed from its top and bottom edges, and the rows share
 * the band left between, so each step needs the ones before it.
 */
#include "app/SettingsLayout.h"

#include <algorithm>

namespace {

constexpr float kMargin = 20.0f;
constexpr float kGap = 14.0f;
constexpr float kTallestRow = 78.0f;

}  // namespace

SettingsLayout SettingsLayout::forArea(const engine::Size& win, int rowCount)
{
    const float W = win.width;
    const float H = win.height;
    // At least one row keeps perColumn above zero; it is a divisor below.
    const int count = std::max(1, rowCount);
    const bool wide = H <= W;
    SettingsLayout layout;
    const engine::Size panel = wide ? engine::Size(std::min(W - 2.0f * kMargin, 1180.0f), std::min(H - 2.0f * kMargin, 680.0f))
                                    : engine::Size(W - 2.0f * 12.0f, std::min(H - 2.0f * kMargin, 1180.0f));
    layout.panel = engine::Rect((W - panel.width) / 2.0f, (H - panel.height) / 2.0f, panel.width, panel.height);
    const float top = layout.panel.getMaxY();
    const float bottom = layout.panel.getMinY();
    layout.title = engine::Vec2(layout.panel.getMidX(), top - 44.0f);
    layout.doneSize = engine::Size(240.0f, 64.0f);
    layout.done = engine::Vec2(layout.panel.getMidX(), bottom + 16.0f + layout.doneSize.height / 2.0f);
    layout.note = engine::Vec2(layout.panel.getMidX(), layout.done.y + layout.doneSize.height / 2.0f + 26.0f);
    layout.noteWidth = panel.width - 2.0f * kMargin;

    // The rows fill the band between the title and the note.
    const int columns = wide ? 2 : 1;
    // Rounds up, so the first column takes the odd row: 7 rows in 2 columns make 4 and 3.
    const int perColumn = (count + columns - 1) / columns;
    const float bandTop = top - 92.0f;
    const float bandBottom = layout.note.y + 26.0f;
    // In a 1280 by 720 window the band is 456 high: 5 rows a column would get 91.2 each and are
    // held to 78, while 8 get 57.
    const float rowHeight = std::min(kTallestRow, (bandTop - bandBottom) / static_cast<float>(perColumn));
    const float columnWidth = (panel.width - kMargin * static_cast<float>(columns + 1)) / static_cast<float>(columns);
    layout.controlSize = engine::Size(std::min(300.0f, columnWidth * 0.56f), rowHeight - kGap);
    layout.nameHeight = rowHeight - kGap;
    // Centres the block of rows in the band when the height limit leaves room over. Row centres
    // then step down from its top, as y grows upwards.
    const float blockTop = (bandTop + bandBottom) / 2.0f + rowHeight * static_cast<float>(perColumn) / 2.0f;
    for (int i = 0; i < count; ++i) {
        const int column = i / perColumn;
        const int row = i % perColumn;
        const float left = layout.panel.getMinX() + kMargin + static_cast<float>(column) * (columnWidth + kMargin);
        const float y = blockTop - rowHeight * (static_cast<float>(row) + 0.5f);
        Row r;
        r.nameLeft = left;
        r.nameCentreY = y;
        r.nameWidth = columnWidth - layout.controlSize.width - kGap;
        r.control = engine::Vec2(left + columnWidth - layout.controlSize.width / 2.0f, y);
        layout.rows.push_back(r);
    }
    return layout;
}
