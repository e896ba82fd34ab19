#pragma once

namespace artgen {

struct Point {
    double x = 0;
    double y = 0;
};

// Where the score board puts each hole of its two tracks: the game's own formula,
// so the holes drawn on the board art sit under the hole sprites. Coordinates have y pointing up.
class PeggingTrack {
public:
    static constexpr int kHoles = 120;
    static Point position(int score, bool bottomTrack, double bx, double by, double bw, double bh);
};

}  // namespace artgen
