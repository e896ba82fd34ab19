/*
 * Sets up the surroundings the UI tests share: a temporary asset folder, an offscreen driver and a
 * fixed display configuration. The folder is made once per program, while the driver and the
 * configuration are renewed for each test. Since files and configuration outlive a test, SetUp
 * writes the standard images again and sets the changed values back. TearDown empties the popup
 * list while the driver still exists.
 */
#include "UiTestSupport.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace uitest {

namespace fs = std::filesystem;

namespace {

// The link is made even if the system font is absent, so a missing font shows up only when
// something loads it. Errors are dropped and do not throw.
void linkFont(const fs::path& dir, const char* name, const char* systemFile)
{
    const fs::path target = fs::path("/usr/share/fonts/truetype/dejavu") / systemFile;
    std::error_code ignored;
    fs::create_symlink(target, dir / name, ignored);
}

std::string makeRoot()
{
    // The process id keeps test programs that run at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("crib_ui_assets_" + std::to_string(getpid()));
    fs::create_directories(root / "fonts");
    linkFont(root / "fonts", "GROBOLD.ttf", "DejaVuSans-Bold.ttf");
    linkFont(root / "fonts", "arial.ttf", "DejaVuSans.ttf");
    linkFont(root / "fonts", "Helvetica.ttf", "DejaVuSans.ttf");
    linkFont(root / "fonts", "Helvetica-Bold.ttf", "DejaVuSans-Bold.ttf");
    linkFont(root / "fonts", "HelveticaNeue-Bold.ttf", "DejaVuSans-Bold.ttf");
    return root.string() + "/";
}

// Made on first use, removed when the test program ends.
struct Root {
    std::string path = makeRoot();
    ~Root()
    {
        std::error_code ignored;
        // Removes the font links themselves, not the system fonts they point to. The error_code
        // form reports a failure without throwing from the destructor.
        fs::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& TestAssets::root()
{
    static const Root root;
    return root.path;
}

// Replaces a file that is already there. An ASSERT that fails here leaves only this helper; the
// calling test runs on with the failure recorded.
void TestAssets::writeImage(const std::string& relative, int w, int h)
{
    const fs::path path = fs::path(root()) / relative;
    fs::create_directories(path.parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    // The red value of 200 is what ImagesShowAtTheDisplayScale looks for on screen, so the two
    // must change together.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 180, 40, 255));
    ASSERT_EQ(IMG_SavePNG(surface, path.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

void TestAssets::remove(const std::string& relative)
{
    std::error_code ignored;
    // Removing a file that does not exist is no error, so tests may call this without checking
    // first.
    fs::remove(fs::path(root()) / relative, ignored);
}

void UiTest::SetUp()
{
    engine::FileUtils::getInstance()->setAssetRoot(TestAssets::root());
    TestAssets::writeImage("timer/circle.png", 80, 80);
    TestAssets::writeImage("timer/circle_slice.png", 40, 80);
    TestAssets::writeImage("misc/spotlight.png", 20, 20);
    TestAssets::writeImage("misc/activity_indicator.png", 48, 48);
    TestAssets::writeImage("popup/background_small.png", 600, 400);
    TestAssets::writeImage("popup/close_button.png", 60, 60);
    TestAssets::writeImage("popup/close_button_h.png", 60, 60);
    TestAssets::writeImage("popup/button_bg_small.png", 160, 60);
    TestAssets::writeImage("popup/button_bg_small_red.png", 160, 60);
    TestAssets::writeImage("start_screen/button_large.png", 320, 100);
    TestAssets::writeImage("img/plain.png", 100, 40);
    // ImagesShowAtTheDisplayScale leaves this twin behind; kept, it would be picked up by later
    // tests that ask for high-resolution images.
    TestAssets::remove("assets_highres/img/plain.png");

    driver = std::make_unique<engine::TestDriver>(engine::Size(W, H));
    // The reload comes first because the values below replace part of what it loads.
    GameConfig::reload();
    GameConfig* c = GameConfig::Ins();
    c->m_fontScale = 1.0f;
    c->m_halfFontScale = 0.5f;
    c->m_useHighResAssets = false;
    c->m_winSize = engine::Size(W, H);
}

void UiTest::TearDown()
{
    ActivityIndicator::hide();
    PopupManager::getInstance()->removeAll();
    // Goes last, so the indicator and the popups are taken down while there is still a director to
    // do it in.
    driver.reset();
}

engine::Vec2 UiTest::at(float fx, float fy) const
{
    // For example, at(0.5, 0.5) is (640, 360).
    return engine::Vec2(W * fx, H * fy);
}

}  // namespace uitest
