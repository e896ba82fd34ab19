// The desktop app: the game in a window, with its own game server inside, or headless for a
// picture of a screen.
#include "app/AppDelegate.h"
#include "app/SceneManager.h"
#include "display/UserPreferences.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "server/GameServer.h"
#include "util/ProgramOptions.h"
#include "util/UtilityFuncsCPP.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

struct Options {
    bool offscreen = false;
    bool table = false;
    bool portrait = false;
    engine::Size size{1280.0f, 720.0f};
    std::string screenshot;
    long long frames = 20;
    // -1 means that no port was given. 0 cannot serve for that, since it asks for a free port.
    long long serverPort = -1;
};

// "WxH" with each side from 1 to 16384 pixels.
bool parseSize(const std::string& text, engine::Size& size)
{
    constexpr int kLargestSide = 16384;
    const size_t x = text.find('x');
    // Asks for digits on both sides of a single x: "1280x720" passes, while "x720", "1280x" and
    // "1x2x3" do not. On any failure size keeps its former value.
    if (x == std::string::npos || x == 0 || x + 1 == text.size() ||
        text.find_first_not_of("0123456789x") != std::string::npos || text.find('x', x + 1) != std::string::npos) {
        return false;
    }
    const std::string wide = text.substr(0, x);
    const std::string high = text.substr(x + 1);
    // Five digits are enough for 16384 and keep the conversion well within an int.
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

// Nothing when the program is to go on; otherwise its exit status, after --help, --version or an
// error, each in the style every program of ours shares.
std::optional<int> parse(int argc, char** argv, Options& options)
{
    // Remembers that --size was given. The size itself cannot tell, as someone may ask for exactly
    // the default 1280x720.
    bool sized = false;
    ProgramOptions parser("cribbage", "[--server-port N] [--size WxH | --portrait]\n"
                                      "       cribbage --offscreen --screenshot FILE [--frames N] [--table] [--size WxH | --portrait]",
                          "Plays cribbage in a window, against the computer or a person online. The window can be\n"
                          "resized; the table always shows whole, laid out upright in a window taller than wide,\n"
                          "with bars beside it where the shapes differ.");
    parser.number("--server-port", "N",
                  "let the in-process game server listen on 127.0.0.1 port N (0 to 65535;\n"
                  "0: a free one), stored as the setting \"serverPort\". Without it the server\n"
                  "opens no port: the table reaches it in memory. The online server keeps its\n"
                  "own settings, \"remoteServerHost\" and \"remoteServerPort\" (default 5002)",
                  0, 65535, options.serverPort);
    parser.value("--size", "WxH",
                 "the window's first size in pixels, each side 1 to 16384 (default 1280x720;\n"
                 "a window larger than the screen is made smaller, keeping its shape)",
                 [&](const std::string& text) { return sized = parseSize(text, options.size); });
    parser.flag("--portrait", "a phone held upright: --size 585x1266, a 390 x 844 point screen at one\n"
                              "and a half times",
                options.portrait);
    parser.flag("--offscreen", "draw with the software renderer into memory, no display needed; the\n"
                               "stored settings are neither read nor written",
                options.offscreen);
    parser.text("--screenshot", "FILE", "with --offscreen: save the last frame as a PNG", options.screenshot);
    parser.number("--frames", "N", "with --offscreen: frames of 0.05 s to draw first (1 to 100000; default 20)", 1,
                  100000, options.frames);
    parser.flag("--table", "with --offscreen: play the computer after launch and show the game table", options.table);
    parser.epilogue("Exits with 0 when the window is closed (or the picture saved), 1 when it cannot be opened,\n"
                    "and 2 for a bad argument.");
    // The rules about pairs of options follow only after this, so the order of the arguments makes
    // no difference.
    if (const std::optional<int> status = parser.parse(argc, argv)) {
        return status;
    }
    if (options.portrait && sized) {
        return parser.fail("--size and --portrait cannot be given together");
    }
    if (options.portrait) {
        options.size = engine::Size(585.0f, 1266.0f);
    }
    // True when just one of the two was given: a screenshot without --offscreen, or --offscreen
    // without a file.
    if (options.offscreen != !options.screenshot.empty()) {
        return parser.fail("--offscreen and --screenshot FILE go together");
    }
    if (options.table && !options.offscreen) {
        return parser.fail("--table needs --offscreen");
    }
    return std::nullopt;
}

// Ends both ways of running. The scenes go first, while the server and the director still exist;
// then the server stops, and the director is reset last.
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
    // Has to come before the settings are written below, so that those values stay in memory and
    // out of the player's stored settings.
    settings->useMemory();
    if (options.serverPort >= 0) {
        settings->setIntegerForKey(AppDelegate::kServerPortKey, static_cast<int>(options.serverPort));
    }
    settings->setIntegerForKey(AppDelegate::kServerHttpPortKey, 0);
    // Nor the player's own files (the records, the key): a data folder of its own, removed after.
    std::string dataFolder = (std::filesystem::temp_directory_path() / "cribbage-picture-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so from here on dataFolder holds the name of
    // the folder that was really made.
    if (mkdtemp(dataFolder.data()) == nullptr) {
        std::perror("cribbage: no folder for the picture's data");
        return 1;
    }
    engine::FileUtils::getInstance()->setWritablePath(dataFolder);
    // Removes the folder however the function is left. Being declared before app, it is destroyed
    // after it, so the folder is there for as long as the app is.
    struct RemoveAfter {
        std::string folder;
        ~RemoveAfter()
        {
            // With an error code remove_all reports a failure without throwing; an exception
            // leaving a destructor would end the program.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removeAfter{dataFolder};
    AppDelegate app;
    app.applicationDidFinishLaunching();
    if (options.table) {
        // Only an empty name is filled in; one that is already set stays.
        if (UserPreferences::getInstance()->getUserName().empty()) {
            UserPreferences::getInstance()->setUsername("Player");
        }
        SceneManager::getInst()->changeScene(SCENE_GAME_TABLE);
    }
    // Each step advances the game by a fixed 0.05 s whatever the real time taken, so the default
    // of 20 frames shows the game one second on.
    for (int i = 0; i < options.frames; ++i) {
        director->step(0.05f);
    }
    // Taken before shutDown, which resets the director. The result is kept so that the cleanup
    // runs whether or not the picture was saved.
    const bool saved = director->saveScreenshot(options.screenshot);
    shutDown();
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const std::optional<int> status = parse(argc, argv, options)) {
        return *status;
    }
    const engine::Size size = options.size;
    // Leaves before the lines below, which write to the player's stored settings.
    if (options.offscreen) {
        return runOffscreen(options, size);
    }
    // Stored before the app runs, so that the port is in the settings when it starts. Without the
    // option, the setting stays as it was.
    if (options.serverPort >= 0) {
        engine::UserDefault::getInstance()->setIntegerForKey(AppDelegate::kServerPortKey,
                                                             static_cast<int>(options.serverPort));
    }
    AppDelegate app;
    // The status is held back until shutDown has run, so a window that failed to open is cleaned
    // up after as well.
    const int status = app.run("Cribbage", size);
    shutDown();
    return status;
}
