/*
 * Checks what launching the app brings about: the server on its port, the main menu, music, the
 * push service, and the app's behaviour in the background and at rest. The tests use ShellTest
 * directly, whose SetUp() does not launch, so each arranges its own conditions and then calls
 * launch() itself. FakePush and PortHolder supply two of those conditions, a push service that
 * records its settings and a port already taken. The results are read from the director, the audio
 * and plugin records, the server and the scene's children.
 */
#include "shell/ShellTestSupport.h"

#include "app/MainMenuLayer.h"
#include "app/SceneManager.h"
#include "display/AdsHook.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/PluginManager.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "server/GameServer.h"
#include "server/ServerConfig.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {

// Records what the app hands the push service.
class FakePush : public engine::PushPlugin {
public:
    // The plugin is handed over to the plugin manager, so what it sees is written to a map owned
    // by the test; that map has to exist for as long as configure() may be called.
    explicit FakePush(engine::PluginParams* seen) : m_seen(seen) {}
    std::string getPluginName() const override { return "ParseNotification"; }
    void configure(const engine::PluginParams& developerInfo) override { *m_seen = developerInfo; }

private:
    engine::PluginParams* m_seen;
};

// Matches whole entries: a recorded call with other arguments does not count.
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A TCP listener on 127.0.0.1 at a port the system picked; closed on destruction.
class PortHolder {
public:
    PortHolder()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks one at bind().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_fd, 1);
        socklen_t length = sizeof(address);
        // Overwrites the address with the one really bound, which is where the chosen port comes
        // from. It is in network byte order, hence ntohs().
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~PortHolder() { close(m_fd); }
    // The object owns its descriptor; a copy would close the same one a second time.
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace

TEST_F(ShellTest, LaunchStartsTheServerOnTheLoopbackAndShowsTheMainMenu)
{
    launch();
    engine::Director* director = engine::Director::getInstance();
    // The display's rate; an offscreen view has none of its own and gets 60 a second.
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    // The window size is reported in design units, so it equals the design size whatever the
    // offscreen view measures.
    EXPECT_EQ(director->getWinSize(), AppDelegate::kDesignSize);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_TRUE(driver->log().contains("appdelegate 1/10"));
    // The popups' ads check is the app's own.
    EXPECT_TRUE(AdsHook::isInstalled());

    // The configuration came from the asset folder's file.
    ServerConfig& config = ServerConfig::getInst();
    EXPECT_NE(config.m_configFilePath.find("serverconfig.conf"), std::string::npos);
    EXPECT_EQ(config.m_maxWaitTimeForOpponent, 30);

    // The test's settings ask for a free port on purpose.
    ASSERT_TRUE(app->getServerStartResult().gamePortBound);
    const int port = GameServer::inst()->gamePort();
    ASSERT_GT(port, 0);
    // The stored 0 has to survive the launch although a real port was bound; writing that port
    // back would pin the next start to it.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(AppDelegate::kServerPortKey), 0)
        << "a bound port is never written back";

    engine::Scene* root = SceneManager::getInst()->m_rootScene;
    EXPECT_EQ(director->getRunningScene(), root);
    // Exactly one child, so the menu is the only thing on the root scene.
    ASSERT_EQ(root->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<MainMenuLayer*>(root->getChildren().front()), nullptr);

    EXPECT_TRUE(contains(engine::AudioEngine::getInstance()->getRecordedCalls(), "playBackgroundMusic bg1.mp3 loop"));
    // This test registers no factory for the plugin, so what is checked is the request to load it.
    EXPECT_TRUE(contains(engine::PluginManager::getInstance()->getLoadRequests(), "ParseNotification"));
}

TEST_F(ShellTest, ThePushServiceGetsItsIdsFromTheSettings)
{
    engine::PluginParams seen;
    // The factory and the two ids have to be in place before launch(), because the plugin is
    // loaded and configured during it.
    engine::PluginManager::getInstance()->registerFactory(
        "ParseNotification", [&seen] { return std::make_unique<FakePush>(&seen); });
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("ParseAppId", "app-id-from-settings");
    settings->setStringForKey("ParseClientKey", "client-key-from-settings");
    launch();
    EXPECT_EQ(seen["ParseAppId"], "app-id-from-settings");
    EXPECT_EQ(seen["ParseClientKey"], "client-key-from-settings");
}

TEST_F(ShellTest, APortInUseIsLoggedAndTheAppGoesOn)
{
    // Listens before the launch and until the test body ends, so the server cannot get this port
    // at any moment in between.
    PortHolder holder;
    engine::UserDefault::getInstance()->setIntegerForKey(AppDelegate::kServerPortKey, holder.port());
    launch();
    // launch() itself asserts that the app started, so a port that cannot be bound shows up in the
    // start result and not as a failed launch.
    EXPECT_FALSE(app->getServerStartResult().gamePortBound);
    engine::Scene* root = SceneManager::getInst()->m_rootScene;
    ASSERT_EQ(root->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<MainMenuLayer*>(root->getChildren().front()), nullptr);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(AppDelegate::kServerPortKey), holder.port())
        << "the stored port is left as it was";
}

TEST_F(ShellTest, BackgroundStopsFramesAndSoundAndForegroundBringsThemBack)
{
    launch();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    engine::Director* director = engine::Director::getInstance();
    // Drops what the launch recorded, so the calls found below come from the two transitions.
    audio->clearRecordedCalls();
    engine::Application::enterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(contains(audio->getRecordedCalls(), "pauseAllEffects"));

    engine::Application::enterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(contains(audio->getRecordedCalls(), "resumeAllEffects"));
}

TEST_F(ShellTest, WithoutItsConfigurationFileTheAppStillShowsTheMenu)
{
    // The game's art without "serverconfig.conf".
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("shell-assets-" + std::to_string(getpid()));
    fs::create_directories(root);
    for (const auto& entry : fs::directory_iterator(CRIB_GAME_ASSETS)) {
        if (entry.path().filename() != "serverconfig.conf") {
            // Links spare copying the art.
            fs::create_symlink(entry.path(), root / entry.path().filename());
        }
    }
    // Has to follow SetUp(), which points the root at the full assets, and precede launch(), which
    // reads from it.
    engine::FileUtils::getInstance()->setAssetRoot(root.string());
    launch();
    EXPECT_FALSE(ServerConfig::getInst().load().ok) << "the server has no settings";
    engine::Scene* scene = SceneManager::getInst()->m_rootScene;
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<MainMenuLayer*>(scene->getChildren().front()), nullptr);
    // The root goes back to the full assets before the folder is deleted. remove_all() removes the
    // links themselves and does not follow them, so the art stays.
    engine::FileUtils::getInstance()->setAssetRoot(CRIB_GAME_ASSETS);
    fs::remove_all(root);
}

TEST_F(ShellTest, TheSettledMenuDrawsNoFrameWhileNothingMoves)
{
    launch();
    // Three seconds let the menu's opening movement finish; frames drawn for it would otherwise be
    // counted below.
    driver->stepFor(3.0f);
    engine::Director* director = engine::Director::getInstance();
    const unsigned long drawn = director->getDrawnFrames();
    // The loop still runs 120 times, about two seconds at 60 a second, but the count of drawn
    // frames has to stay where it was.
    driver->step(120);
    EXPECT_EQ(director->getDrawnFrames(), drawn);
}
