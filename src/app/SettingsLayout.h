#pragma once

#include "engine/Geometry.h"

#include <vector>

// Where the settings screen's parts lie for one shape of window: a panel over the menu with its
// title, rows of a name on the left and its control on the right (two columns in a window wider
// than tall, one in a window taller than wide), a note for the online server and the Done button.
// Positions are of centres, in units of the design area, except each row's name, which starts at
// `nameLeft` (its left edge).
struct SettingsLayout {
    struct Row {
        float nameLeft = 0.0f;
        float nameCentreY = 0.0f;
        float nameWidth = 0.0f;
        engine::Vec2 control;
    };

    static SettingsLayout forArea(const engine::Size& win, int rowCount);

    engine::Rect panel;
    engine::Vec2 title;
    std::vector<Row> rows;
    // Every row's control has this size, and every name at most this height.
    engine::Size controlSize;
    float nameHeight = 0.0f;
    engine::Vec2 note;
    float noteWidth = 0.0f;
    engine::Vec2 done;
    engine::Size doneSize;
};
