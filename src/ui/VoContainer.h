#pragma once

#include "engine/Node.h"

// A plain node that lines its children up, centred on its own origin, in the order they were added.
class VoContainer : public engine::Node {
public:
    static VoContainer* create();

    // A column, first child on top.
    void alignItemsVerticallyWithPadding(float padding);
    // A row, first child at the left.
    void alignItemsHorizontallyWithPadding(float padding);

    // The row alignment of any node's children; HContainer shares it.
    static void alignChildrenHorizontally(engine::Node* parent, float padding);
    static void alignChildrenVertically(engine::Node* parent, float padding);
};
