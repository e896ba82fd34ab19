// The desktop app: the game in a window, with its own game server inside, or headless for a
// picture of a screen.
#include "app/AppDelegate.h"
#include "app/SceneManager.h"
#include "display/UserPreferences.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "server/GameServer.h"
#include "util/UtilityFuncsCPP.h"
#include "util/Version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

void usage()
{
    std::printf(
        "usage: cribbage [--server-port N] [--size WxH | --portrait]\n"
        "       cribbage --help | --version\n"
        "       cribbage --offscreen --screenshot FILE [--frames N] [--table] [--size WxH | --portrait]\n"
        "  Plays cribbage in a window, against the computer or a person online. The window can be\n"
        "  resized; the table always shows whole, laid out upright in a window taller than wide,\n"
        "  with bars beside it where the shapes differ.\n"
        "  --server-port N    let the in-process game server listen on 127.0.0.1 port N (0 to\n"
        "                     65535; 0: a free one), stored as the setting \"serverPort\". Without\n"
        "                     it the server opens no port: the table reaches it in memory. The\n"
        "                     online server keeps its own settings, \"remoteServerHost\" and\n"
        "                     \"remoteServerPort\" (default 5002)\n"
        "  --size WxH         the window's first size in pixels (default 1280x720; a window larger\n"
        "                     than the screen is made smaller, keeping its shape)\n"
        "  --portrait         a phone held upright: --size 585x1266, a 390 x 844 point screen at\n"
        "                     one and a half times\n"
        "  --offscreen        draw with the software renderer into memory, no display needed; the\n"
        "                     stored settings are neither read nor written\n"
        "  --screenshot FILE  with --offscreen: save the last frame as a PNG\n"
        "  --frames N         with --offscreen: frames of 0.05 s to draw first (default 20)\n"
        "  --table            with --offscreen: tap \"Play\" after launch and show the game table\n");
}

struct Options {
    bool offscreen = false;
    bool table = false;
    engine::Size size{1280.0f, 720.0f};
    std::string screenshot;
    int frames = 20;
    int serverPort = -1;
};

// "WxH" with each side from 1 to 16384 pixels.
bool parseSize(const std::string& text, engine::Size& size)
{
    constexpr int kLargestSide = 16384;
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size() ||
        text.find_first_not_of("0123456789x") != std::string::npos || text.find('x', x + 1) != std::string::npos) {
        return false;
    }
    const std::string wide = text.substr(0, x);
    const std::string high = text.substr(x + 1);
    if (wide.size() > 5 || high.size() > 5) {
        return false;
    }
    const int w = UtilityFuncsCPP::stringToInt(wide);
    const int h = UtilityFuncsCPP::stringToInt(high);
    if (w < 1 || h < 1 || w > kLargestSide || h > kLargestSide) {
        return false;
    }
    size = engine::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

// A port number: decimal digits only, 0 to 65535.
bool parsePort(const std::string& text, int& port)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int value = UtilityFuncsCPP::stringToInt(text);
    if (value > 65535) {
        return false;
    }
    port = value;
    return true;
}

// False when the arguments are not understood.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--table") {
            options.table = true;
        } else if (arg == "--portrait") {
            options.size = engine::Size(585.0f, 1266.0f);
        } else if (arg == "--size" && hasValue) {
            if (!parseSize(argv[++i], options.size)) {
                return false;
            }
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            options.frames = UtilityFuncsCPP::stringToInt(argv[++i]);
        } else if (arg == "--server-port" && hasValue) {
            if (!parsePort(argv[++i], options.serverPort)) {
                return false;
            }
        } else {
            return false;
        }
    }
    if (options.offscreen != !options.screenshot.empty() || options.frames < 1) {
        return false;
    }
    return !(options.table && !options.offscreen);
}

void shutDown()
{
    SceneManager::destroyInst();
    GameServer::inst()->stopServer();
    engine::Director::getInstance()->reset();
}

int runOffscreen(const Options& options, const engine::Size& size)
{
    // A headless picture needs no sound card; the sound calls still run, silently.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Director* director = engine::Director::getInstance();
    if (!director->initOffscreen(size)) {
        return 1;
    }
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->useMemory();
    if (options.serverPort >= 0) {
        settings->setIntegerForKey(AppDelegate::kServerPortKey, options.serverPort);
    }
    settings->setIntegerForKey(AppDelegate::kServerHttpPortKey, 0);
    // Nor the player's own files (the records, the key): a data folder of its own, removed after.
    std::string dataFolder = (std::filesystem::temp_directory_path() / "cribbage-picture-XXXXXX").string();
    if (mkdtemp(dataFolder.data()) == nullptr) {
        std::perror("cribbage: no folder for the picture's data");
        return 1;
    }
    engine::FileUtils::getInstance()->setWritablePath(dataFolder);
    struct RemoveAfter {
        std::string folder;
        ~RemoveAfter()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removeAfter{dataFolder};
    AppDelegate app;
    app.applicationDidFinishLaunching();
    if (options.table) {
        if (UserPreferences::getInstance()->getUserName().empty()) {
            UserPreferences::getInstance()->setUsername("Player");
        }
        SceneManager::getInst()->changeScene(SCENE_GAME_TABLE);
    }
    for (int i = 0; i < options.frames; ++i) {
        director->step(0.05f);
    }
    const bool saved = director->saveScreenshot(options.screenshot);
    shutDown();
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("cribbage %s\n", kCribVersion);
            return 0;
        }
    }
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    const engine::Size size = options.size;
    if (options.offscreen) {
        return runOffscreen(options, size);
    }
    if (options.serverPort >= 0) {
        engine::UserDefault::getInstance()->setIntegerForKey(AppDelegate::kServerPortKey, options.serverPort);
    }
    AppDelegate app;
    const int status = app.run("Cribbage", size);
    shutDown();
    return status;
}
