/*
 * Turns the current table state into advice for the local seat: a line of text and green rings on
 * the cards it names. follow stores the state, seat and card layer, and refresh derives everything
 * on screen from those members. toggle flips the setting and runs the same refresh, so advice
 * comes or goes without waiting for a new state. The expert code is asked only while hints are on,
 * and its discard choice is kept until a state of another stage is followed.
 */
#include "screens/HintControl.h"

#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "model/ExpertBot.h"
#include "model/ExpertPegging.h"
#include "model/HandIds.h"
#include "model/RfbCardClass.h"
#include "screens/CardLayer.h"
#include "screens/CardSprite.h"
#include "screens/TableLayout.h"
#include "ui/VoUI.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Rings are children of the cards they mark, so they glide, turn and scale with them.
constexpr int kRingTag = 7301;
constexpr int kRingZ = 50;
// A card that brings the count to exactly 31 may still be laid.
constexpr int kMaxCount = 31;

const char* buttonTitle(bool on) { return on ? "Hints: on" : "Hints: off"; }

// Draws along the four edges of the rectangle, which has to be in the card's own coordinates
// because the ring becomes the card's child. The tag is how mark finds the ring again to remove
// it.
engine::DrawNode* makeRing(const engine::Rect& r)
{
    engine::DrawNode* ring = engine::DrawNode::create();
    if (ring == nullptr) {
        return nullptr;
    }
    const engine::Color4F green(0.15f, 0.85f, 0.3f, 1.0f);
    const float w = 5.0f;
    const engine::Vec2 a(r.getMinX(), r.getMinY());
    const engine::Vec2 b(r.getMaxX(), r.getMinY());
    const engine::Vec2 c(r.getMaxX(), r.getMaxY());
    const engine::Vec2 d(r.getMinX(), r.getMaxY());
    ring->drawSegment(a, b, w, green);
    ring->drawSegment(b, c, w, green);
    ring->drawSegment(c, d, w, green);
    ring->drawSegment(d, a, w, green);
    ring->setTag(kRingTag);
    return ring;
}

}  // namespace

HintControl* HintControl::create()
{
    return finishCreate(new HintControl());
}

bool HintControl::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    GameConfig* config = GameConfig::Ins();
    const std::string font = config->getFontName("arial");
    // Hints stay as the player last left them, at the table or in the settings.
    m_on = UserPreferences::getInstance()->getHintsOn();
    m_button = VoUI::getButtonWithText(buttonTitle(m_on), font.c_str(), FONTSIZE_SMALL);
    m_advice = engine::Label::create("", font, config->getAbsoluteFontSize(FONTSIZE_SMALL));
    if (m_button == nullptr || m_advice == nullptr) {
        return false;
    }
    m_button->addTargetWithActionForControlEvents(this, &HintControl::toggle, engine::Control::EventType::TOUCH_UP_INSIDE);
    // layOut uses the button and the label unchecked, so it can run only after the test above.
    layOut();
    m_button->setVisible(false);
    m_advice->setVisible(false);
    addChild(m_button);
    addChild(m_advice);
    return true;
}

void HintControl::layOut()
{
    const TableLayout layout = TableLayout::current();
    setContentSize(GameConfig::Ins()->m_winSize);
    m_button->setPreferredSize(engine::Size(0.0f, layout.hintButtonHeight));
    m_button->setPosition(layout.hintButton);
    m_advice->setPosition(layout.hintAdvice);
    m_advice->setDimensions(layout.hintAdviceWidth, 0.0f);
}

std::string HintControl::cardText(int cardId)
{
    static const char* const kRanks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    // In suit-number order: diamonds, hearts, clubs, spades.
    static const char* const kSuits[] = {"\u2666", "\u2665", "\u2663", "\u2660"};
    // An id of 53 would give suit index 52 / 13 = 4, past the end of kSuits.
    if (cardId < 1 || cardId > 52) {
        return "?";
    }
    // Ids run suit by suit, thirteen to a suit. Taking 1 off first keeps the thirteenth card in
    // its own suit: 13 gives 12 / 13 = 0, diamonds, and 14 gives 13 / 13 = 1, hearts.
    return std::string(kRanks[rank13(cardId) - 1]) + kSuits[(cardId - 1) / 13];
}

