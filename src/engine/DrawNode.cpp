/*
 * Turns polygons, outlines, segments and dots into triangle lists kept in m_shapes, which draw()
 * replays until clear() empties them. Rectangles and dots are built as polygons, while each border
 * edge or segment becomes a quad of two triangles. Shapes are submitted in the order they were
 * added, with a polygon's fill ahead of its border.
 */
#include "engine/DrawNode.h"

#include "engine/Renderer.h"

#include <cmath>

namespace engine {

DrawNode* DrawNode::create()
{
    return finishCreate(new DrawNode());
}

void DrawNode::drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    drawPolygon(vertices.data(), static_cast<int>(vertices.size()), fillColor, borderWidth, borderColor);
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    if (vertices == nullptr || count < 3) {
        return;
    }
    // A fan from the first vertex: four corners give triangles 0-1-2 and 0-2-3. It matches the
    // outline only when the polygon is convex.
    if (fillColor.a > 0.0f) {
        Shape fill;
        fill.color = fillColor;
        for (int i = 1; i + 1 < count; ++i) {
            fill.triangles.push_back(vertices[0]);
            fill.triangles.push_back(vertices[i]);
            fill.triangles.push_back(vertices[i + 1]);
        }
        m_shapes.push_back(std::move(fill));
        markChanged();
    }
    if (borderWidth > 0.0f && borderColor.a > 0.0f) {
        // The modulo joins the last vertex back to the first, and half the width falls on each
        // side of the edge.
        for (int i = 0; i < count; ++i) {
            addSegmentQuad(vertices[i], vertices[(i + 1) % count], borderWidth / 2.0f, true, borderColor);
        }
    }
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    Vec2 v[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPolygon(v, 4, color, 0.0f, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    Vec2 v[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    // The zero alpha makes drawPolygon skip the fill and add just the four border quads.
    drawPolygon(v, 4, Color4F(0, 0, 0, 0), 1.0f, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    addSegmentQuad(from, to, radius, false, color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color)
{
    constexpr int kSides = 24;
    std::vector<Vec2> v;
    for (int i = 0; i < kSides; ++i) {
        float a = static_cast<float>(i) * 2.0f * static_cast<float>(M_PI) / kSides;
        v.emplace_back(position.x + radius * std::cos(a), position.y + radius * std::sin(a));
    }
    drawPolygon(v, color, 0.0f, color);
}

void DrawNode::clear()
{
    // Clearing an already empty node reports no change.
    if (!m_shapes.empty()) {
        m_shapes.clear();
        markChanged();
    }
}

void DrawNode::addSegmentQuad(const Vec2& a, const Vec2& b, float halfWidth, bool extendEnds, const Color4F& color)
{
    Vec2 d = b - a;
    float len = d.length();
    // Coinciding ends have no direction, and dividing by a zero length would spoil every corner.
    if (len == 0.0f) {
        return;
    }
    Vec2 dir = d / len;
    Vec2 normal(-dir.y * halfWidth, dir.x * halfWidth);
    // Square ends close the corners of a border.
    Vec2 along = extendEnds ? dir * halfWidth : Vec2::ZERO;
    // From (0, 0) to (10, 0) with half width 1 the normal is (0, 1), so the quad spans y -1 to 1;
    // extended ends widen x from 0..10 to -1..11.
    Vec2 p0 = a - along + normal;
    Vec2 p1 = b + along + normal;
    Vec2 p2 = b + along - normal;
    Vec2 p3 = a - along - normal;
    Shape s;
    s.color = color;
    s.triangles = {p0, p1, p2, p0, p2, p3};
    m_shapes.push_back(std::move(s));
    markChanged();
}

void DrawNode::draw(Renderer* renderer, const DrawState& state)
{
    for (const Shape& shape : m_shapes) {
        // Shape channels are fractions and the state's values run to 255: 0.5 times 255 is 127.5,
        // rounded to 128.
        Color4B c(static_cast<std::uint8_t>(std::lround(shape.color.r * state.color.r)),
                  static_cast<std::uint8_t>(std::lround(shape.color.g * state.color.g)),
                  static_cast<std::uint8_t>(std::lround(shape.color.b * state.color.b)),
                  static_cast<std::uint8_t>(std::lround(shape.color.a * state.opacity)));
        renderer->drawTriangles(shape.triangles, state.world, c);
    }
}

}  // namespace engine
