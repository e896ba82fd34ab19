#pragma once

#include "engine/Node.h"
// The image is held by a counted pointer; subclasses and users of getTexture() need its whole type.
#include "engine/Texture2D.h"

#include <string>

namespace engine {

// An image. Content size is the image's size unless a subclass's setVertexRect says otherwise;
// the colour multiplies the image. Anchor (0.5, 0.5), counting for position.
//
// Whenever the texture rectangle is set (a new image included), setTextureRect calls the
// overridable setVertexRect (where the quad goes, from the node's origin) and setTextureCoords
// (which part of the image it shows), in that order, after setting the content size to the
// rectangle's size.
class Sprite : public Node {
public:
    // A sprite without an image (draws nothing).
    static Sprite* create();
    // None, with a log line, when the image cannot be loaded. Names are asset-relative or absolute.
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    bool init() override;
    // Two-phase set-up of a subclass object: false (with a log line) when the image cannot load.
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);

    // A new image on an existing sprite; the texture rectangle becomes the whole image.
    virtual bool setTexture(const std::string& filename);
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }

    // Texture rectangles are in image pixels, origin top left.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect);
    virtual void setTextureCoords(const Rect& rect);
    // Sprites are not batched; kept so subclasses can pass the call on.
    virtual void setBatchNode(Node* batchNode);
    const Rect& getTextureRect() const { return m_textureRect; }
    const Rect& getVertexRect() const { return m_vertexRect; }
    const Rect& getTextureCoords() const { return m_textureCoords; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }

    void draw(Renderer* renderer, const DrawState& state) override;
    std::string getDescription() const override { return "Sprite"; }

protected:
    Sprite();
    ~Sprite() override;

private:
    RefPtr<Texture2D> m_texture;
    Rect m_textureRect;
    Rect m_vertexRect;
    Rect m_textureCoords;
    bool m_flippedX = false;
    bool m_flippedY = false;
};

}  // namespace engine
