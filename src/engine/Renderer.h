#pragma once

#include "engine/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class Texture2D;

// The drawing back end: an SDL renderer on a window, or SDL's software renderer on a memory
// surface. Nodes draw in world units (origin bottom left); the renderer maps units to frame
// pixels (origin top left) and sends everything through SDL_RenderGeometry, so any affine
// transform, tint and opacity survives.
class Renderer {
public:
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // None (with a log line) when SDL cannot give one.
    static Renderer* createWindowed(const std::string& title, int pixelsWide, int pixelsHigh);
    static Renderer* createOffscreen(int pixelsWide, int pixelsHigh);
    // The renderer alive now, or none; textures are made for it.
    static Renderer* current();

    bool isOffscreen() const { return m_window == nullptr; }
    SDL_Renderer* getSdlRenderer() const { return m_renderer; }
    SDL_Window* getWindow() const { return m_window; }
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    // Changes with every renderer made, so textures know when theirs is gone.
    unsigned long getGeneration() const { return m_generation; }

    // Where the window's units go: `winUnits` scaled evenly by `pixelsPerUnit`, its top-left corner
    // at frame pixel `originPixels`. Nothing is drawn outside that area.
    void setUnitMapping(float pixelsPerUnit, const Vec2& originPixels, const Size& winUnits);
    // Reads the drawing surface's size again after the window changed size.
    void refreshOutputSize();
    // Mouse and touch events come in window points, which on a high-resolution display are fewer
    // than the pixels drawn; this gives the frame pixel under a window point.
    Vec2 windowPointToPixel(const Vec2& windowPoint) const;
    static Vec2 windowPointToPixel(const Vec2& windowPoint, const Size& windowPoints, const Size& pixels);
    float getUnitScale() const { return m_scale; }
    // Window units (origin bottom left) <-> frame pixels (origin top left).
    Vec2 unitsToPixels(const Vec2& p) const;
    Vec2 pixelsToUnits(const Vec2& p) const;

    // A whole frame, or with `damage` (frame pixels, origin top left) only that part of it: the rest
    // keeps the last frame's pixels, which only a view that keeps its frame between presents has.
    void beginFrame(const Color4B& clearColor, const Rect* damage = nullptr);
    void endFrame();
    bool keepsFrame() const { return m_keepsFrame; }
    // Whether a draw covering `framePixels` can change any pixel of this frame.
    bool reaches(const Rect& framePixels) const;

    // While measuring, draw calls draw nothing and only widen the bounds (frame pixels) of what
    // they would cover.
    void setMeasuring(bool measuring) { m_measuring = measuring; }
    bool isMeasuring() const { return m_measuring; }
    // The bounds widened since the last call; empty when nothing would be drawn.
    Rect takeMeasuredBounds();

    // A textured quad: node-space rectangle `quad` (units) through `world`, showing `texRect`
    // (texture pixels, origin top left) of the texture, modulated by `color`.
    void drawTexturedQuad(Texture2D* texture, const Rect& texRect, const Rect& quad, const AffineTransform& world,
                          const Color4B& color, bool flipX = false, bool flipY = false);
    // Filled triangles (three node-space points each) through `world`.
    void drawTriangles(const std::vector<Vec2>& points, const AffineTransform& world, const Color4B& color);
    void drawPolygon(const std::vector<Vec2>& convexPoints, const AffineTransform& world, const Color4B& color);

    // Clipping to a world-space rectangle (axis-aligned after the transform); nests.
    void pushClip(const Rect& worldRect);
    void popClip();

    // The last finished frame.
    bool savePng(const std::string& path) const;
    // RGBA bytes, rows from the top; empty when it cannot be read.
    std::vector<std::uint8_t> readFrame() const;
    Color4B readPixel(int px, int py) const;
    // Triangles sent in the last frame, for statistics.
    unsigned long getTrianglesLastFrame() const { return m_trianglesLastFrame; }

private:
    Renderer() = default;
    void applyClip();
    // Draws into the window's surface from now on; false when SDL cannot.
    bool drawOnWindowSurface();
    void widenMeasured(const Vec2* points, size_t count);
    SDL_Surface* captureSurface() const;

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;
    SDL_Surface* m_lastFrame = nullptr;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    float m_scale = 1.0f;
    Vec2 m_origin;
    Size m_winUnits;
    unsigned long m_generation = 0;
    std::vector<Rect> m_clips;
    // The part of the frame being drawn (frame pixels), when not the whole.
    bool m_partial = false;
    Rect m_damage;
    bool m_keepsFrame = false;
    // SDL's software renderer drawing straight into the window's surface, which is then shown
    // changed part by changed part.
    bool m_onWindowSurface = false;
    bool m_measuring = false;
    bool m_measuredAny = false;
    float m_measuredMinX = 0.0f;
    float m_measuredMinY = 0.0f;
    float m_measuredMaxX = 0.0f;
    float m_measuredMaxY = 0.0f;
    unsigned long m_triangles = 0;
    unsigned long m_trianglesLastFrame = 0;
};

}  // namespace engine
