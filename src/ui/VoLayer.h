#pragma once

#include "display/AdsInterface.h"
#include "engine/Layer.h"

#include <map>
#include <vector>

// The base of every screen layer and popup: a colour layer that plays entrance animations on the
// nodes registered with it each time it enters the running scene.
class VoLayer : public engine::LayerColor, public AdsInterface {
public:
    enum AnimationType {
        SlideUp = 0,
        // The same motion as SlideUp.
        SlideDown = 1,
        Pop = 2,
    };

    static VoLayer* create();

    ~VoLayer() override;
    bool init() override;
    // The engine's entrance step, then the registered animations.
    void onEnter() override;
    bool canAdsBeShown() override;

    // Registers `node`, or changes the type it is registered with. The layer keeps a registered
    // node alive, so one taken away before a later entrance is never animated after it is freed.
    void addAnimationToNode(engine::Node* node, AnimationType type);
    // Starts every registered animation at once.
    void doEnterAnimation();

    // Each starts its animation on one node now.
    void addSlideUpAnimation(engine::Node* node);
    void addSlideDownAnimation(engine::Node* node);
    void addPopAnimation(engine::Node* node);

    std::string getDescription() const override { return "VoLayer"; }

protected:
    VoLayer() = default;

    std::map<engine::Node*, AnimationType> enterAnimations;

private:
    // The registered nodes other than the layer itself (which would then never be freed).
    std::vector<engine::RefPtr<engine::Node>> registeredNodes;
};
