/*
 * Fills a reusable table row from one scoring hand. The size stored at creation is the base for
 * later measures: the frame, the card scale and spacing, and the label's place all derive from it,
 * so it has to be set before a fill. Each fill starts by dropping the children of the last one,
 * then adds the frame, the cards and the text.
 */
#include "screens/ScoreViewCell.h"

#include "display/GameConfig.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "model/GameText.h"
#include "screens/CardSprite.h"

#include <string>
#include <vector>

ScoreViewCell* ScoreViewCell::create(const engine::Size& size)
{
    ScoreViewCell* cell = new ScoreViewCell();
    if (!cell->initWithSize(size)) {
        cell->release();
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool ScoreViewCell::initWithSize(const engine::Size& size)
{
    m_width = size.width;
    m_height = size.height;
    setContentSize(size);
    return true;
}

std::string ScoreViewCell::textForScoreHand(const RFBHandClass& scoreHand)
{
    // The texts are our own; the number goes in without treating them as a format.
    std::string text = GameText::getTextForID(scoreHand.textId);
    // Only the first "%d" is replaced, and a text without one comes back unchanged.
    const std::string::size_type at = text.find("%d");
    if (at != std::string::npos) {
        text.replace(at, 2, std::to_string(scoreHand.score));
    }
    return text;
}

void ScoreViewCell::initWithScoreHand(const RFBHandClass& scoreHand)
{
    removeAllChildren();
    // The old label went with the children, so the pointer is cleared here and stays null if no
    // new label can be made.
    m_textLabel = nullptr;
    addBoundary();

    const float h = m_height;
    int k = 0;
    for (const RfbCardClass& card : scoreHand.cards) {
        CardSprite* sprite = CardSprite::create(card.id);
        if (sprite == nullptr) {
            continue;
        }
        const engine::Size size = sprite->getContentSize();
        // Fits the card to 80% of the row height: a card 200 high in a row 100 high gets 0.4. A
        // card without height keeps scale 1, which avoids dividing by zero.
        const float scale = size.height > 0.0f ? 0.8f * h / size.height : 1.0f;
        sprite->setScale(scale);
        sprite->setTargetScale(scale);
        // Each card sits a quarter of the row height right of the one before. With a row 100 high
        // and a card 140 wide at scale 0.4, x runs 39.2, 64.2, 89.2.
        const engine::Vec2 place(k * 0.25f * h + 0.7f * size.width * sprite->getScaleX(), 0.5f * h);
        sprite->setPosition(place);
        sprite->setTargetPosition(place);
        sprite->setTouchEnabled(false);
        sprite->setFaceUpForce(true);
        addChild(sprite);
        // Counts only cards that were added, so a skipped one leaves no gap.
        ++k;
    }

    m_textLabel = engine::Label::create(textForScoreHand(scoreHand), "HelveticaNeue-Bold",
                                        GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    if (m_textLabel != nullptr) {
        m_textLabel->setPosition(0.65f * m_width, 0.5f * h);
        addChild(m_textLabel);
    }
}

void ScoreViewCell::addBoundary()
{
    engine::DrawNode* frame = engine::DrawNode::create();
    const std::vector<engine::Vec2> corners = {
        engine::Vec2(1.0f, 1.0f),
        engine::Vec2(m_width - 1.0f, 1.0f),
        engine::Vec2(m_width - 1.0f, m_height - 1.0f),
        engine::Vec2(1.0f, m_height - 1.0f),
    };
    frame->drawPolygon(corners, engine::Color4F(0.0f, 0.0f, 0.0f, 0.3f), 1.0f, engine::Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    addChild(frame);
}
