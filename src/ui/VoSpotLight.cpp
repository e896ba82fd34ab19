/*
 * Loads the highlight image and lays it over a rectangle by moving, scaling and showing the
 * sprite.
 */
#include "ui/VoSpotLight.h"

VoSpotLight* VoSpotLight::create()
{
    VoSpotLight* spotLight = new VoSpotLight();
    if (!spotLight->initWithFile("misc/spotlight.png")) {
        spotLight->release();
        return nullptr;
    }
    spotLight->autorelease();
    return spotLight;
}

void VoSpotLight::focusAt(const engine::Rect& rect)
{
    setPosition(rect.origin.x + rect.size.width / 2.0f, rect.origin.y + rect.size.height / 2.0f);
    // A rectangle 60 wide gives a scale of 3; its height plays no part.
    setScale(rect.size.width / 20.0f);
    setVisible(true);
}

void VoSpotLight::unfocus()
{
    setVisible(false);
}
