/*
 * Draws a rectangle of a texture as one quad. Loading by name, taking a texture and swapping the
 * image all lead to setTextureRect, which sets the content size and then calls the overridable
 * setVertexRect and setTextureCoords. What those two store is what draw uses, so a subclass can
 * change the quad or the part shown by overriding them. Setters that compare first call
 * markChanged only when their value differs.
 */
#include "engine/Sprite.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {
Texture2D* loadTexture(const std::string& filename)
{
    // An empty name stops here, before the path lookup, and the null result makes initWithFile and
    // setTexture return false.
    if (filename.empty()) {
        log("engine: cannot load image (no file name)");
        return nullptr;
    }
    return TextureCache::getInstance()->addImage(FileUtils::getInstance()->fullPathForFilename(filename));
}
}  // namespace

Sprite* Sprite::create()
{
    return finishCreate(new Sprite());
}

Sprite* Sprite::create(const std::string& filename)
{
    // If init fails, release drops the half-built sprite and the caller gets null.
    auto* s = new Sprite();
    if (!s->initWithFile(filename)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    auto* s = new Sprite();
    if (!s->initWithTexture(texture)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect)
{
    auto* s = new Sprite();
    if (!s->initWithTexture(texture, rect)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite::~Sprite() = default;

Sprite::Sprite()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Sprite::init()
{
    return true;
}

bool Sprite::initWithFile(const std::string& filename)
{
    Texture2D* texture = loadTexture(filename);
    if (texture == nullptr) {
        return false;
    }
    return initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    if (texture == nullptr) {
        return false;
    }
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    // Not the overridable init(): a subclass whose init() loads its image through initWithFile
    // would otherwise call itself without end.
    if (texture == nullptr || !Sprite::init()) {
        return false;
    }
    // Set before the rectangle, so overrides called from setTextureRect can already use
    // getTexture().
    m_texture = texture;
    setTextureRect(rect);
    return true;
}

bool Sprite::setTexture(const std::string& filename)
{
    Texture2D* texture = loadTexture(filename);
    // A failed load leaves the old image and its rectangles in place.
    if (texture == nullptr) {
        return false;
    }
    setTexture(texture);
    return true;
}

void Sprite::setTexture(Texture2D* texture)
{
    m_texture = texture;
    // Needed even though the rectangle setters mark changes: a new image of the same size leaves
    // their values equal, and they would stay silent.
    markChanged();
    setTextureRect(texture != nullptr ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void Sprite::setTextureRect(const Rect& rect)
{
    // Without trimming, the content size is simply the rectangle's size.
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool, const Size& untrimmedSize)
{
    if (!(m_textureRect == rect)) {
        m_textureRect = rect;
        markChanged();
    }
    // These calls run even when the rectangle is unchanged, so overrides are reached each time.
    // The content size comes first so that an override of setVertexRect can replace it. A 40 by 30
    // rectangle with an untrimmed size of 50 by 50 makes a 50 by 50 node with a 40 by 30 quad.
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);
}

void Sprite::setVertexRect(const Rect& rect)
{
    if (!(m_vertexRect == rect)) {
        m_vertexRect = rect;
        markChanged();
    }
}

void Sprite::setTextureCoords(const Rect& rect)
{
    if (!(m_textureCoords == rect)) {
        m_textureCoords = rect;
        markChanged();
    }
}

void Sprite::setBatchNode(Node*) {}

void Sprite::setFlippedX(bool flipped)
{
    if (m_flippedX != flipped) {
        m_flippedX = flipped;
        markChanged();
    }
}

void Sprite::setFlippedY(bool flipped)
{
    if (m_flippedY != flipped) {
        m_flippedY = flipped;
        markChanged();
    }
}

void Sprite::draw(Renderer* renderer, const DrawState& state)
{
    if (!m_texture) {
        return;
    }
    // Only the vertex rectangle's size is used. By default its origin is a place in the image, so
    // a part cut at (64, 0) is still drawn from the node's own origin.
    renderer->drawTexturedQuad(m_texture.get(), m_textureCoords, Rect(Vec2::ZERO, m_vertexRect.size), state.world,
                               Color4B(state.color, state.opacity), m_flippedX, m_flippedY);
}

}  // namespace engine
