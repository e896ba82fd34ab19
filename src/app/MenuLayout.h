#pragma once

#include "engine/Geometry.h"

#include <vector>

// Where the main menu's parts lie, for one shape of window and a number of entries: a window wider
// than tall puts the entries in up to three columns of up to four, a window taller than wide in one
// column. Positions are of centres, in units of the design area.
struct MenuLayout {
    // The record for a design area of this size holding this many entries (1 to kMaxMenuEntries).
    static MenuLayout forArea(const engine::Size& win, int entryCount);

    // One centre per entry, in the table's order: down each column, then the next column.
    std::vector<engine::Vec2> entries;
    // Every entry's button has this size; a text too wide for it is drawn smaller.
    engine::Size entrySize;
    engine::Vec2 rateUs;
    engine::Vec2 levelButton;
};
