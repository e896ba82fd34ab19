/*
 * Shows table notices one at a time and, between them, a countdown for a seat being held. push
 * sorts what arrives: a seat-held sentence becomes m_hold, and other notices queue in m_waiting.
 * Nothing changes on screen until frame runs; it starts and ends the hold, then picks the next
 * queued notice, else the countdown, else hides the strip.
 */
#include "screens/NoticeStrip.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/Layer.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr float kPadding = 10.0f;
// The server's words for a seat held and for its end.
const char* const kHeldMiddle = " left: the computer plays for ";
const char* const kHeldTail = ", seat held for ";
const char* const kRanOut = " ran out of time: the computer played for ";
const char* const kBack = " is back";
const char* const kNotBack = " did not come back";

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

NoticeStrip* NoticeStrip::create()
{
    return finishCreate(new NoticeStrip());
}

bool NoticeStrip::init()
{
    if (!Node::init()) {
        return false;
    }
    GameConfig* config = GameConfig::Ins();
    m_background = engine::LayerColor::create(engine::Color4B(20, 12, 8, 200));
    m_label = engine::Label::create("", config->getFontName("arial"), config->getAbsoluteFontSize(FONTSIZE_SMALL));
    if (m_background == nullptr || m_label == nullptr) {
        return false;
    }
    m_label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    m_label->setColor(engine::Color3B(255, 236, 190));
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Added before the label so that the text is drawn over it.
    addChild(m_background);
    addChild(m_label);
    setVisible(false);
    return true;
}

void NoticeStrip::place(const engine::Vec2& centre, float width)
{
    setPosition(centre);
    m_width = width;
    // A strip 400 wide leaves 400 - 2 * 10 = 380 for text. The new width can change the wrapping,
    // so the height is worked out again.
    m_label->setDimensions(width - 2.0f * kPadding, 0.0f);
    layOut();
}

void NoticeStrip::push(const std::string& notice)
{
    if (notice.empty()) {
        return;
    }
    // A notice that ends the hold is not used up by that; it is still queued below and shown.
    endHoldFor(notice);
    const std::size_t middle = notice.find(kHeldMiddle);
    const std::size_t tail = notice.rfind(kHeldTail);
    if (middle != std::string::npos && tail != std::string::npos && tail > middle && endsWith(notice, " s")) {
        const std::string name = notice.substr(0, middle);
        const int seconds = std::atoi(notice.c_str() + tail + std::string(kHeldTail).size());
        // Replaces any earlier hold. Until a frame supplies the time, the length is stored
        // negated: "seat held for 60 s" gives -60.
        m_hold = Hold{name, 0};
        // Counted from the first frame that sees it.
        m_hold->until = -seconds;
        return;
    }
    if (!m_ownName.empty() && notice == m_ownName + kRanOut + m_ownName) {
        m_waiting.push_back(kOwnTimeUp);
        return;
    }
    m_waiting.push_back(notice);
}

void NoticeStrip::endHoldFor(const std::string& notice)
{
    // The first form must match in full; the second only has to begin the notice, so more words
    // may follow it.
    if (m_hold && (notice == m_hold->name + kBack || notice.rfind(m_hold->name + kNotBack, 0) == 0)) {
        m_hold.reset();
    }
}

// Needs a hold to be set. With until at 1060 and now at 1015 it says 45 s.
std::string NoticeStrip::holdText(time_t now) const
{
    const long left = std::max<long>(0, static_cast<long>(m_hold->until - now));
    return m_hold->name + kHeldMiddle + m_hold->name + kHeldTail + std::to_string(left) + " s";
}

void NoticeStrip::frame(double seconds, time_t now)
{
    if (m_hold && m_hold->until <= 0) {
        // Turns the stored length into an end time: -60 seen at 1000 becomes 1000 + 60 = 1060. A
        // length of 0 becomes now and is dropped by the next test.
        m_hold->until = now - m_hold->until;
    }
    if (m_hold && m_hold->until <= now) {
        m_hold.reset();
    }
    // A notice keeps its kShownSeconds even if others wait, while the countdown gives way at once.
    const bool turnUp = !m_shownSince || m_showingHold || seconds - *m_shownSince >= kShownSeconds;
    if (!turnUp) {
        return;
    }
    if (!m_waiting.empty()) {
        const std::string next = m_waiting.front();
        m_waiting.pop_front();
        m_showingHold = false;
        show(next, seconds);
    } else if (m_hold) {
        const std::string text = holdText(now);
        if (!m_showingHold) {
            m_showingHold = true;
            // The text changes only when the seconds do, so other frames skip the layout.
            show(text, seconds);
        } else if (text != m_label->getString()) {
            m_label->setString(text);
            layOut();
        }
    } else if (m_shownSince) {
        // Clearing the start time lets the next notice appear without a wait.
        m_shownSince.reset();
        m_showingHold = false;
        m_label->setString("");
        setVisible(false);
    }
}

void NoticeStrip::show(const std::string& text, double seconds)
{
    m_shownSince = seconds;
    m_label->setString(text);
    layOut();
    setVisible(true);
}

void NoticeStrip::layOut()
{
    // The height follows the label, so this has to run after each change of text or width.
    const float height = m_label->getContentSize().height + 2.0f * kPadding;
    setContentSize(engine::Size(m_width, height));
    m_background->setContentSize(engine::Size(m_width, height));
    m_background->setPosition(0.0f, 0.0f);
    m_label->setPosition(m_width / 2.0f, height / 2.0f);
}

std::string NoticeStrip::shownText() const
{
    return isVisible() ? m_label->getString() : "";
}
