/*
 * Draws textured quads, triangles and polygons through SDL, into a window or a memory surface,
 * turning world units (y up) into frame pixels (y down) on the way. A factory settles which SDL
 * renderer serves and makes the result current; a frame then runs from beginFrame, through draws
 * and nested clips, to endFrame. Damage given at the start confines clearing and clipping to one
 * rectangle, provided the target keeps its pixels between frames. In measuring mode the same draw
 * calls only widen a bounding box. A generation number rises whenever a new SDL renderer is
 * adopted, since textures belong to the renderer they were made for.
 */
#include "engine/Renderer.h"

#include "engine/Log.h"
#include "engine/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Points at the renderer made last but does not own it: each successful factory call overwrites
// it, and the destructor clears it only if it still points at the object being destroyed.
Renderer* g_current = nullptr;
// Raised before use, so the first renderer gets 1 and a member still at 0 has no SDL renderer yet.
// It is shared by all renderers, so two of them never hold the same number at once.
unsigned long g_generation = 0;

SDL_Color sdlColor(const Color4B& c)
{
    return SDL_Color{c.r, c.g, c.b, c.a};
}

// Whether an OpenGL renderer is one that draws on the processor (Mesa's llvmpipe and the like,
// as on a virtual display).
bool drawsOnTheProcessor(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    // Comparing six characters also accepts the OpenGL ES drivers, whose names begin the same way.
    // Other drivers have no GL context to question, so they count as not drawing on the processor.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // The GL function is looked up at run time, so the engine need not link against OpenGL. It
    // answers for the current context, which is why this runs right after the renderer was
    // created.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (name == nullptr) {
        return false;
    }
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (SDL_strstr(name, soft) != nullptr) {
            return true;
        }
    }
    return false;
}

// The smallest side a player can drag the window down to (unless it opened smaller); the picture
// still fits it whole.
constexpr int kMinimumWindowSide = 240;

// Shrinks the window, keeping its shape, until it and its frame fit the desktop's usable area, and
// gives the place that centres it there, so no part opens off the screen. An OpenGL renderer made
// afterwards may make the window again at its first place, so the place is applied only once the
// renderer is settled.
SDL_Point fitWithinScreen(SDL_Window* window, int wantedWide, int wantedHigh)
{
    // Until the usable area is known the answer is SDL's own centring marker, which
    // SDL_SetWindowPosition also accepts, so the caller can apply the result either way.
    SDL_Point place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};
    SDL_Rect usable;
    // The display index is -1 when SDL cannot tell it; raising it to 0 falls back to the first
    // display.
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable) != 0) {
        return place;
    }
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    // Not every window system tells its frame; then the window alone must fit.
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    // The frame's borders come off first, because SDL sizes and places a window by its inside,
    // without the frame.
    const Size room(static_cast<float>(usable.w - left - right), static_cast<float>(usable.h - top - bottom));
    const Size wanted(static_cast<float>(wantedWide), static_cast<float>(wantedHigh));
    // Capped at 1, so a window that already fits is never enlarged.
    const float scale = std::min(1.0f, wanted.scaleToFit(room));
    // Rounding down keeps the scaled side from exceeding the room by a pixel, and the lower limit
    // of 1 avoids a window with no size.
    const int wide = std::max(1, static_cast<int>(std::floor(wanted.width * scale)));
    const int high = std::max(1, static_cast<int>(std::floor(wanted.height * scale)));
    SDL_SetWindowSize(window, wide, high);
    // The left border is added back because the position is that of the inside. With usable.x 0, a
    // left border of 10, room 1900 and a width of 900, x is 0 + 10 + 500 = 510. The vertical place
    // follows the same way.
    place.x = usable.x + left + std::max(0, (static_cast<int>(room.width) - wide) / 2);
    place.y = usable.y + top + std::max(0, (static_cast<int>(room.height) - high) / 2);
    return place;
}

void moveTo(SDL_Window* window, SDL_Point place)
{
    SDL_SetWindowPosition(window, place.x, place.y);
}
}  // namespace

