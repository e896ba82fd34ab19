/*
 * Keeps decoded images as surfaces in memory and uploads each to the renderer when a draw first
 * asks for it. A texture remembers the generation of the renderer that made its copy; a different
 * generation means the copy is gone and has to be made again from the surface. The cache loads a
 * path once, converts the pixels to one format and shares the result until it is emptied.
 */
#include "engine/Texture2D.h"

#include "engine/Log.h"
#include "engine/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>

namespace engine {

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface)
{
    if (surface == nullptr) {
        return nullptr;
    }
    auto* t = new Texture2D();
    t->m_surface = surface;
    t->m_width = surface->w;
    t->m_height = surface->h;
    // A format without alpha is opaque by definition. With alpha in four-byte pixels the answer
    // starts as true and the first pixel below 255 settles it, so an RGBA photograph still counts
    // as opaque.
    t->m_opaque = !SDL_ISPIXELFORMAT_ALPHA(surface->format->format);
    if (!t->m_opaque && surface->format->BytesPerPixel == 4) {
        t->m_opaque = true;
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h && t->m_opaque; ++y) {
            // The pitch is the row length in bytes and may include padding, so rows are found by
            // it and not by width times four.
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                     y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                std::uint8_t r, g, b, a;
                SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
                if (a != 255) {
                    t->m_opaque = false;
                    break;
                }
            }
        }
        SDL_UnlockSurface(surface);
    }
    t->autorelease();
    return t;
}

Texture2D::~Texture2D()
{
    Renderer* r = Renderer::current();
    // A copy from an earlier renderer was freed with it, so destroying it here would free it
    // twice.
    if (m_texture != nullptr && r != nullptr && r->getGeneration() == m_generation) {
        SDL_DestroyTexture(m_texture);
    }
    SDL_FreeSurface(m_surface);
}

SDL_Texture* Texture2D::getSdlTexture(Renderer* renderer)
{
    if (renderer == nullptr) {
        return nullptr;
    }
    if (m_texture != nullptr && m_generation == renderer->getGeneration()) {
        return m_texture;
    }
    // The renderer that made the old copy has gone, and took its textures with it.
    m_texture = SDL_CreateTextureFromSurface(renderer->getSdlRenderer(), m_surface);
    // Recorded even when creation failed: the null texture makes the next call try again.
    m_generation = renderer->getGeneration();
    if (m_texture == nullptr) {
        log("engine: cannot make a texture: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_BLEND);
    return m_texture;
}

TextureCache* TextureCache::getInstance()
{
    static TextureCache cache;
    return &cache;
}

Texture2D* TextureCache::addImage(const std::string& fullPath)
{
    auto it = m_textures.find(fullPath);
    if (it != m_textures.end()) {
        return it->second.get();
    }
    SDL_Surface* loaded = fullPath.empty() ? nullptr : IMG_Load(fullPath.c_str());
    if (loaded == nullptr) {
        log("engine: cannot load image %s", fullPath.c_str());
        return nullptr;
    }
    // One four-byte layout for PNG and JPEG alike lets the opacity scan read every loaded image. A
    // failed conversion gives null, which createWithSurface passes on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    Texture2D* texture = Texture2D::createWithSurface(rgba);
    if (texture == nullptr) {
        log("engine: cannot load image %s", fullPath.c_str());
        return nullptr;
    }
    // This reference outlives the autorelease pool; failures are not stored, so a later call tries
    // the file again.
    m_textures[fullPath] = texture;
    return texture;
}

void TextureCache::removeAllTextures()
{
    m_textures.clear();
}

}  // namespace engine
