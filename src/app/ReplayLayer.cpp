/*
 * Plays back a recorded game one step at a time. loadDeal() turns a deal into a list of steps, and
 * the buttons move an index through that list or load a neighbouring deal. Each move ends in
 * showStep(), which rebuilds the card sprites and texts from the current step and then has
 * placeCards() position them. layoutContent() handles a change of window: it stores the area,
 * places the texts and buttons, and calls placeCards() for the same sprites.
 */
#include "app/ReplayLayer.h"

#include "display/GameConfig.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "screens/CardSprite.h"
#include "screens/ExplainScorePopup.h"
#include "ui/PopupManager.h"
#include "ui/VoSprite.h"
#include "ui/VoUI.h"

#include <algorithm>

namespace {

const char* const kCardBack = "cards/back.jpg";
// The share of a card's width that the next card of a row leaves showing.
constexpr float kOverlap = 0.55f;

}  // namespace

// The layer keeps its own copy of the game, so the caller's may go away. It passes no records to
// the base class, as everything shown comes from that copy.
ReplayLayer::ReplayLayer(ScreenNavigator* navigator, AppGame game, std::function<void()> onClose)
    : RecordsScreenLayer(navigator, nullptr, "Replay"), m_game(std::move(game)), m_onClose(std::move(onClose))
{
}

ReplayLayer* ReplayLayer::create(ScreenNavigator* navigator, const AppGame& game, std::function<void()> onClose)
{
    return finishCreate(new ReplayLayer(navigator, game, std::move(onClose)));
}

bool ReplayLayer::init()
{
    if (!RecordsScreenLayer::init()) {
        return false;
    }
    // Card sprites live under a node of their own, so showStep() can drop them all without
    // touching labels or buttons.
    m_cards = engine::Node::create();
    addChild(m_cards, 1);
    m_dealLabel = addText(this, " ", FONTSIZE_MEDIUM);
    m_caption = addText(this, " ", FONTSIZE_MEDIUM);
    m_scores = addText(this, " ", FONTSIZE_SMALL);
    m_countLabel = addText(this, " ", FONTSIZE_MEDIUM);
    m_explanation = addText(this, " ", FONTSIZE_SMALL);
    m_handLabels = {addText(this, " ", FONTSIZE_SMALL), addText(this, " ", FONTSIZE_SMALL)};
    const std::string font = GameConfig::Ins()->getFontName("arial");
    m_previousDeal = VoUI::getButtonWithText("< Deal", font.c_str(), FONTSIZE_MEDIUM);
    m_back = VoUI::getButtonWithText("< Back", font.c_str(), FONTSIZE_MEDIUM);
    m_forward = VoUI::getButtonWithText("Next >", font.c_str(), FONTSIZE_MEDIUM);
    m_nextDeal = VoUI::getButtonWithText("Deal >", font.c_str(), FONTSIZE_MEDIUM);
    m_explain = VoUI::getButtonWithText("Explain", font.c_str(), FONTSIZE_MEDIUM);
    for (engine::ControlButton* button : {m_previousDeal, m_back, m_forward, m_nextDeal, m_explain}) {
        if (button == nullptr) {
            return false;
        }
        button->addTargetWithActionForControlEvents(this, &ReplayLayer::buttonClicked,
                                                    engine::Control::EventType::TOUCH_UP_INSIDE);
        addChild(button, 2);
    }
    // layoutContent() spaces the row by the size of m_forward alone, so these four must be equally
    // large. This comes after the loop, which has ruled out null buttons; the closing nullptr ends
    // the list.
    VoUI::EqualizeSizes(m_previousDeal, m_back, m_forward, m_nextDeal, nullptr);
    if (m_dealLabel == nullptr || m_caption == nullptr || m_scores == nullptr || m_countLabel == nullptr ||
        m_explanation == nullptr || m_handLabels[0] == nullptr || m_handLabels[1] == nullptr) {
        return false;
    }
    m_explanation->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    // Anchored at its top left corner, the text grows downwards from a fixed point as lines are
    // added.
    m_explanation->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    // The deal is loaded first so that relayout() finds card sprites to place and filled labels to
    // measure.
    loadDeal(0);
    relayout();
    return true;
}

std::array<std::string, 2> ReplayLayer::seatNames() const
{
    return {m_game.game.names[0], m_game.game.names[1]};
}

// Replaces the return to the main menu for both the home button and the back key: whoever opened
// the replay decides what follows. Without a callback nothing happens.
void ReplayLayer::homeClicked(engine::Ref*)
{
    if (m_onClose) {
        // The callback may remove this layer: it runs on a copy.
        const std::function<void()> close = m_onClose;
        close();
    }
}

