#include "ui/VoScene.h"

VoScene* VoScene::create()
{
    VoScene* scene = new VoScene();
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool VoScene::canAdsBeShown()
{
    for (engine::Node* child : getChildren()) {
        AdsInterface* ads = dynamic_cast<AdsInterface*>(child);
        if (ads != nullptr && !ads->canAdsBeShown()) {
            return false;
        }
    }
    return true;
}
