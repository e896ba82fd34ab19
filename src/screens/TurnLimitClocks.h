#pragma once

#include "net/RfbExtensionMessages.h"

#include <vector>

namespace engine {
class Label;
class Node;
}  // namespace engine

class VoCircleTimer;

// The running turn limits the server announces, on the score board's two turn timers: the seat the
// game waits on has its timer filling over that limit from where the server's count stands, with
// the whole seconds left written on it, for both players to see. A seat nobody waits on has its
// timer stopped. Once a server announces limits, they alone drive the timers.
//
// UI thread only.
class TurnLimitClocks {
public:
    // Adds the seconds labels to `layer` over the two timers; false if they cannot be made.
    bool attach(engine::Node* layer, VoCircleTimer* bottomTimer, VoCircleTimer* topTimer);
    // Puts the seconds labels over the timers again, after the timers moved.
    void placeAtTimers();

    // The latest announcement replaces any before it; taken up at the next frame.
    void limitsFromServer(const std::vector<RfbTurnLimitEntry>& entries);

    // Each frame: starts the timers of a new announcement for the seats now at the
    // bottom and the top, and keeps the seconds written on them current.
    void frame(int bottomSeatId, int topSeatId);
    // Whether the server announces limits: the score board's own turn timer then stays off.
    bool isAnnounced();

    engine::Label* getBottomSeconds() const { return m_bottomSeconds; }
    engine::Label* getTopSeconds() const { return m_topSeconds; }

private:
    void start(VoCircleTimer* timer, engine::Label* seconds, int seatId);
    static void write(VoCircleTimer* timer, engine::Label* seconds);

    std::vector<RfbTurnLimitEntry> m_entries;
    bool m_announced = false;
    bool m_new = false;

    // The announcement being shown.
    std::vector<RfbTurnLimitEntry> m_shown;
    VoCircleTimer* m_bottomTimer = nullptr;
    VoCircleTimer* m_topTimer = nullptr;
    engine::Label* m_bottomSeconds = nullptr;
    engine::Label* m_topSeconds = nullptr;
};