// An index outside the game's deals leaves the step list empty, which is how a game with no deals
// gets its placeholder text from showStep().
void ReplayLayer::loadDeal(int index)
{
    m_dealIndex = index;
    m_stepIndex = 0;
    m_steps.clear();
    if (index >= 0 && index < static_cast<int>(m_game.deals.size())) {
        m_steps = DealReplay::steps(m_game.deals[static_cast<std::size_t>(index)], seatNames());
    }
    showStep();
}

// The pointer leads into m_steps, so it must not be kept across loadDeal(), which refills that
// list. It is null when the deal has no steps.
const ReplayStep* ReplayLayer::currentStep() const
{
    if (m_stepIndex < 0 || m_stepIndex >= static_cast<int>(m_steps.size())) {
        return nullptr;
    }
    return &m_steps[static_cast<std::size_t>(m_stepIndex)];
}

// Stops at the deal's last step rather than running on into the next deal; false means nothing
// changed. Comparing the index plus one also covers an empty list.
bool ReplayLayer::stepForward()
{
    if (m_stepIndex + 1 >= static_cast<int>(m_steps.size())) {
        return false;
    }
    ++m_stepIndex;
    showStep();
    return true;
}

bool ReplayLayer::stepBack()
{
    if (m_stepIndex <= 0) {
        return false;
    }
    --m_stepIndex;
    showStep();
    return true;
}

bool ReplayLayer::nextDeal()
{
    if (m_dealIndex + 1 >= static_cast<int>(m_game.deals.size())) {
        return false;
    }
    loadDeal(m_dealIndex + 1);
    return true;
}

// Opens the earlier deal at its first step, not its last, because loadDeal() resets the step
// index.
bool ReplayLayer::previousDeal()
{
    if (m_dealIndex <= 0) {
        return false;
    }
    loadDeal(m_dealIndex - 1);
    return true;
}

void ReplayLayer::buttonClicked(engine::Ref* sender)
{
    if (sender == m_forward) {
        stepForward();
    } else if (sender == m_back) {
        stepBack();
    } else if (sender == m_nextDeal) {
        nextDeal();
    } else if (sender == m_previousDeal) {
        previousDeal();
    } else if (sender == m_explain) {
        if (const ReplayStep* step = currentStep(); step != nullptr && !step->lines.empty()) {
            PopupManager::getInstance()->addPopup(ExplainScorePopup::create(step->lines));
        }
    }
}

const std::string& ReplayLayer::getCaption() const
{
    return m_caption->getString();
}

// Gives one text per scoring line, repeats included; showStep() does the grouping.
std::vector<std::string> ReplayLayer::explanationLines() const
{
    std::vector<std::string> lines;
    if (const ReplayStep* step = currentStep()) {
        for (const RFBHandClass& line : step->lines) {
            lines.push_back(DealReplay::lineText(line));
        }
    }
    return lines;
}

// Ids come back in the order the cards were laid down. A card lying face down is reported as 0, so
// its identity does not leak out here.
std::vector<int> ReplayLayer::shownCards(Place place) const
{
    std::vector<int> ids;
    for (const Shown& shown : m_shown) {
        if (shown.place == place) {
            ids.push_back(shown.cardId);
        }
    }
    return ids;
}

