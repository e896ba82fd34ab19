/*
 * Does the arithmetic for points, rectangles, colours and 2D transforms. Each function works from
 * its object and arguments alone and returns a new value. Transforms chain through concat;
 * translate, rotate and scale use it to put their new step in front of the existing ones, and
 * invert gives the way back.
 */
#include "engine/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// The constexpr constructors make these constants compile-time values, so static objects in other
// files can read them during start-up.
const Vec2 Vec2::ZERO{0.0f, 0.0f};
const Size Size::ZERO{0.0f, 0.0f};

float Size::scaleToFit(const Size& room) const
{
    if (width <= 0.0f || height <= 0.0f) {
        return 0.0f;
    }
    // The tighter side decides: 200 x 100 into a room of 100 x 100 gives min(0.5, 1) = 0.5.
    return std::min(room.width / width, room.height / height);
}
const Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::MAGENTA{255, 0, 255};
const Color3B Color3B::ORANGE{255, 127, 0};
const Color3B Color3B::GRAY{166, 166, 166};

const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
const Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};

const AffineTransform AffineTransform::IDENTITY{};

float Vec2::length() const
{
    return std::sqrt(x * x + y * y);
}

float Vec2::distance(const Vec2& o) const
{
    return (*this - o).length();
}

Vec2 Vec2::lerp(const Vec2& o, float t) const
{
    return {x + (o.x - x) * t, y + (o.y - y) * t};
}

bool Rect::containsPoint(const Vec2& p) const
{
    // Not-a-number fails each comparison, so a point mapped through the inverse of a collapsed
    // transform is never inside.
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const
{
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
}

Rect Rect::unionWithRect(const Rect& r) const
{
    // An empty rectangle still counts as a place: Rect::ZERO joined with (5, 5, 10, 10) gives (0,
    // 0, 15, 15).
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

namespace {
std::uint8_t toByte(float v)
{
    // The clamp keeps the result within a byte; 0.5 gives 127.5, which rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Color4B::Color4B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

Color4F::Color4F(const Color4B& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

Color4F::Color4F(const Color3B& c, float alpha) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(alpha) {}

Vec2 AffineTransform::apply(const Vec2& p) const
{
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Rect AffineTransform::apply(const Rect& r) const
{
    // A rotation can make any corner the outermost one, so all four are mapped. Under rotate(90)
    // the rectangle (0, 0, 2, 1) becomes (0, -2, 1, 2).
    Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                 apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const
{
    return {a * t.a + b * t.c,         a * t.b + b * t.d,         c * t.a + d * t.c,
            c * t.b + d * t.d,         tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::invert() const
{
    float det = a * d - b * c;
    if (det == 0.0f) {
        // A collapsed node (a scale of 0, as a card has halfway through its turn) covers no area:
        // no window point lies in it, so none may map into its content rectangle.
        const float none = std::numeric_limits<float>::quiet_NaN();
        return {none, none, none, none, none, none};
    }
    float inv = 1.0f / det;
    // The offset is negated and taken through the inverted matrix. With scale 2 and tx = 10, det
    // is 4 and the inverse has a = 0.5, tx = -5, so 3 goes to 16 and back to 3.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

AffineTransform AffineTransform::translate(float x, float y) const
{
    // The move happens before the existing steps: on a transform of scale 2, translate(5, 0)
    // shifts the result by 10.
    return AffineTransform(1, 0, 0, 1, x, y).concat(*this);
}

AffineTransform AffineTransform::rotate(float degreesClockwise) const
{
    // With y upwards a positive angle turns counter-clockwise, hence the minus sign.
    float rad = -degreesClockwise * static_cast<float>(M_PI) / 180.0f;
    float s = std::sin(rad);
    float co = std::cos(rad);
    return AffineTransform(co, s, -s, co, 0, 0).concat(*this);
}

AffineTransform AffineTransform::scale(float sx, float sy) const
{
    return AffineTransform(sx, 0, 0, sy, 0, 0).concat(*this);
}

bool AffineTransform::operator==(const AffineTransform& o) const
{
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
}

}  // namespace engine
