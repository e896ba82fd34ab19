/*
 * Builds a player row in two steps: creating it makes an empty centred label, and naming it later
 * puts the frame behind that label and fills in the text.
 */
#include "screens/PlayerCell.h"

#include "display/GameConfig.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"

#include <vector>

PlayerCell* PlayerCell::create(const engine::Size& size)
{
    PlayerCell* cell = new PlayerCell();
    if (!cell->initWithSize(size)) {
        cell->release();
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool PlayerCell::initWithSize(const engine::Size& size)
{
    m_size = size;
    setContentSize(size);
    m_nameLabel = engine::Label::create("", "HelveticaNeue-Bold", GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    // Without a label the row is given up, so initWithName can use m_nameLabel with no null check.
    if (m_nameLabel == nullptr) {
        return false;
    }
    m_nameLabel->setPosition(size.width / 2.0f, size.height / 2.0f);
    addChild(m_nameLabel);
    return true;
}

void PlayerCell::initWithName(const std::string& name)
{
    addBoundary();
    m_nameLabel->setString(name);
}

void PlayerCell::addBoundary()
{
    engine::DrawNode* frame = engine::DrawNode::create();
    // The corners go round in order from the lower left. A row of 200 by 40 gives (1, 1), (199,
    // 1), (199, 39) and (1, 39).
    const std::vector<engine::Vec2> corners = {
        engine::Vec2(1.0f, 1.0f),
        engine::Vec2(m_size.width - 1.0f, 1.0f),
        engine::Vec2(m_size.width - 1.0f, m_size.height - 1.0f),
        engine::Vec2(1.0f, m_size.height - 1.0f),
    };
    frame->drawPolygon(corners, engine::Color4F(0.0f, 0.0f, 0.0f, 0.3f), 1.0f, engine::Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    // Behind the name.
    addChild(frame, -1);
}