void ReplayLayer::showStep()
{
    // m_shown holds plain pointers to the sprites that m_cards owns, so both are emptied together.
    // A leftover entry would make placeCards() move a sprite that is gone.
    m_cards->removeAllChildren();
    m_shown.clear();
    const ReplayStep* step = currentStep();
    const int deals = static_cast<int>(m_game.deals.size());
    const std::array<std::string, 2> names = seatNames();
    const auto me = static_cast<std::size_t>(m_game.mySeat);
    // Seats are 0 and 1, so the other one is 1 - me. Any other value of mySeat would index outside
    // the two-element arrays.
    const auto other = 1 - me;
    m_dealLabel->setString(deals == 0 ? "No deals kept of this game"
                                      : "Deal " + std::to_string(m_dealIndex + 1) + " of " + std::to_string(deals) +
                                            ",  step " + std::to_string(m_stepIndex + 1) + " of " +
                                            std::to_string(m_steps.size()));
    // Label 0 belongs to the player and label 1 to the opponent, whichever seats they had;
    // placeCards() relies on this.
    m_handLabels[0]->setString(names[me]);
    m_handLabels[1]->setString(names[other]);
    if (step == nullptr) {
        m_caption->setString(" ");
        m_scores->setString(" ");
        m_countLabel->setString(" ");
        m_explanation->setString(" ");
        m_explain->setVisible(false);
        return;
    }
    // Adds one card to both m_cards and m_shown. The growing z-order makes each card cover the
    // ones before it. A card whose image cannot be loaded is left out of both, so it takes up no
    // place in its row.
    auto add = [this](Place place, int id, bool faceUp) {
        VoSprite* sprite = VoSprite::create(faceUp ? CardSprite::getCardFileNameFromId(id).c_str() : kCardBack);
        if (sprite != nullptr) {
            m_cards->addChild(sprite, static_cast<int>(m_shown.size()));
            m_shown.push_back({place, faceUp ? id : 0, sprite});
        }
    };
    for (int id : step->hands[me]) {
        add(Place::MyHand, id, true);
    }
    for (int id : step->hands[other]) {
        add(Place::OtherHand, id, true);
    }
    for (int id : step->table) {
        add(Place::Table, id, true);
    }
    for (int id : step->crib) {
        add(Place::Crib, id, step->cribShown);
    }
    // A starter id of 0 means it is not turned up yet, so a card back holds its place.
    add(Place::Starter, step->starterId, step->starterId != 0);
    m_caption->setString(step->caption);
    m_scores->setString(names[me] + " " + std::to_string(step->scores[me]) + "    " + names[other] + " " +
                        std::to_string(step->scores[other]));
    m_countLabel->setString(step->kind == ReplayStep::Kind::Play ? "Count " + std::to_string(step->count) : " ");
    // Alike lines once, with how many there are ("2 for 15  x8").
    std::string explanation;
    const std::vector<std::string> lines = explanationLines();
    // Only neighbouring equal lines are merged: A, A, B, A becomes "A  x2", B, A. The index jumps
    // by the length of the run, which is at least 1, so the loop always moves on.
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t same = 1;
        while (i + same < lines.size() && lines[i + same] == lines[i]) {
            ++same;
        }
        explanation += (explanation.empty() ? "" : "\n") + lines[i] + (same > 1 ? "  x" + std::to_string(same) : "");
        i += same;
    }
    // The total adds up the ungrouped lines, so eight lines of 2 points count 16 although they
    // appear as one line of text.
    if (!step->lines.empty()) {
        int total = 0;
        for (const RFBHandClass& line : step->lines) {
            total += line.score;
        }
        explanation += "\nTotal " + std::to_string(total);
    }
    m_explanation->setString(explanation.empty() ? " " : explanation);
    m_explain->setVisible(!step->lines.empty());
    // These conditions mirror the checks in stepForward(), stepBack(), nextDeal() and
    // previousDeal(); change them together.
    m_forward->setEnabled(m_stepIndex + 1 < static_cast<int>(m_steps.size()));
    m_back->setEnabled(m_stepIndex > 0);
    m_nextDeal->setEnabled(m_dealIndex + 1 < deals);
    m_previousDeal->setEnabled(m_dealIndex > 0);
    // The sprites are new and the number in each row may differ from the last step, so positions
    // are worked out again.
    placeCards();
}

void ReplayLayer::layoutContent(const engine::Rect& area)
{
    // Kept because showStep() needs the area again for each step, without a new layout.
    m_area = area;
    const bool portrait = GameConfig::Ins()->isPortrait();
    const float pad = GameConfig::Ins()->getDefaultPad();
    const engine::Size button = m_forward->getContentSize();
    const float buttonY = area.getMinY() + button.height / 2.0f;
    // The gap shrinks, even below zero, to keep the row inside the area. With a width of 400, a
    // pad of 10 and buttons 110 wide it is (400 - 440) / 3, about -13.3: the buttons overlap
    // slightly and the row is exactly 400 wide.
    const float gap = std::min(pad, (area.size.width - 4.0f * button.width) / 3.0f);
    const float rowWidth = 4.0f * button.width + 3.0f * gap;
    float x = area.getMidX() - rowWidth / 2.0f + button.width / 2.0f;
    for (engine::ControlButton* b : {m_previousDeal, m_back, m_forward, m_nextDeal}) {
        b->setPosition(x, buttonY);
        x += button.width + gap;
    }
    m_dealLabel->setPosition(area.getMidX(), area.getMaxY() - 0.5f * m_dealLabel->getContentSize().height);
    if (portrait) {
        // In an upright window the text starts 36% of the area's height above the button row:
        // scores just over this line, caption and explanation under it.
        const float textTop = area.getMinY() + button.height + 0.36f * area.size.height;
        // A height of 0 lets the caption wrap to the width and grow as tall as it needs. This has
        // to come before its content size is read below.
        m_caption->setDimensions(area.size.width, 0.0f);
        m_caption->setPosition(area.getMidX(), textTop - 0.5f * m_caption->getContentSize().height);
        m_scores->setPosition(area.getMidX(), textTop + 0.6f * m_scores->getContentSize().height);
        m_explanation->setPosition(area.getMinX(), textTop - 1.2f * m_caption->getContentSize().height);
        m_explain->setPosition(area.getMaxX() - m_explain->getContentSize().width / 2.0f,
                               area.getMinY() + 1.6f * button.height);
    } else {
        // In a wide window the texts take the right 30% of the area; placeCards() keeps to the
        // left 68%.
        const float column = area.getMinX() + 0.7f * area.size.width;
        m_caption->setDimensions(0.3f * area.size.width, 0.0f);
        m_caption->setPosition(column + 0.15f * area.size.width, area.getMaxY() - 0.18f * area.size.height);
        m_scores->setPosition(column + 0.15f * area.size.width, area.getMaxY() - 0.06f * area.size.height -
                                                                    m_dealLabel->getContentSize().height);
        m_explanation->setPosition(column, area.getMaxY() - 0.3f * area.size.height);
        m_explain->setPosition(column + 0.15f * area.size.width, area.getMinY() + 1.8f * button.height);
    }
    placeCards();
}

