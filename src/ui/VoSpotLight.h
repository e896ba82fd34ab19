#pragma once

#include "ui/VoSprite.h"

// A highlight laid over a rectangle of the screen.
class VoSpotLight : public VoSprite {
public:
    // Loads "misc/spotlight.png" as it is, without the high-resolution lookup; none if it cannot.
    static VoSpotLight* create();

    // Centres itself on the rectangle, scaled to its width (the image is 20 units wide), and shows.
    void focusAt(const engine::Rect& rect);
    void unfocus();

    std::string getDescription() const override { return "VoSpotLight"; }

protected:
    VoSpotLight() = default;
};
