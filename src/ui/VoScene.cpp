/*
 * Decides whether ads may show by asking the scene's direct children in turn, stopping at the
 * first refusal.
 */
#include "ui/VoScene.h"

VoScene* VoScene::create()
{
    return finishCreate(new VoScene());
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
