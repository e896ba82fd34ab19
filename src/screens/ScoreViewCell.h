#pragma once

#include "engine/TableView.h"
#include "model/RFBHandClass.h"

namespace engine {
class Label;
}  // namespace engine

// One row of the score explanation: the cards of one scoring item, overlapping from the left and
// face up, and the item's text with its points.
class ScoreViewCell : public engine::TableViewCell {
public:
    static ScoreViewCell* create(const engine::Size& size);
    bool initWithSize(const engine::Size& size);

    // Empties the row (a reused row holds the last item) and fills it with the score line. Cards
    // without a face are left out.
    void initWithScoreHand(const RFBHandClass& scoreHand);
    // A rectangle 1 unit inside the edges, black at 0.3 with a black border.
    void addBoundary();

    // The item's text with its points, as the row shows it: the GameText line with the number in
    // place of its "%d".
    static std::string textForScoreHand(const RFBHandClass& scoreHand);

    // The row's text label; none before the first fill.
    engine::Label* getTextLabel() const { return m_textLabel; }
    std::string getDescription() const override { return "ScoreViewCell"; }

protected:
    ScoreViewCell() = default;

private:
    float m_width = 0.0f;
    float m_height = 0.0f;
    engine::Label* m_textLabel = nullptr;
};
