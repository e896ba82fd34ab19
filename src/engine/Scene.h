#pragma once

#include "engine/Node.h"

namespace engine {

// The root of what is shown: window-sized.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    std::string getDescription() const override { return "Scene"; }

protected:
    Scene();
};

}  // namespace engine
