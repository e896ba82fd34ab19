#pragma once

#include "engine/Node.h"

#include <ctime>
#include <deque>
#include <optional>
#include <string>

namespace engine {
class Label;
class LayerColor;
}  // namespace engine

// The table's notices on a strip of their own: the server's word that the computer played for
// someone, that someone left or is back. Each stays readable for at least kShownSeconds of frames,
// later ones waiting their turn; a seat held for a person who left counts down its seconds of the
// game clock until they are back or the hold ends. The player's own time running out reads
// "Time's up: the computer played for you". UI thread only.
class NoticeStrip : public engine::Node {
public:
    static constexpr double kShownSeconds = 5.0;
    static constexpr const char* kOwnTimeUp = "Time's up: the computer played for you";

    // None when its parts cannot be made.
    static NoticeStrip* create();
    bool init() override;

    // Its centre and the width its text wraps to.
    void place(const engine::Vec2& centre, float width);
    // The name the server knows the player by, so their own notices can say "you".
    void setOwnName(const std::string& name) { m_ownName = name; }
    // A notice from the server, as it came.
    void push(const std::string& notice);
    // Moves on at `seconds` of frames and `now` of the game clock; the layer calls it every frame.
    void frame(double seconds, time_t now);

    // The notice on show ("" when none).
    std::string shownText() const;
    engine::Label* getLabel() const { return m_label; }

    std::string getDescription() const override { return "NoticeStrip"; }

protected:
    NoticeStrip() = default;

private:
    struct Hold {
        std::string name;
        time_t until = 0;
    };
    void show(const std::string& text, double seconds);
    // Sizes the strip to its text.
    void layOut();
    std::string holdText(time_t now) const;
    // A notice that ends the hold of this name's seat.
    void endHoldFor(const std::string& notice);

    engine::LayerColor* m_background = nullptr;
    engine::Label* m_label = nullptr;
    float m_width = 0.0f;
    std::string m_ownName;
    std::deque<std::string> m_waiting;
    // When the notice on show came up, in seconds of frames; none while the strip is hidden.
    std::optional<double> m_shownSince;
    bool m_showingHold = false;
    std::optional<Hold> m_hold;
};
