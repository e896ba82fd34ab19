#pragma once

#include "engine/Geometry.h"

// Where the main menu's parts lie, for one shape of window: one record for a window wider than
// tall, one for a window taller than wide. Positions are of centres, in units of the design area.
struct MenuLayout {
    // The record for a design area of this size.
    static MenuLayout forArea(const engine::Size& win);

    // The column of "Play", "Change Name" and "Change ProfilePic".
    engine::Vec2 column;
    engine::Vec2 rateUs;
    engine::Vec2 levelButton;
};
