#pragma once

#include <cmath>

// Where each hole of the score board's two pegging tracks lies, for a board centred at (bx, by) of size
// bw x bh, with y pointing up. Header-only and free of the engine, so the art generator draws the board's
// holes with this very formula and they sit under the hole sprites the score board places.
class PeggingHoles {
public:
    struct Point {
        double x = 0;
        double y = 0;
    };

    static Point position(int score, bool bottomTrack, double bx, double by, double bw, double bh)
    {
        const double pi = 3.14159265;
        const double x0 = bx - 0.4 * bw;
        const double y0 = by + 0.3 * bh;
        const double h = 0.32 * bh;
        const double d = h / 4.0;
        const double len = 0.77 * bw;
        const double step = len / 35.0;
        const double s = score;
        Point p;
        if (score <= 35) {
            p = {x0 + (s - 1.0) * step, bottomTrack ? y0 - d : y0};
        } else if (score <= 45) {
            const double cx = std::trunc(x0 + 34.0 * step);
            const double cy = std::trunc(y0 - h);
            const double r = bottomTrack ? h - d : h;
            const double a = (s - 35.0) * pi / 11.0;
            p = {cx + r * std::sin(a), cy + r * std::cos(a)};
        } else if (score <= 80) {
            p = {x0 + len - (s - 45.0) * step, y0 - 2.0 * h + (bottomTrack ? d : 0.0)};
        } else if (score <= 85) {
            const double cx = std::trunc(x0);
            const double cy = std::trunc(y0 - 2.0 * h + h / 1.75);
            const double r = bottomTrack ? h / 1.75 - d : h / 1.75;
            const double a = (86.0 - s) * pi / 6.0;
            p = {cx - r * std::sin(a), cy + r * std::cos(a)};
        } else {
            p = {x0 + (s - 86.0) * step, y0 - 2.0 * h + 2.0 * (h / 1.7) - (bottomTrack ? d : 0.0)};
        }
        // The board is drawn with a slight slant upwards to the right.
        p.y += 0.025 * (p.x - x0);
        return p;
    }
};
