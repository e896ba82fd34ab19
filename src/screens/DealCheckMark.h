#pragma once

#include "screens/GameView.h"

namespace engine {
class Label;
class Node;
} // namespace engine

// What the table shows of the deal checks: a small mark by the score board once a deal has been
// checked against its seed, and a loud warning across the table, which stays, once one fails.
//
// UI thread only.
class DealCheckMark {
public:
    // Adds the two labels to `layer`, hidden; false if they cannot be made.
    bool attach(engine::Node* layer);
    // Places the mark under the board (whose centre and size are given) and the warning across
    // the window.
    void place(float boardCentreX, float boardBottomY, float boardWidth);
    void show(const GameView& view);

    engine::Label* getMark() const { return m_mark; }
    engine::Label* getWarning() const { return m_warning; }

    static constexpr const char* kMarkFormat = "\xE2\x9C\x93 deal %d checked";

private:
    engine::Label* m_mark = nullptr;
    engine::Label* m_warning = nullptr;
    float m_boardWidth = 0.0f;
};
