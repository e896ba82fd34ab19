/*
 * Keeps a table of nodes with the entrance each should make, and starts those entrances from
 * onEnter, after the engine's own step. Registering a node only records it; doEnterAnimation later
 * walks the table and hands each node to the helper for its type. A helper first puts the node in
 * its starting state and then queues the actions that bring it to rest.
 */
#include "ui/VoLayer.h"

#include "display/GameConfig.h"
#include "engine/ActionInterval.h"

VoLayer* VoLayer::create()
{
    return finishCreate(new VoLayer());
}

VoLayer::~VoLayer() = default;

bool VoLayer::init()
{
    return engine::LayerColor::init();
}

void VoLayer::onEnter()
{
    engine::LayerColor::onEnter();
    doEnterAnimation();
}

bool VoLayer::canAdsBeShown()
{
    return true;
}

void VoLayer::addAnimationToNode(engine::Node* node, AnimationType type)
{
    if (node == nullptr) {
        return;
    }
    // A node already in the table is not kept a second time, so changing its type adds no further
    // reference.
    if (enterAnimations.find(node) == enterAnimations.end() && node != this) {
        registeredNodes.emplace_back(node);
    }
    enterAnimations[node] = type;
}

void VoLayer::doEnterAnimation()
{
    for (const auto& [node, type] : enterAnimations) {
        switch (type) {
        case SlideUp:
            addSlideUpAnimation(node);
            break;
        case SlideDown:
            addSlideDownAnimation(node);
            break;
        case Pop:
            addPopAnimation(node);
            break;
        }
    }
}

void VoLayer::addSlideUpAnimation(engine::Node* node)
{
    const float h = GameConfig::Ins()->m_winSize.height;
    // The position held at this moment is taken as the resting place, so the node must be laid out
    // before the animation starts.
    const engine::Vec2 target = node->getPosition();
    node->setPosition(target.x, target.y - h);
    // Nodes near the top start at once, those at the bottom half a second later.
    const float delay = (h - target.y) * 0.5f / h;
    // With a height of 800, a node resting at y = 200 waits 600 * 0.5 / 800 = 0.375 s, rises to
    // 220 in 0.3 s and settles back to 200 in 0.1 s.
    node->runAction(engine::Sequence::create({
        engine::DelayTime::create(delay),
        engine::MoveTo::create(0.3f, engine::Vec2(target.x, target.y + h / 40.0f)),
        engine::MoveTo::create(0.1f, target),
    }));
}

void VoLayer::addSlideDownAnimation(engine::Node* node)
{
    addSlideUpAnimation(node);
}

void VoLayer::addPopAnimation(engine::Node* node)
{
    // The actions name absolute scales, so the node ends at scale 1 whatever its scale was before.
    node->setScale(0.8f);
    node->setOpacity(0);
    node->runAction(engine::Sequence::create({
        engine::Spawn::create({engine::ScaleTo::create(0.7f, 1.1f), engine::FadeIn::create(0.7f)}),
        engine::ScaleTo::create(0.3f, 1.0f),
    }));
}
