#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

#include <map>
#include <string>

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Renderer;

// An image in memory. The renderer's copy is made when it is first drawn, and again after the
// view has been made anew, so images can be loaded before there is a view.
class Texture2D : public Ref {
public:
    // Takes the surface. None when it is null.
    static Texture2D* createWithSurface(SDL_Surface* surface);

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return Size(static_cast<float>(m_width), static_cast<float>(m_height)); }
    SDL_Surface* getSurface() const { return m_surface; }
    // Every pixel fully opaque (drawn without blending when nothing fades it).
    bool isOpaque() const { return m_opaque; }
    SDL_Texture* getSdlTexture(Renderer* renderer);

private:
    Texture2D() = default;
    ~Texture2D() override;

    SDL_Surface* m_surface = nullptr;
    SDL_Texture* m_texture = nullptr;
    unsigned long m_generation = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_opaque = false;
};

// Images by full path, loaded once.
class TextureCache {
public:
    static TextureCache* getInstance();

    // The image at `fullPath` (PNG or JPEG), or none with a log line.
    Texture2D* addImage(const std::string& fullPath);
    void removeAllTextures();
    size_t size() const { return m_textures.size(); }

private:
    TextureCache() = default;
    std::map<std::string, RefPtr<Texture2D>> m_textures;
};

}  // namespace engine
