#include "shell/ShellTestSupport.h"

#include "app/SceneManager.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/PluginManager.h"
#include "engine/UserDefault.h"
#include "screens/CardSprite.h"
#include "net/SocketClient.h"
#include "server/GameServer.h"
#include "ui/PopupManager.h"
#include "util/Clock.h"
#include "util/ServerLog.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

void ShellTest::SetUp()
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->useMemory();
    settings->setIntegerForKey(AppDelegate::kServerPortKey, 0);
    settings->setIntegerForKey(AppDelegate::kServerHttpPortKey, 0);
    UserPreferences* preferences = UserPreferences::getInstance();
    preferences->setUsername("");
    preferences->setProfilePicId(-1);
    preferences->setIsSinglePlayerPreferred(true);
    preferences->setComputerLevel("expert");
    engine::FileUtils::getInstance()->setAssetRoot(CRIB_GAME_ASSETS);
    engine::PluginManager::getInstance()->reset();
    engine::AudioEngine::getInstance()->clearRecordedCalls();
    engine::Application::clearOpenedUrls();
    Clock::setManual(200000);
    driver = std::make_unique<engine::TestDriver>();
    GameConfig::reload();
    app = std::make_unique<AppDelegate>();
}

void ShellTest::TearDown()
{
    SceneManager::destroyInst();
    PopupManager::getInstance()->removeAll();
    GameServer::inst()->stopServer();
    app.reset();
    driver.reset();
    Clock::useSystem();
    engine::UserDefault::getInstance()->useMemory();
}

void ShellTest::launch()
{
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    // The server's own log stays quiet, whatever the configuration says.
    ServerLog::setLogLevel(0);
}

void ShellTest::useWindow(const engine::Size& frame)
{
    driver.reset();
    driver = std::make_unique<engine::TestDriver>(frame);
    GameConfig::reload();
}

std::string ShellTest::sizeName(const engine::Size& size)
{
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

bool ShellTest::pumpUntil(const std::function<bool()>& done, int clockEvery)
{
    for (int frame = 1; frame <= 2500; ++frame) {
        if (done()) {
            return true;
        }
        driver->step();
        if (clockEvery > 0 && frame % clockEvery == 0) {
            Clock::advance(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

std::vector<CardSprite*> ShellTest::playableCards()
{
    std::vector<CardSprite*> cards;
    for (CardSprite* card : driver->findAll<CardSprite>()) {
        if (card->isVisible() && card->isHighLighted()) {
            cards.push_back(card);
        }
    }
    std::sort(cards.begin(), cards.end(),
              [](CardSprite* a, CardSprite* b) { return a->getPositionX() < b->getPositionX(); });
    return cards;
}

int serverCount(const std::string& name)
{
    const std::string status = GameServer::inst()->getServerStatus();
    const std::string key = name + "=";
    const std::size_t at = status.find(key);
    return at == std::string::npos ? -1 : std::stoi(status.substr(at + key.size()));
}

int freePort()
{
    SocketClient probe;
    probe.Create();
    probe.Bind(0, true);
    return probe.localPort();
}
