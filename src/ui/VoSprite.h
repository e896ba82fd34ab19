#pragma once

#include "engine/Sprite.h"
// Sprite.h keeps its image by a counted pointer; destroying it needs the whole type.
#include "engine/Texture2D.h"

// The sprite of every image: it picks the high-resolution file when the display calls for one and
// shows every image at the display scale, so a high-resolution twin takes the same room.
class VoSprite : public engine::Sprite {
public:
    // None if the image cannot be loaded.
    static VoSprite* create(const char* file);
    // Whether a high-resolution twin may exist for the file; it may for every file.
    static bool isHighResAvailableOnCDN(const char* file);

    // Scales the rectangle by the display scale (half of it for high-resolution images) and makes
    // that the content size; the texture coordinates still cover the whole image rectangle.
    void setVertexRect(const engine::Rect& rect) override;

    bool getIsHighRes() const { return isHighRes; }

    std::string getDescription() const override { return "VoSprite"; }

protected:
    VoSprite() = default;

    // The image came from the high-resolution folder.
    bool isHighRes = false;
};
