#pragma once

#include "engine/Node.h"

#include <vector>

namespace engine {

// Filled shapes with optional borders, in node space. Colours are floats 0..1 and are multiplied
// by the node's displayed colour and opacity. Anchor (0, 0); give it a content size and an anchor
// of (0.5, 0.5) to scale it about its centre.
class DrawNode : public Node {
public:
    static DrawNode* create();

    // A convex polygon; the border (if its width is above 0) straddles the edges.
    void drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A one-unit outline.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void clear();
    size_t getShapeCount() const { return m_shapes.size(); }

    void draw(Renderer* renderer, const DrawState& state) override;
    std::string getDescription() const override { return "DrawNode"; }

protected:
    DrawNode() = default;

private:
    struct Shape {
        std::vector<Vec2> triangles;
        Color4F color;
    };
    void addSegmentQuad(const Vec2& a, const Vec2& b, float halfWidth, bool extendEnds, const Color4F& color);
    std::vector<Shape> m_shapes;
};

}  // namespace engine
