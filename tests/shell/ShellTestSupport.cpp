#include "shell/ShellTestSupport.h"

#include "engine/Director.h"
#include "net/StreamTransport.h"
#include "screens/TableWiring.h"

#include "app/SceneManager.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/AudioEngine.h"
#include "engine/ControlButton.h"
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

void OtherApp::open()
{
    manager = std::make_unique<GameManager>();
    // Its own server is the app's: reached in memory, as the app's own table reaches it.
    manager->setLocalServer([] { return std::make_unique<StreamTransport>(GameServer::inst()->connectLocal()); });
    TableWiring::join(*manager, &cards, &status, &scoreBoard, &hud);
    pump = engine::RefPtr<GameManagerPump>(GameManagerPump::create(manager.get()));
    if (engine::Node* scene = engine::Director::getInstance()->getRunningScene()) {
        scene->addChild(pump.get());
    }
    manager->triggerConnection();
}

void OtherApp::close()
{
    if (pump) {
        pump->detach();
        pump->removeFromParent();
        pump = engine::RefPtr<GameManagerPump>();
    }
    if (manager) {
        TableWiring::leave(*manager, &cards, &status, &scoreBoard, &hud);
        manager.reset();
    }
}

bool OtherApp::offline()
{
    bool seen = false;
    status.applyUpdates([&](const ConnectionStatusLayer::Received& r) { seen = r.offline; });
    return seen;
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

engine::Node* ShellTest::nextTap(GameStateStage stage)
{
    CardLayer* table = SceneManager::getInst()->m_cardLayer;
    if (table != nullptr && table->getThrowButton() != nullptr && table->getThrowButton()->isVisible()) {
        return table->getThrowButton();
    }
    std::vector<CardSprite*> cards = playableCards();
    if (table != nullptr) {
        const std::vector<int>& chosen = table->getChosenCards();
        std::erase_if(cards, [&chosen](CardSprite* card) {
            return std::find(chosen.begin(), chosen.end(), card->getCardId()) != chosen.end();
        });
    }
    if (cards.empty()) {
        return nullptr;
    }
    return stage == STAGE_CUT ? cards[cards.size() / 2] : cards.front();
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
