#pragma once

#include "engine/Geometry.h"

// How popups fit a window of one shape: one record for a window wider than tall, one for a
// window taller than wide (a phone held upright, where every button must take a finger).
struct PopupLayout {
    // The record for a design area of this size.
    static PopupLayout forArea(const engine::Size& win);

    // A popup's buttons are drawn at least this tall, in units, grown evenly (0: as drawn).
    float smallestButton = 0.0f;
};
