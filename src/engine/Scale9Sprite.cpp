/*
 * Draws one image as a grid of three by three quads, so the node can take any content size without
 * distorting its corners. The file and texture factories both end in initWithTexture, which takes
 * the image's own size as the first content size. No grid is stored: draw works it out on each
 * call from the insets, the image and the current content size.
 */
#include "engine/Scale9Sprite.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

#include <algorithm>

namespace engine {

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets)
{
    // A failed init releases the node here; a good one is autoreleased, so a caller who wants to
    // keep it must hold it, for instance by adding it to a parent.
    auto* s = new Scale9Sprite();
    if (!s->initWithFile(filename, capInsets)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& filename)
{
    return create(filename, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& capInsets)
{
    auto* s = new Scale9Sprite();
    if (!s->initWithTexture(texture, capInsets)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Scale9Sprite::~Scale9Sprite() = default;

Scale9Sprite::Scale9Sprite()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Scale9Sprite::initWithFile(const std::string& filename, const Rect& capInsets)
{
    if (filename.empty()) {
        log("engine: cannot load image (no file name)");
        return false;
    }
    return initWithTexture(
        TextureCache::getInstance()->addImage(FileUtils::getInstance()->fullPathForFilename(filename)), capInsets);
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& capInsets)
{
    // initWithFile passes the cache's result on untested, so a failed load is caught here.
    if (texture == nullptr) {
        return false;
    }
    m_texture = texture;
    markChanged();
    setContentSize(texture->getContentSize());
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    // Stored as given, even when empty or larger than the image; draw does the correcting.
    m_capInsets = capInsets;
    markChanged();
}

Size Scale9Sprite::getOriginalSize() const
{
    return m_texture ? m_texture->getContentSize() : Size::ZERO;
}

void Scale9Sprite::draw(Renderer* renderer, const DrawState& state)
{
    if (!m_texture) {
        return;
    }
    float iw = static_cast<float>(m_texture->getPixelsWide());
    float ih = static_cast<float>(m_texture->getPixelsHigh());
    Rect centre = m_capInsets;
    // One empty side is enough to drop the whole rectangle. A 90 by 60 image then gets the centre
    // (30, 20, 30, 20).
    if (centre.size.width <= 0.0f || centre.size.height <= 0.0f) {
        centre = Rect(iw / 3.0f, ih / 3.0f, iw / 3.0f, ih / 3.0f);
    }
    // Each far edge is clamped no lower than its near edge, so no part gets a negative size. In an
    // image 100 wide, insets from 80 to 130 become 80 to 100 and leave no right cap.
    float cx0 = std::clamp(centre.getMinX(), 0.0f, iw);
    float cx1 = std::clamp(centre.getMaxX(), cx0, iw);
    float cy0 = std::clamp(centre.getMinY(), 0.0f, ih);
    float cy1 = std::clamp(centre.getMaxY(), cy0, ih);
    // Image columns and rows (pixels, rows from the top) and their sizes on screen (units, from
    // the bottom). Caps shrink together when the node is smaller than they are.
    float left = cx0, right = iw - cx1, top = cy0, bottom = ih - cy1;
    const Size& size = getContentSize();
    // Caps of 30 and 30 in a width of 40 give sx = 40 / 60, so each is drawn 20 wide and the
    // middle vanishes. The test against zero keeps the division valid.
    float sx = (left + right) > size.width && (left + right) > 0.0f ? size.width / (left + right) : 1.0f;
    float sy = (top + bottom) > size.height && (top + bottom) > 0.0f ? size.height / (top + bottom) : 1.0f;
    float colSrc[4] = {0.0f, cx0, cx1, iw};
    float rowSrc[4] = {0.0f, cy0, cy1, ih};
    float colDst[4] = {0.0f, left * sx, size.width - right * sx, size.width};
    // Falls from top to bottom, as image rows do, while units count upwards. Height 100 with caps
    // of 20 and 30 gives 100, 80, 30, 0, so the lower edge of row r is entry r + 1.
    float rowDstTop[4] = {size.height, size.height - top * sy, bottom * sy, 0.0f};
    Color4B color(state.color, state.opacity);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            Rect src(colSrc[c], rowSrc[r], colSrc[c + 1] - colSrc[c], rowSrc[r + 1] - rowSrc[r]);
            Rect dst(colDst[c], rowDstTop[r + 1], colDst[c + 1] - colDst[c], rowDstTop[r] - rowDstTop[r + 1]);
            // Missing caps and a squeezed-out middle end up here as empty parts.
            if (src.size.width <= 0.0f || src.size.height <= 0.0f || dst.size.width <= 0.0f ||
                dst.size.height <= 0.0f) {
                continue;
            }
            renderer->drawTexturedQuad(m_texture.get(), src, dst, state.world, color);
        }
    }
}

}  // namespace engine