std::string HintControl::discardText(const DiscardChoice& c)
{
    char figures[96];
    // Each figure is rounded by itself, so they need not add up on screen: 9.54, 6.64 and 16.18
    // print as 9.5, +6.6 and 16.2.
    std::snprintf(figures, sizeof figures, ": %.1f points expected (hand %.1f, crib %+.1f)", c.total, c.hand, c.crib);
    return "Throw " + cardText(c.thrown[0]) + " " + cardText(c.thrown[1]) + figures;
}

// Call it once the card sprites are in place, as mark looks them up by id and skips those it
// cannot find. The layer is kept by address and a later toggle uses it again, so it must still
// exist then.
void HintControl::follow(const RFBGameStateClass& state, std::optional<int> seatId, CardLayer& cards)
{
    m_state = state;
    m_seat = seatId;
    m_cards = &cards;
    if (state.getGameStage() != STAGE_DISCARD) {
        m_discard.reset();
    }
    refresh();
}

void HintControl::toggle(engine::Ref*)
{
    m_on = !m_on;
    UserPreferences::getInstance()->setHintsOn(m_on);
    m_button->getTitleLabel()->setString(buttonTitle(m_on));
    refresh();
}

void HintControl::refresh()
{
    const RFBHandClass* mine = m_seat ? m_state.getHandByID(*m_seat) : nullptr;
    const GameStateStage stage = m_state.getGameStage();
    bool asked = false;
    std::vector<int> ring;
    std::string text;
    // Above four cards there is still something to throw; at four the seat's discard is done.
    if (mine != nullptr && stage == STAGE_DISCARD && mine->getNumCards() > 4) {
        asked = true;
        // The ranking takes exactly six cards. If hints are first turned on with five left, there
        // is no stored choice and the button shows without advice.
        if (m_on && !m_discard && mine->getNumCards() == 6) {
            std::array<int, 6> six{};
            for (std::size_t i = 0; i < 6; ++i) {
                six[i] = mine->cards[i].id;
            }
            m_discard = ExpertDiscard::rank(six, ExpertBot::situationFor(m_state, *m_seat)).front();
        }
        if (m_on && m_discard) {
            text = discardText(*m_discard);
            for (int id : m_discard->thrown) {
                // A card already thrown gets no ring, though the text goes on naming both.
                if (mine->isCardIdInHand(id)) {
                    ring.push_back(id);
                }
            }
        }
    } else if (mine != nullptr && stage == STAGE_PEGGING && m_state.getCurrentTurnPlayerId() == *m_seat) {
        const RFBHandClass* table = m_state.getHandByID(HAND_TABLE);
        const int count = table != nullptr ? table->getSum10() : 0;
        // With no playable card there is nothing to advise and the button hides. At a count of 22
        // a nine makes 31 and counts as playable, a ten makes 32 and does not.
        asked = std::any_of(mine->cards.begin(), mine->cards.end(),
                            [count](const RfbCardClass& c) { return count + c.getRank10() <= kMaxCount; });
        if (asked && m_on) {
            const int card = ExpertPegging::choose(ExpertBot::viewFor(m_state, *m_seat));
            if (card != 0) {
                ring.push_back(card);
                text = "Lay " + cardText(card);
            }
        }
    }
    // Visibility follows the choice to be made, not m_on; otherwise hints turned off here could
    // not be turned on again.
    m_button->setVisible(asked);
    mark(ring);
    showAdvice(text);
}

void HintControl::mark(const std::vector<int>& cardIds)
{
    if (m_cards == nullptr) {
        return;
    }
    // Old rings go first, so a card advised twice running does not collect two. A card whose
    // sprite is gone needs no clearing.
    for (int id : m_marked) {
        if (auto* card = dynamic_cast<CardSprite*>(m_cards->getChildByTag(id))) {
            card->removeChildByTag(kRingTag);
        }
    }
    m_marked.clear();
    for (int id : cardIds) {
        auto* card = dynamic_cast<CardSprite*>(m_cards->getChildByTag(id));
        engine::DrawNode* ring = card != nullptr ? makeRing(card->rect()) : nullptr;
        if (ring != nullptr) {
            card->addChild(ring, kRingZ);
            // Recorded only once the ring is attached, so m_marked lists what is really ringed.
            m_marked.push_back(id);
        }
    }
}

void HintControl::showAdvice(const std::string& text)
{
    m_advice->setString(text);
    m_advice->setVisible(!text.empty());
}
