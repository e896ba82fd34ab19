#pragma once

#include "engine/Geometry.h"

// The area, in drawing units, that every screen is laid out on, chosen from the window's shape.
//
// A window wider than tall (or square) gets the landscape area, 1280 x 720, fitted whole with bars
// beside it where the shapes differ. A window taller than wide gets a portrait area 512 units
// wide and as tall as the window's shape makes it, from 1:2 (a shorter window shows bars at its
// sides) to 1:2.5 (a longer one shows them above and below), so a phone held upright is filled.
//
// Art and text have the same size in units in both: the portrait area is narrower, not drawn at
// another scale. On a phone 390 points wide a unit is about 0.76 points, so the smallest text
// (about 16 units) stays above 12 points and a card's visible strip above 44.
struct DesignArea {
    enum class Orientation { Landscape, Portrait };

    static constexpr engine::Size kLandscape{1280.0f, 720.0f};
    static constexpr float kPortraitWidth = 512.0f;
    // Heights per unit of width a portrait area may take.
    static constexpr float kShortestPortrait = 2.0f;
    static constexpr float kLongestPortrait = 2.5f;
    // The display frame the scale of art and text is taken from, in either orientation.
    static constexpr engine::Size kArtFrame = kLandscape;

    // The area for a window of this size (any unit: only its shape counts).
    static DesignArea forWindow(const engine::Size& window);

    bool isPortrait() const { return orientation == Orientation::Portrait; }
    bool operator==(const DesignArea& other) const
    {
        return orientation == other.orientation && size.width == other.size.width &&
               size.height == other.size.height;
    }
    bool operator!=(const DesignArea& other) const { return !(*this == other); }

    Orientation orientation = Orientation::Landscape;
    engine::Size size = kLandscape;
};
