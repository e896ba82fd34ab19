#pragma once

#include "engine/Node.h"

// A plain node that lines its children up in a row, centred on its origin, first child at the left.
class HContainer : public engine::Node {
public:
    static HContainer* create();

    void alignItemsHorizontallyWithPadding(float padding);
    // With the standard gap, H * 5 / 320.
    void alignItemsHorizontally();
};
