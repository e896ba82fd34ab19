#include "PeggingTrack.h"

#include <cmath>

namespace artgen {

Point PeggingTrack::position(int score, bool bottomTrack, double bx, double by, double bw, double bh) {
    const double pi = 3.14159265;
    const double x0 = bx - 0.4 * bw;
    const double y0 = by + 0.3 * bh;
    const double h = 0.32 * bh;
    const double d = h / 4;
    const double len = 0.77 * bw;
    const double step = len / 35;
    const double s = score;
    Point p;
    if (score <= 35) {
        p = {x0 + (s - 1) * step, y0 - (bottomTrack ? d : 0)};
    } else if (score <= 45) {
        const double cx = std::trunc(x0 + 34 * step);
        const double cy = std::trunc(y0 - h);
        const double r = bottomTrack ? h - d : h;
        const double a = (s - 35) * pi / 11;
        p = {cx + r * std::sin(a), cy + r * std::cos(a)};
    } else if (score <= 80) {
        p = {x0 + len - (s - 45) * step, y0 - 2 * h + (bottomTrack ? d : 0)};
    } else if (score <= 85) {
        const double cx = std::trunc(x0);
        const double cy = std::trunc(y0 - 2 * h + h / 1.75);
        const double r = bottomTrack ? h / 1.75 - d : h / 1.75;
        const double a = (86 - s) * pi / 6;
        p = {cx - r * std::sin(a), cy + r * std::cos(a)};
    } else {
        p = {x0 + (s - 86) * step, y0 - 2 * h + 2 * (h / 1.7) - (bottomTrack ? d : 0)};
    }
    p.y += 0.025 * (p.x - x0);
    return p;
}

}  // namespace artgen
