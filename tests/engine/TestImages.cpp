/*
 * Makes the small PNG files the tests load, in a new temporary folder, and points the engine's
 * file lookup at it. The folder is held by a function-local static, written on the first call of
 * useTestAssets and deleted at program exit. Screenshots are saved into the same folder, measured
 * and removed again.
 */
#include "TestImages.h"

#include "engine/FileUtils.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <unistd.h>

namespace enginetest {

namespace {
// Colours come as 0xRRGGBBAA, with y counted from the top row.
void writeImage(const std::string& path, int w, int h, const std::function<std::uint32_t(int, int)>& rgba)
{
    // RGBA32 names the byte order in memory, so the four byte writes below fit on machines of
    // either endianness.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint8_t*>(static_cast<char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = rgba(x, y);
            row[x * 4 + 0] = static_cast<std::uint8_t>(c >> 24);
            row[x * 4 + 1] = static_cast<std::uint8_t>(c >> 16);
            row[x * 4 + 2] = static_cast<std::uint8_t>(c >> 8);
            row[x * 4 + 3] = static_cast<std::uint8_t>(c);
        }
    }
    if (IMG_SavePNG(s, path.c_str()) != 0) {
        SDL_FreeSurface(s);
        throw std::runtime_error("cannot write " + path);
    }
    SDL_FreeSurface(s);
}

std::string makeAssets()
{
    // mkdtemp writes the final name into pattern, so this has to be a writable array.
    char pattern[] = "/tmp/engine-test-assets-XXXXXX";
    char* dir = mkdtemp(pattern);
    if (dir == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    std::string root = std::string(dir) + "/";
    writeImage(root + "red.png", 100, 40, [](int, int) { return 0xFF0000FFu; });
    writeImage(root + "quadrants.png", 64, 64, [](int x, int y) {
        if (y < 32) {
            return x < 32 ? 0xFF0000FFu : 0x00FF00FFu;
        }
        return x < 32 ? 0x0000FFFFu : 0xFFFFFFFFu;
    });
    writeImage(root + "frame9.png", 30, 30, [](int x, int y) {
        bool border = x < 10 || x >= 20 || y < 10 || y >= 20;
        return border ? 0x000000FFu : 0xFFFFFFFFu;
    });
    writeImage(root + "half.png", 20, 20, [](int, int) { return 0xFFFFFF80u; });
    return root;
}
}  // namespace

// The folder goes when the test program ends.
struct AssetFolder {
    std::string root = makeAssets();
    ~AssetFolder()
    {
        // The error_code form does not report failure by throwing, which would end the program
        // from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

std::string useTestAssets()
{
    // If making the files throws, the static stays unbuilt and the next call tries again.
    static const AssetFolder folder;
    engine::FileUtils::getInstance()->setAssetRoot(folder.root);
    return folder.root;
}

void expectScreenshotSize(engine::TestDriver& driver, const std::string& file, int w, int h)
{
    const std::string path = useTestAssets() + file;
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(driver.saveScreenshot(path));
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, w);
    EXPECT_EQ(shot->h, h);
    SDL_FreeSurface(shot);
    std::remove(path.c_str());
}

}  // namespace enginetest