void ReplayLayer::placeCards()
{
    const engine::Rect& area = m_area;
    // There is nothing to place before the first layout has given an area, or when the step has no
    // cards.
    if (area.size.width <= 0.0f || m_shown.empty()) {
        return;
    }
    const bool portrait = GameConfig::Ins()->isPortrait();
    // The first sprite's size sets one scale for the whole table, which relies on the card images
    // being equally large.
    const engine::Size card = m_shown.front().sprite->getContentSize();
    // Upright, the second limit is the height at which a card 0.71 times as wide as tall takes
    // 1/4.6 of the width. For an area of 400 by 700 the limits are 84 and about 122, so cards are
    // 84 high.
    const float cardHeight = portrait ? std::min(0.12f * area.size.height, area.size.width / 4.6f / 0.71f)
                                      : 0.2f * area.size.height;
    const float scale = card.height > 0.0f ? cardHeight / card.height : 1.0f;
    const float cardWidth = card.width * scale;
    // Centres of each place: the other hand at the top, the player's below the table.
    const float left = area.getMinX();
    const float playWidth = portrait ? area.size.width : 0.68f * area.size.width;
    // Below the deal's line and the other's name.
    const float otherY = area.getMaxY() - m_dealLabel->getContentSize().height -
                         1.3f * m_handLabels[1]->getContentSize().height - 0.55f * cardHeight;
    // Rows lie 1.25 card heights apart from centre to centre, which leaves a quarter of a card
    // between them: 21 units for cards 84 high.
    const float tableY = otherY - 1.25f * cardHeight;
    const float myY = tableY - 1.25f * cardHeight;
    // Rows start past the crib at the left.
    const float handX = left + std::max(0.18f * playWidth, 1.5f * cardWidth) + cardWidth / 2.0f;
    const float cribX = left + cardWidth / 2.0f;
    // Counts the cards already placed in each row, indexed by the place's enum value. There is
    // room for values 0 to 4, so a sixth place needs a larger array.
    int index[5] = {};
    for (Shown& shown : m_shown) {
        const int k = index[static_cast<int>(shown.place)]++;
        engine::Vec2 at;
        switch (shown.place) {
        case Place::OtherHand:
            // With cards 60 wide the centres are 33 apart, so a hand of six spans 5 * 33 + 60 =
            // 225.
            at = engine::Vec2(handX + k * kOverlap * cardWidth, otherY);
            break;
        case Place::MyHand:
            at = engine::Vec2(handX + k * kOverlap * cardWidth, myY);
            break;
        case Place::Table:
            // Played cards lie closer than those in a hand: eight of them span 7 * 0.35 + 1 = 3.45
            // card widths.
            at = engine::Vec2(handX + k * 0.35f * cardWidth, tableY);
            break;
        case Place::Crib:
            // Four crib cards span 3 * 0.12 + 1 = 1.36 card widths, which fits in the 1.5 or more
            // kept free to the left of the rows.
            at = engine::Vec2(cribX + k * 0.12f * cardWidth, tableY);
            break;
        case Place::Starter:
            at = engine::Vec2(left + playWidth - cardWidth / 2.0f, tableY);
            break;
        }
        shown.sprite->setScale(scale);
        shown.sprite->setPosition(at);
    }
    // The label's right edge ends 0.3 of its own width before the starter, and its centre lies
    // above the cards' top edge, since 0.62 exceeds half a card.
    m_countLabel->setPosition(left + playWidth - cardWidth - 0.8f * m_countLabel->getContentSize().width, tableY +
                                                                                                        0.62f * cardHeight);
    // Positions are centres, so half the label's width is added to line its left edge up with the
    // first card's. The opponent's name goes above its hand and the player's below.
    m_handLabels[1]->setPosition(handX - cardWidth / 2.0f + 0.5f * m_handLabels[1]->getContentSize().width,
                                 otherY + 0.5f * cardHeight + 0.6f * m_handLabels[1]->getContentSize().height);
    m_handLabels[0]->setPosition(handX - cardWidth / 2.0f + 0.5f * m_handLabels[0]->getContentSize().width,
                                 myY - 0.5f * cardHeight - 0.6f * m_handLabels[0]->getContentSize().height);
}
