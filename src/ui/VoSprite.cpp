/*
 * Chooses between a plain image file and its high-resolution twin, and sizes the sprite when its
 * vertex rectangle is set. The two steps meet in one flag: create records which file it chose, and
 * setVertexRect reads the flag to pick the scale.
 */
#include "ui/VoSprite.h"

#include "display/GameConfig.h"
#include "engine/FileUtils.h"

#include <string>

VoSprite* VoSprite::create(const char* file)
{
    if (file == nullptr) {
        return nullptr;
    }
    VoSprite* sprite = new VoSprite();
    const GameConfig* config = GameConfig::Ins();
    std::string path = file;
    // If any of these conditions fails, the plain path given by the caller is loaded.
    if (config->m_useHighResAssets && isHighResAvailableOnCDN(file)) {
        const std::string highRes = config->m_highResFolder + file;
        if (engine::FileUtils::getInstance()->isFileExist(highRes)) {
            path = highRes;
            // Set before the image is loaded: loading it sets the vertex rectangle.
            sprite->isHighRes = true;
        }
    }
    if (!sprite->initWithFile(path)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool VoSprite::isHighResAvailableOnCDN(const char*)
{
    return true;
}

void VoSprite::setVertexRect(const engine::Rect& rect)
{
    const GameConfig* config = GameConfig::Ins();
    const float scale = isHighRes ? config->m_halfFontScale : config->m_fontScale;
    // With scales of 1 and 0.5, a plain image 80 wide and a twin 160 wide both come out 80 wide.
    // The origin is not scaled.
    const engine::Rect scaled(rect.origin, rect.size * scale);
    engine::Sprite::setVertexRect(scaled);
    setContentSize(scaled.size);
}
