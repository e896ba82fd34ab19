/*
 * Keeps a server announcement in two steps: limitsFromServer only stores it, and the next frame
 * copies it to the shown list and sets both timers from it. Between announcements, frame just
 * rewrites the seconds from the time each timer has left. attach must come first, since frame does
 * nothing without timers.
 */
#include "screens/TurnLimitClocks.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "ui/VoCircleTimer.h"

#include <cmath>
#include <string>

bool TurnLimitClocks::attach(engine::Node* layer, VoCircleTimer* bottomTimer, VoCircleTimer* topTimer)
{
    m_bottomTimer = bottomTimer;
    m_topTimer = topTimer;
    const float size = GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_MEDIUM);
    m_bottomSeconds = engine::Label::create("", "HelveticaNeue-Bold", size);
    m_topSeconds = engine::Label::create("", "HelveticaNeue-Bold", size);
    if (m_bottomSeconds == nullptr || m_topSeconds == nullptr) {
        return false;
    }
    for (auto [seconds, timer] : {std::pair{m_bottomSeconds, bottomTimer}, std::pair{m_topSeconds, topTimer}}) {
        seconds->enableShadow(engine::Size(1.0f, -1.0f), 0.9f, 0.0f);
        seconds->setPosition(timer->getPosition());
        seconds->setVisible(false);
        // One above the timer's own order, so the number is drawn over the circle.
        layer->addChild(seconds, timer->getLocalZOrder() + 1);
    }
    return true;
}

void TurnLimitClocks::placeAtTimers()
{
    if (m_bottomTimer == nullptr) {
        return;
    }
    m_bottomSeconds->setPosition(m_bottomTimer->getPosition());
    m_topSeconds->setPosition(m_topTimer->getPosition());
}

void TurnLimitClocks::limitsFromServer(const std::vector<RfbTurnLimitEntry>& entries)
{
    m_entries = entries;
    // Stays set from the first announcement on, even when a later one is empty and so stops both
    // timers.
    m_announced = true;
    m_new = true;
}

bool TurnLimitClocks::isAnnounced()
{
    return m_announced;
}

void TurnLimitClocks::frame(int bottomSeatId, int topSeatId)
{
    if (m_bottomTimer == nullptr) {
        return;
    }
    bool arrived = false;
    {
        if (m_new) {
            m_shown = m_entries;
            m_new = false;
            arrived = true;
        }
    }
    // Seats are matched to entries only here, so a change of seat ids shows at the next
    // announcement.
    if (arrived) {
        start(m_bottomTimer, m_bottomSeconds, bottomSeatId);
        start(m_topTimer, m_topSeconds, topSeatId);
    }
    write(m_bottomTimer, m_bottomSeconds);
    write(m_topTimer, m_topSeconds);
}

void TurnLimitClocks::start(VoCircleTimer* timer, engine::Label* seconds, int seatId)
{
    for (const RfbTurnLimitEntry& entry : m_shown) {
        if (entry.seatId == seatId && seatId != -1 && entry.limitSeconds > 0) {
            const int left = entry.secondsLeft < 0 ? 0 : entry.secondsLeft;
            const float limit = static_cast<float>(entry.limitSeconds);
            // The second argument is the time already used: a limit of 30 with 12 left gives 18.
            // The time left is held between 0 and the limit, so 40 left of 30 gives 0 used.
            timer->startTimer(limit, limit - static_cast<float>(left < entry.limitSeconds ? left : entry.limitSeconds));
            seconds->setVisible(true);
            return;
        }
    }
    timer->stopTimer();
    seconds->setVisible(false);
}

void TurnLimitClocks::write(VoCircleTimer* timer, engine::Label* seconds)
{
    if (!seconds->isVisible()) {
        return;
    }
    // Rounded up, so 11.4 reads 12 and 0 appears only once the time is gone.
    const std::string text = std::to_string(static_cast<int>(std::ceil(timer->getTimeLeft())));
    if (seconds->getString() != text) {
        seconds->setString(text);
    }
}
