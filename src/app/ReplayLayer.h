#pragma once

#include "app/AppRecords.h"
#include "app/DealReplay.h"
#include "app/RecordsScreenLayer.h"

#include <functional>
#include <vector>

namespace engine {
class ControlButton;
}  // namespace engine

// One kept game played again, deal by deal and card by card, forward and back: both hands face
// up, the count on the table, the crib, the starter, what each step scored in words, and at each
// show its score explained line by line (the explain button opens the table's explanation). The
// home button goes back to where it came from.
class ReplayLayer : public RecordsScreenLayer {
public:
    // The places cards lie in, as the screen shows them.
    enum class Place { MyHand, OtherHand, Table, Crib, Starter };

    // `game` with its deals; `onClose` runs when the player leaves the replay.
    static ReplayLayer* create(ScreenNavigator* navigator, const AppGame& game, std::function<void()> onClose);

    bool init() override;
    void homeClicked(engine::Ref* sender) override;

    // Moves one step on or back, or to the next or the previous deal's first step; false at an end.
    bool stepForward();
    bool stepBack();
    bool nextDeal();
    bool previousDeal();
    void buttonClicked(engine::Ref* sender);

    int getDealIndex() const { return m_dealIndex; }
    int getStepIndex() const { return m_stepIndex; }
    int getStepCount() const { return static_cast<int>(m_steps.size()); }
    const ReplayStep* currentStep() const;
    // The card ids shown at a place now (0 for a card shown face down).
    std::vector<int> shownCards(Place place) const;
    const std::string& getCaption() const;
    // The score lines of this step, as the screen lists them.
    std::vector<std::string> explanationLines() const;

    engine::ControlButton* getForwardButton() const { return m_forward; }
    engine::ControlButton* getBackButton() const { return m_back; }
    engine::ControlButton* getNextDealButton() const { return m_nextDeal; }
    engine::ControlButton* getPreviousDealButton() const { return m_previousDeal; }
    engine::ControlButton* getExplainButton() const { return m_explain; }

    std::string getDescription() const override { return "ReplayLayer"; }

protected:
    ReplayLayer(ScreenNavigator* navigator, AppGame game, std::function<void()> onClose);
    void layoutContent(const engine::Rect& area) override;

private:
    struct Shown {
        Place place;
        int cardId;
        engine::Sprite* sprite;
    };

    void loadDeal(int index);
    // Shows the current step: cards, texts, buttons.
    void showStep();
    void placeCards();
    std::array<std::string, 2> seatNames() const;

    AppGame m_game;
    std::function<void()> m_onClose;
    int m_dealIndex = 0;
    int m_stepIndex = 0;
    std::vector<ReplayStep> m_steps;
    std::vector<Shown> m_shown;
    engine::Rect m_area;
    engine::Node* m_cards = nullptr;
    engine::Label* m_dealLabel = nullptr;
    engine::Label* m_caption = nullptr;
    engine::Label* m_scores = nullptr;
    engine::Label* m_countLabel = nullptr;
    engine::Label* m_explanation = nullptr;
    std::array<engine::Label*, 2> m_handLabels{};
    engine::ControlButton* m_forward = nullptr;
    engine::ControlButton* m_back = nullptr;
    engine::ControlButton* m_nextDeal = nullptr;
    engine::ControlButton* m_previousDeal = nullptr;
    engine::ControlButton* m_explain = nullptr;
};
