#pragma once

#include "screens/GameView.h"

namespace engine {
class Label;
class LayerColor;
class Node;
} // namespace engine

// What the table shows of the deal checks (GameView's dealsChecked, lastDealCheck and failedDeal),
// on the topmost layer: a small mark beside the home button once a deal has been checked against
// its seed, and a loud warning over the whole table, which stays once a deal fails.
//
// UI thread only.
class DealCheckMark {
public:
    // Adds the mark to `layer`, hidden; false if it cannot be made.
    bool attach(engine::Node* layer);
    // Its left end at `left`, its middle at height `y`.
    void place(float left, float y);
    void show(const GameView& view);
    engine::Label* getMark() const { return m_mark; }

    // The bundled sans font has no check mark glyph, so the mark says it in words.
    static constexpr const char* kMarkFormat = "Deal %d checked: fair";

private:
    engine::Label* m_mark = nullptr;
};

class DealCheckWarning {
public:
    // Adds the warning and the band behind it to `layer`, hidden; false if they cannot be made.
    bool attach(engine::Node* layer);
    // Across the window, above the board.
    void place();
    void show(const GameView& view);
    engine::Label* getWarning() const { return m_warning; }

private:
    engine::Label* m_warning = nullptr;
    engine::LayerColor* m_band = nullptr;
};
