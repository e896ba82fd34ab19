#pragma once

#include "display/AdsInterface.h"
#include "engine/Scene.h"

// A scene that allows ads only while every child that has a say allows them.
class VoScene : public engine::Scene, public AdsInterface {
public:
    static VoScene* create();

    // False as soon as one child implementing AdsInterface answers false; children without it are
    // skipped, and a scene without children answers true.
    bool canAdsBeShown() override;

    std::string getDescription() const override { return "VoScene"; }

protected:
    VoScene() = default;
};
