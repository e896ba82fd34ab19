#pragma once

#include "engine/Node.h"

#include <string>

namespace engine {

class Texture2D;

// An image cut in nine by its cap insets and stretched to its content size: corners keep their
// size, edges stretch one way, the centre both ways. The cap-inset rectangle is the centre part in
// image pixels, origin top left (so (0, 0, 300, 88) leaves no left or top cap); an empty one means
// the middle third. Anchor (0.5, 0.5), counting for position.
class Scale9Sprite : public Node {
public:
    // None, with a log line, when the image cannot be loaded.
    static Scale9Sprite* create(const std::string& filename, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& filename);
    // An image made in memory.
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& capInsets = Rect::ZERO);
    virtual bool initWithFile(const std::string& filename, const Rect& capInsets);
    virtual bool initWithTexture(Texture2D* texture, const Rect& capInsets);

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }
    // The size it is stretched to (the content size).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    Size getOriginalSize() const;
    Texture2D* getTexture() const { return m_texture.get(); }

    void draw(Renderer* renderer, const DrawState& state) override;
    std::string getDescription() const override { return "Scale9Sprite"; }

protected:
    Scale9Sprite();
    ~Scale9Sprite() override;

private:
    RefPtr<Texture2D> m_texture;
    Rect m_capInsets;
};

}  // namespace engine