Renderer* Renderer::current()
{
    return g_current;
}

// Tries an accelerated renderer first, then the window's own surface if software drawing was asked
// for or found, and last SDL's software renderer. The window outlives each failed attempt and is
// destroyed only when the last one fails. The caller owns the result, and deleting it closes the
// window.
Renderer* Renderer::createWindowed(const std::string& title, int pixelsWide, int pixelsHigh)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("engine: cannot start the video system: %s", SDL_GetError());
        return nullptr;
    }
    // With high-DPI allowed, the size passed here is in window points and the drawable may have
    // more pixels, so the pixel size is read back later instead of being taken from the arguments.
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pixelsWide,
                                          pixelsHigh, SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        log("engine: cannot open a window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // A window opened 200 wide gets 200 as its minimum width, since a minimum above the opening
    // size would force it to grow.
    SDL_SetWindowMinimumSize(window, std::min(kMinimumWindowSide, pixelsWide), std::min(kMinimumWindowSide, pixelsHigh));
    const SDL_Point place = fitWithinScreen(window, pixelsWide, pixelsHigh);
    // SDL_RENDER_DRIVER=software asks for SDL's own software renderer; asked for "accelerated", SDL
    // would pass that name over for an OpenGL driver that may itself draw in software.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // A null hint means no driver was asked for. The comparison ignores case, so "Software" works
    // too.
    bool software = driver != nullptr && SDL_strcasecmp(driver, "software") == 0;
    SDL_Renderer* sdlRenderer =
        software ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (sdlRenderer != nullptr && drawsOnTheProcessor(sdlRenderer)) {
        // Such a driver draws every whole frame on the processor; SDL's own software renderer
        // draws only what changed.
        SDL_DestroyRenderer(sdlRenderer);
        sdlRenderer = nullptr;
        software = true;
    }
    // This has to come before the window's surface is first fetched, as SDL decides then how that
    // surface reaches the screen. At default priority the hint does not override a value set more
    // strongly, such as one from the environment.
    if (software) {
        // Else SDL shows the software renderer's pixels through an OpenGL texture, drawn in software too.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    // Drawing on the window's surface lets endFrame show just the changed rectangle. This branch
    // leaves the generation, the pixel size and the blend mode to drawOnWindowSurface, which sets
    // them all.
    if (sdlRenderer == nullptr && software) {
        auto* r = new Renderer();
        r->m_window = window;
        if (r->drawOnWindowSurface()) {
            // One unit is one pixel until the caller sets its own mapping, so the new renderer can
            // draw at once.
            r->setUnitMapping(1.0f, Vec2::ZERO,
                              Size(static_cast<float>(r->m_pixelsWide), static_cast<float>(r->m_pixelsHigh)));
            g_current = r;
            moveTo(window, place);
            return r;
        }
        // The destructor would otherwise destroy the window and shut down the video system, both
        // of which the fallback below still needs.
        r->m_window = nullptr;
        delete r;
    }
    if (sdlRenderer == nullptr) {
        sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (sdlRenderer == nullptr) {
        log("engine: cannot make a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    auto* r = new Renderer();
    r->m_window = window;
    r->m_renderer = sdlRenderer;
    // SDL's software renderer draws into the window's own surface, which keeps its pixels between
    // presents; a graphics card's back buffer does not.
    SDL_RendererInfo info;
    r->m_keepsFrame = SDL_GetRendererInfo(sdlRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Gives real pixels, which on a high-resolution display can be twice the window's points in
    // each direction.
    SDL_GetRendererOutputSize(sdlRenderer, &r->m_pixelsWide, &r->m_pixelsHigh);
    r->m_generation = ++g_generation;
    r->setUnitMapping(1.0f, Vec2::ZERO,
                      Size(static_cast<float>(r->m_pixelsWide), static_cast<float>(r->m_pixelsHigh)));
    SDL_SetRenderDrawBlendMode(sdlRenderer, SDL_BLENDMODE_BLEND);
    g_current = r;
    moveTo(window, place);
    return r;
}

// Needs no window and starts no video system. The renderer draws straight into the surface, and
// the Renderer made here owns both; if the SDL renderer fails, the surface is freed before
// returning null.
Renderer* Renderer::createOffscreen(int pixelsWide, int pixelsHigh)
{
    // SDL's software blitters are fastest on ARGB8888.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pixelsWide, pixelsHigh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        log("engine: cannot make an offscreen surface: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* sdlRenderer = SDL_CreateSoftwareRenderer(surface);
    if (sdlRenderer == nullptr) {
        log("engine: cannot make the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto* r = new Renderer();
    // A set m_surface marks an offscreen renderer for the capture and pixel-reading methods, and
    // tells the destructor there is a surface to free.
    r->m_surface = surface;
    r->m_renderer = sdlRenderer;
    r->m_keepsFrame = true;
    r->m_pixelsWide = pixelsWide;
    r->m_pixelsHigh = pixelsHigh;
    r->m_generation = ++g_generation;
    r->setUnitMapping(1.0f, Vec2::ZERO, Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)));
    SDL_SetRenderDrawBlendMode(sdlRenderer, SDL_BLENDMODE_BLEND);
    g_current = r;
    return r;
}

// Serves both for the first setup and after a resize. The members change only once the new SDL
// renderer exists, so on failure m_renderer and the stored pixel size stay as they were.
bool Renderer::drawOnWindowSurface()
{
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    SDL_Renderer* sdlRenderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (sdlRenderer == nullptr) {
        log("engine: cannot draw on the window's surface: %s", SDL_GetError());
        return false;
    }
    if (m_renderer != nullptr) {
        SDL_DestroyRenderer(m_renderer);
    }
    m_renderer = sdlRenderer;
    // The surface itself belongs to the window, so it is not kept in m_surface, which the
    // destructor frees. This flag records the arrangement instead.
    m_onWindowSurface = true;
    m_keepsFrame = true;
    m_pixelsWide = surface->w;
    m_pixelsHigh = surface->h;
    // Textures of the renderer just replaced are made again for this one.
    m_generation = ++g_generation;
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    return true;
}

Renderer::~Renderer()
{
    if (g_current == this) {
        g_current = nullptr;
    }
    // The SDL renderer goes first, because it draws on the surface or window released below it.
    SDL_DestroyRenderer(m_renderer);
    if (m_surface != nullptr) {
        SDL_FreeSurface(m_surface);
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
        // Balances the SDL_InitSubSystem call in createWindowed. SDL counts these calls, so other
        // users of video or events keep them running. An offscreen renderer has no window and
        // skips this.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

void Renderer::setUnitMapping(float pixelsPerUnit, const Vec2& originPixels, const Size& winUnits)
{
    m_scale = pixelsPerUnit;
    m_origin = originPixels;
    m_winUnits = winUnits;
}

// Updates only the pixel size. The unit mapping stays as it was, so a caller that wants the
// picture to fit the new size must call setUnitMapping afterwards. An offscreen frame has a fixed
// size and returns at once.
void Renderer::refreshOutputSize()
{
    if (m_window == nullptr) {
        return;
    }
    // A resized window has a new surface; the old one is gone.
    if (!m_onWindowSurface || !drawOnWindowSurface()) {
        SDL_GetRendererOutputSize(m_renderer, &m_pixelsWide, &m_pixelsHigh);
    }
}

Vec2 Renderer::windowPointToPixel(const Vec2& windowPoint) const
{
    if (m_window == nullptr) {
        return windowPoint;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return windowPointToPixel(windowPoint, Size(static_cast<float>(w), static_cast<float>(h)),
                              Size(static_cast<float>(m_pixelsWide), static_cast<float>(m_pixelsHigh)));
}

Vec2 Renderer::windowPointToPixel(const Vec2& windowPoint, const Size& windowPoints, const Size& pixels)
{
    // A window reporting no size would lead to a division by zero, so the point is handed back
    // unchanged.
    if (windowPoints.width <= 0.0f || windowPoints.height <= 0.0f) {
        return windowPoint;
    }
    // Each axis scales by itself: in a window of 800 by 600 points drawn with 1600 by 1200 pixels,
    // the point (100, 50) becomes the pixel (200, 100).
    return {windowPoint.x * pixels.width / windowPoints.width, windowPoint.y * pixels.height / windowPoints.height};
}

Vec2 Renderer::unitsToPixels(const Vec2& p) const
{
    // The subtraction turns the y axis over. With scale 2, origin (0, 10) and a height of 100
    // units, the point (5, 100) at the top lands on pixel (10, 10), and (5, 0) at the bottom on
    // (10, 210).
    return {m_origin.x + p.x * m_scale, m_origin.y + (m_winUnits.height - p.y) * m_scale};
}

Vec2 Renderer::pixelsToUnits(const Vec2& p) const
{
    // Without a positive scale the mapping has no inverse, so the input comes back as it is.
    if (m_scale <= 0.0f) {
        return p;
    }
    return {(p.x - m_origin.x) / m_scale, m_winUnits.height - (p.y - m_origin.y) / m_scale};
}

// Must precede the frame's draws: it drops clips left from the last frame, chooses whole or
// partial drawing, clears, and restarts the triangle count. Damage is ignored when the target does
// not keep its pixels, and the whole frame is then cleared and drawn.
void Renderer::beginFrame(const Color4B& clearColor, const Rect* damage)
{
    m_clips.clear();
    m_partial = damage != nullptr && m_keepsFrame;
    // The clip of the last frame is still set in SDL and would cut the fill of the damaged part
    // short.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    if (m_partial) {
        m_damage = *damage;
        SDL_Rect rect{static_cast<int>(m_damage.getMinX()), static_cast<int>(m_damage.getMinY()),
                      static_cast<int>(m_damage.size.width), static_cast<int>(m_damage.size.height)};
        // Blending is off so the clear colour replaces the old pixels; blended, a translucent
        // clear colour would let the last frame show through. SDL_RenderClear cannot stand in
        // here, as it ignores the clip and wipes the whole target.
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(m_renderer, &rect);
    } else {
        SDL_RenderClear(m_renderer);
    }
    // The bars beside the window's area stay the clear colour.
    applyClip();
    m_triangles = 0;
}

void Renderer::endFrame()
{
    m_trianglesLastFrame = m_triangles;
    if (m_onWindowSurface) {
        // SDL queues draw commands, so they must be carried out before the surface's pixels are
        // copied to the screen.
        SDL_RenderFlush(m_renderer);
        const SDL_Rect changed = m_partial ? SDL_Rect{static_cast<int>(m_damage.getMinX()), static_cast<int>(m_damage.getMinY()),
                                                      static_cast<int>(m_damage.size.width),
                                                      static_cast<int>(m_damage.size.height)}
                                           : SDL_Rect{0, 0, m_pixelsWide, m_pixelsHigh};
        SDL_UpdateWindowSurfaceRects(m_window, &changed, 1);
    } else if (m_window != nullptr) {
        SDL_RenderPresent(m_renderer);
    } else {
        // An offscreen frame has nowhere to be presented; flushing is enough to bring its pixels
        // into the memory surface.
        SDL_RenderFlush(m_renderer);
    }
}

// Transforms the quad's corners to pixels, then takes one of two routes: a plain blit for upright
// quads, or two textured triangles for turned, skewed, mirrored or flipped ones. Invisible or
// empty quads, and textures that yield no SDL texture, return before anything is measured or
// drawn.
void Renderer::drawTexturedQuad(Texture2D* texture, const Rect& texRect, const Rect& quad, const AffineTransform& world,
                                const Color4B& color, bool flipX, bool flipY)
{
    if (texture == nullptr || color.a == 0 || quad.size.width == 0.0f || quad.size.height == 0.0f) {
        return;
    }
    SDL_Texture* sdlTexture = texture->getSdlTexture(this);
    if (sdlTexture == nullptr) {
        return;
    }
    float tw = static_cast<float>(texture->getPixelsWide());
    float th = static_cast<float>(texture->getPixelsHigh());
    // Texture coordinates for triangles are fractions of the texture: a texRect from 32 to 64 in a
    // texture 128 wide gives 0.25 to 0.5. The blit further down uses texRect in whole pixels
    // instead.
    float u0 = texRect.getMinX() / tw;
    float u1 = texRect.getMaxX() / tw;
    float vTop = texRect.getMinY() / th;
    float vBottom = texRect.getMaxY() / th;
    if (flipX) {
        std::swap(u0, u1);
    }
    if (flipY) {
        std::swap(vTop, vBottom);
    }
    // Counter-clockwise from the bottom left in node space, where y points up. The later code
    // counts on this order: px[3] is the top left of an upright quad and px[1] its bottom right.
    Vec2 corners[4] = {{quad.getMinX(), quad.getMinY()}, {quad.getMaxX(), quad.getMinY()},
                       {quad.getMaxX(), quad.getMaxY()}, {quad.getMinX(), quad.getMaxY()}};
    Vec2 px[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = unitsToPixels(world.apply(corners[i]));
    }
    // Comes after the early returns, so a quad that would not be drawn adds nothing to the bounds.
    // Clips are not considered, so the bounds may reach beyond what a clip would leave visible.
    if (m_measuring) {
        widenMeasured(px, 4);
        return;
    }
    // Upright, unflipped quads give the same pixels through SDL's blitter, which is several
    // times faster on the software renderer than its triangle filler.
    constexpr float kUpright = 1e-5f;
    // A flip lives only in the swapped texture coordinates, which the blit does not read, and a
    // negative world.a or world.d would give a rectangle of negative size; both therefore take the
    // triangle route.
    if (!flipX && !flipY && std::fabs(world.b) < kUpright && std::fabs(world.c) < kUpright && world.a > 0.0f &&
        world.d > 0.0f) {
        SDL_Rect src{static_cast<int>(std::lround(texRect.getMinX())), static_cast<int>(std::lround(texRect.getMinY())),
                     static_cast<int>(std::lround(texRect.size.width)),
                     static_cast<int>(std::lround(texRect.size.height))};
        // Edges on whole pixels, each rounded once: quads that share an edge (the patches of a
        // nine-slice) meet without a seam between them.
        const float left = std::round(px[3].x);
        const float top = std::round(px[3].y);
        // The width is the difference of two rounded edges, not a rounded width. For edges at 1.4
        // and 3.6 it is 4 - 1 = 3, ending at 4 where the neighbour begins; rounding the width of
        // 2.2 to 2 would end at 3 and leave a gap.
        SDL_FRect dst{left, top, std::round(px[1].x) - left, std::round(px[0].y) - top};
        SDL_SetTextureColorMod(sdlTexture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(sdlTexture, color.a);
        // An opaque texture at full alpha covers what is beneath, so it can be copied without the
        // cost of blending.
        SDL_SetTextureBlendMode(sdlTexture,
                                texture->isOpaque() && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(m_renderer, sdlTexture, &src, &dst);
        m_triangles += 2;
        return;
    }
    // On this route the tint travels in the vertex colours, so the modulation an earlier blit left
    // on the texture is set back to neutral.
    SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdlTexture, 255);
    SDL_SetTextureBlendMode(sdlTexture,
                            texture->isOpaque() && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Matches the corner order above. Texture rows count downwards, so the two bottom corners take
    // vBottom.
    SDL_FPoint uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    SDL_Vertex v[4];
    SDL_Color c = sdlColor(color);
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{px[i].x, px[i].y};
        v[i].color = c;
        v[i].tex_coord = uv[i];
    }
    // The two triangles share the diagonal from corner 0 to corner 2.
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(m_renderer, sdlTexture, v, 4, indices, 6);
    m_triangles += 2;
}

// Each three points in a row form one triangle, and no vertices are shared. Fewer than three
// points, or a fully transparent colour, draws nothing.
void Renderer::drawTriangles(const std::vector<Vec2>& points, const AffineTransform& world, const Color4B& color)
{
    if (points.size() < 3 || color.a == 0) {
        return;
    }
    if (m_measuring) {
        for (const Vec2& point : points) {
            const Vec2 p = unitsToPixels(world.apply(point));
            widenMeasured(&p, 1);
        }
        return;
    }
    std::vector<SDL_Vertex> v(points.size());
    SDL_Color c = sdlColor(color);
    for (size_t i = 0; i < points.size(); ++i) {
        Vec2 p = unitsToPixels(world.apply(points[i]));
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = c;
        v[i].tex_coord = SDL_FPoint{0.0f, 0.0f};
    }
    // Integer division drops points that do not complete a triangle: 8 points send 6 vertices,
    // which count as 2 triangles.
    int count = static_cast<int>(points.size() / 3 * 3);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(m_renderer, nullptr, v.data(), count, nullptr, 0);
    m_triangles += static_cast<unsigned long>(count / 3);
}

// Points must run around the outline in order and the shape must be convex, since the general case
// fans out from the first point. A hollow outline would be filled outside its edge.
void Renderer::drawPolygon(const std::vector<Vec2>& convexPoints, const AffineTransform& world, const Color4B& color)
{
    if (convexPoints.size() < 3 || color.a == 0) {
        return;
    }
    if (m_measuring) {
        for (const Vec2& point : convexPoints) {
            const Vec2 p = unitsToPixels(world.apply(point));
            widenMeasured(&p, 1);
        }
        return;
    }
    // An upright rectangle is a plain fill, far cheaper than two triangles in software.
    constexpr float kUpright = 1e-5f;
    if (convexPoints.size() == 4 && std::fabs(world.b) < kUpright && std::fabs(world.c) < kUpright) {
        const std::vector<Vec2>& p = convexPoints;
        // The points may start along a horizontal or a vertical side, hence the two tests. They
        // compare node-space values exactly, before the transform; in both cases points 0 and 2
        // are opposite corners.
        bool rect = (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x) ||
                    (p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y);
        if (rect) {
            Vec2 a = unitsToPixels(world.apply(p[0]));
            Vec2 b = unitsToPixels(world.apply(p[2]));
            // The minimum and the absolute difference are needed because y turns over on the way
            // to pixels, and a mirroring transform may swap the corners as well.
            SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
            SDL_SetRenderDrawBlendMode(m_renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(m_renderer, &r);
            m_triangles += 2;
            return;
        }
    }
    std::vector<Vec2> triangles;
    triangles.reserve((convexPoints.size() - 2) * 3);
    // Five points give the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4), so n points need (n - 2)
    // * 3 entries, as reserved. The points stay in node space, because drawTriangles applies the
    // transform.
    for (size_t i = 1; i + 1 < convexPoints.size(); ++i) {
        triangles.push_back(convexPoints[0]);
        triangles.push_back(convexPoints[i]);
        triangles.push_back(convexPoints[i + 1]);
    }
    drawTriangles(triangles, world, color);
}

// Stores the new rectangle already cut to the one around it, so the top of the stack alone
// describes the whole nesting. Each push needs its popClip, or later draws in the frame stay
// clipped.
void Renderer::pushClip(const Rect& worldRect)
{
    Rect r = worldRect;
    if (!m_clips.empty()) {
        const Rect& outer = m_clips.back();
        float minX = std::max(r.getMinX(), outer.getMinX());
        float minY = std::max(r.getMinY(), outer.getMinY());
        float maxX = std::min(r.getMaxX(), outer.getMaxX());
        float maxY = std::min(r.getMaxY(), outer.getMaxY());
        // Rectangles that do not meet give a size of 0, not a negative one: an outer right edge at
        // 100 and an inner left edge at 120 make a width of 0. The entry is still pushed, so pops
        // stay in step, and applyClip then hides everything.
        r = Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
    }
    m_clips.push_back(r);
    applyClip();
}

// Popping an empty stack changes nothing. Otherwise the outer clip comes back, or the window's
// area once the stack is empty.
void Renderer::popClip()
{
    if (!m_clips.empty()) {
        m_clips.pop_back();
    }
    applyClip();
}

void Renderer::widenMeasured(const Vec2* points, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Vec2& p = points[i];
        // The first point sets all four limits. Starting from the zeros in the members would
        // stretch the bounds to the frame's corner.
        if (!m_measuredAny) {
            m_measuredMinX = m_measuredMaxX = p.x;
            m_measuredMinY = m_measuredMaxY = p.y;
            m_measuredAny = true;
            continue;
        }
        m_measuredMinX = std::min(m_measuredMinX, p.x);
        m_measuredMaxX = std::max(m_measuredMaxX, p.x);
        m_measuredMinY = std::min(m_measuredMinY, p.y);
        m_measuredMaxY = std::max(m_measuredMaxY, p.y);
    }
}

bool Renderer::reaches(const Rect& framePixels) const
{
    if (!m_partial) {
        return true;
    }
    // Edges that merely touch count as reaching, so the test may let through a draw that changes
    // nothing but does not drop one on the border.
    return framePixels.getMaxX() >= m_damage.getMinX() && framePixels.getMinX() <= m_damage.getMaxX() &&
           framePixels.getMaxY() >= m_damage.getMinY() && framePixels.getMinY() <= m_damage.getMaxY();
}

Rect Renderer::takeMeasuredBounds()
{
    Rect bounds;
    if (m_measuredAny) {
        bounds = Rect(m_measuredMinX, m_measuredMinY, m_measuredMaxX - m_measuredMinX, m_measuredMaxY - m_measuredMinY);
    }
    // Clearing the flag alone starts a new measurement; the old limits are overwritten by the next
    // point.
    m_measuredAny = false;
    return bounds;
}

// Combines the top clip, the window's area and the frame's damage into the single rectangle SDL
// supports. It depends on the mapping, the pixel size and m_partial, so it has to run after those
// are set; beginFrame, pushClip and popClip call it.
void Renderer::applyClip()
{
    const Rect area(Vec2::ZERO, m_winUnits);
    // With 400 units at scale 2 and origin 0, an 800-pixel frame is covered across and needs no
    // clip for bars. In a 1000-pixel frame with origin 100, bars remain on both sides and drawing
    // must be kept out of them.
    const bool areaFillsFrame = m_origin.x <= 0.0f && m_origin.y <= 0.0f &&
                                m_winUnits.width * m_scale >= static_cast<float>(m_pixelsWide) &&
                                m_winUnits.height * m_scale >= static_cast<float>(m_pixelsHigh);
    if (m_clips.empty() && areaFillsFrame && !m_partial) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    Rect r = m_clips.empty() ? area : m_clips.back();
    if (!areaFillsFrame) {
        const float minX = std::max(r.getMinX(), 0.0f);
        const float minY = std::max(r.getMinY(), 0.0f);
        const float maxX = std::min(r.getMaxX(), area.getMaxX());
        const float maxY = std::min(r.getMaxY(), area.getMaxY());
        r = Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
    }
    // The top in pixels comes from the largest y in units, so the corners are paired as (minX,
    // maxY) and (maxX, minY).
    Vec2 topLeft = unitsToPixels(Vec2(r.getMinX(), r.getMaxY()));
    Vec2 bottomRight = unitsToPixels(Vec2(r.getMaxX(), r.getMinY()));
    SDL_Rect clip;
    clip.x = static_cast<int>(std::floor(topLeft.x));
    clip.y = static_cast<int>(std::floor(topLeft.y));
    // Edges are rounded outwards so partly covered pixels stay visible: from 10.3 to 20.2, x is 10
    // and the width is 21 - 10 = 11.
    clip.w = std::max(0, static_cast<int>(std::ceil(bottomRight.x)) - clip.x);
    clip.h = std::max(0, static_cast<int>(std::ceil(bottomRight.y)) - clip.y);
    if (m_partial) {
        const SDL_Rect damage{static_cast<int>(m_damage.getMinX()), static_cast<int>(m_damage.getMinY()),
                              static_cast<int>(m_damage.size.width), static_cast<int>(m_damage.size.height)};
        SDL_Rect both;
        if (SDL_IntersectRect(&clip, &damage, &both) == SDL_TRUE) {
            clip = both;
        } else {
            // Without an overlap the clip is marked empty, which the step below turns into one
            // that hides everything.
            clip.w = 0;
        }
    }
    if (clip.w == 0 || clip.h == 0) {
        // SDL treats an empty clip as none; a one-pixel clip outside the frame hides everything.
        clip = SDL_Rect{-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(m_renderer, &clip);
}

// Gives a new surface that the caller must free, or null on failure. Its bytes run red, green,
// blue, alpha in memory on any machine, because RGBA32 names the byte order.
SDL_Surface* Renderer::captureSurface() const
{
    if (m_surface != nullptr) {
        // Queued draws are not yet in the surface's memory, so they have to be carried out before
        // it is converted.
        SDL_RenderFlush(m_renderer);
        return SDL_ConvertSurfaceFormat(m_surface, SDL_PIXELFORMAT_RGBA32, 0);
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, m_pixelsWide, m_pixelsHigh, 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) {
        return nullptr;
    }
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool Renderer::savePng(const std::string& path) const
{
    SDL_Surface* s = captureSurface();
    if (s == nullptr) {
        log("engine: cannot read the frame: %s", SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) {
        log("engine: cannot save %s: %s", path.c_str(), IMG_GetError());
    }
    SDL_FreeSurface(s);
    return ok;
}

std::vector<std::uint8_t> Renderer::readFrame() const
{
    std::vector<std::uint8_t> rgba;
    SDL_Surface* s = captureSurface();
    if (s == nullptr) {
        return rgba;
    }
    // Sized for tightly packed rows: a frame of 3 by 2 pixels takes 24 bytes, and its second row
    // starts at byte 12.
    rgba.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
    for (int y = 0; y < s->h; ++y) {
        // A surface may pad its rows, so the source steps by pitch while the result steps by width
        // times 4; one copy of the whole block would carry the padding along.
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        std::copy(row, row + s->w * 4, rgba.begin() + static_cast<long>(y) * s->w * 4);
    }
    SDL_FreeSurface(s);
    return rgba;
}

// Coordinates count from the top left of the frame. A pixel outside it reads as transparent black.
Color4B Renderer::readPixel(int px, int py) const
{
    if (px < 0 || py < 0 || px >= m_pixelsWide || py >= m_pixelsHigh) {
        return Color4B(0, 0, 0, 0);
    }
    if (m_surface != nullptr) {
        SDL_RenderFlush(m_renderer);
        const auto* row = static_cast<const std::uint8_t*>(m_surface->pixels) + py * m_surface->pitch;
        // The offscreen surface is made with 32 bits per pixel, so the row can be indexed as
        // 32-bit values; SDL_GetRGBA then sorts out the channels by the surface's format, without
        // converting the whole frame.
        std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[px];
        Color4B c;
        SDL_GetRGBA(pixel, m_surface->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    // Only one pixel is read back from the window's renderer, so the row length passed below is
    // just its 4 bytes.
    SDL_Rect one{px, py, 1, 1};
    std::uint8_t p[4] = {0, 0, 0, 0};
    SDL_RenderReadPixels(m_renderer, &one, SDL_PIXELFORMAT_RGBA32, p, 4);
    return Color4B(p[0], p[1], p[2], p[3]);
}

}  // namespace engine
