/*
 * Forwards its arguments unchanged to PeggingHoles::position and copies the answer into artgen's
 * own Point.
 */
#include "PeggingTrack.h"

#include "screens/PeggingHoles.h"

namespace artgen {

Point PeggingTrack::position(int score, bool bottomTrack, double bx, double by, double bw, double bh) {
    const PeggingHoles::Point p = PeggingHoles::position(score, bottomTrack, bx, by, bw, bh);
    return {p.x, p.y};
}

}  // namespace artgen
