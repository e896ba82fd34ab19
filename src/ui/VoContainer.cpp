/*
 * Centres a node's children around its origin in a column or a row, in child order. The layout
 * methods are static and take the parent, so other node types can use them too. Each first adds up
 * the scaled sizes and gaps, then walks from one edge to the other.
 */
#include "ui/VoContainer.h"

namespace {

// The room a child takes: its content size times its scale.
float scaledWidth(const engine::Node* child)
{
    return child->getContentSize().width * child->getScaleX();
}

float scaledHeight(const engine::Node* child)
{
    return child->getContentSize().height * child->getScaleY();
}

}  // namespace

VoContainer* VoContainer::create()
{
    return finishCreate(new VoContainer());
}

void VoContainer::alignItemsVerticallyWithPadding(float padding)
{
    alignChildrenVertically(this, padding);
}

void VoContainer::alignItemsHorizontallyWithPadding(float padding)
{
    alignChildrenHorizontally(this, padding);
}

void VoContainer::alignChildrenVertically(engine::Node* parent, float padding)
{
    const std::vector<engine::Node*>& children = parent->getChildren();
    // The size is unsigned, so size() - 1 would wrap to a huge number for no children.
    if (children.empty()) {
        return;
    }
    float total = padding * static_cast<float>(children.size() - 1);
    for (const engine::Node* child : children) {
        total += scaledHeight(child);
    }
    // Starts at the top edge and works down: heights 20 and 40 with a gap of 10 make 70, so the
    // centres land at 25 and -15.
    float y = total / 2.0f;
    for (engine::Node* child : children) {
        const float h = scaledHeight(child);
        child->setPosition(0.0f, y - h / 2.0f);
        y -= h + padding;
    }
}

void VoContainer::alignChildrenHorizontally(engine::Node* parent, float padding)
{
    const std::vector<engine::Node*>& children = parent->getChildren();
    if (children.empty()) {
        return;
    }
    float total = padding * static_cast<float>(children.size() - 1);
    for (const engine::Node* child : children) {
        total += scaledWidth(child);
    }
    // Starts at the left edge: widths 30 and 50 with a gap of 10 make 90, so the centres land at
    // -30 and 20.
    float x = -total / 2.0f;
    for (engine::Node* child : children) {
        const float w = scaledWidth(child);
        child->setPosition(x + w / 2.0f, 0.0f);
        x += w + padding;
    }
}
