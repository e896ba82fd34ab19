#include "app/AppDelegate.h"

#include "app/AdsHelper.h"
#include "app/AppRecords.h"
#include "app/PreferenceEffects.h"
#include "app/SceneManager.h"
#include "display/AdsHook.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PluginManager.h"
#include "engine/Renderer.h"
#include "engine/UserDefault.h"
#include "model/BotLevel.h"
#include "net/StreamTransport.h"
#include "screens/GameManager.h"
#include "server/AdminToken.h"
#include "server/ServerConfig.h"
#include "util/ServerLog.h"
#ifndef __EMSCRIPTEN__
#include "server/GameServer.h"
#endif

namespace {

const char* const kConfigFile = "serverconfig.conf";
const char* const kPushPlugin = "ParseNotification";
const char* const kPushAppIdKey = "ParseAppId";
const char* const kPushClientKeyKey = "ParseClientKey";

void pausePings(bool pause)
{
    GameManager* gameManager = SceneManager::getInst()->m_gameManager;
    if (gameManager == nullptr) {
        return;
    }
    // Through the game manager, which also holds back reconnecting while in the background and
    // tries at once on the return.
    if (pause) {
        gameManager->pausePings();
    } else {
        gameManager->resumePings();
    }
}

}  // namespace

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    director->setDisplayStats(false);
    // Frames are drawn only when something changed, and then at the display's own rate, so that
    // moving cards glide.
    director->setAnimationInterval(1.0 / director->getDisplayRefreshRate());
    // Every screen is laid out on the area the window's shape calls for, fitted whole into it; a
    // window turned or resized to another shape gets the other area, and the screens follow.
    useDesignArea(director->getRenderer() != nullptr
                      ? engine::Size(static_cast<float>(director->getRenderer()->getPixelsWide()),
                                     static_cast<float>(director->getRenderer()->getPixelsHigh()))
                      : director->getFrameSize());
    director->setViewResizedListener([this](const engine::Size& pixels) { viewResized(pixels); });

    UserPreferences::getInstance();
    engine::log("appdelegate 1/10");
    AdsHook::install([] { AdsHelper::Ins()->checkAndShowAds(); });

    startInProcessServer();
    m_records = std::make_shared<AppRecords>(engine::FileUtils::getInstance()->getWritablePath() + AppRecords::kFileName);
    SceneManager::getInst()->setRecords(m_records);
    SceneManager::getInst()->changeScene(SCENE_MAIN_MENU);
    loadPushPlugin();
    // The music, if it is on, at its volume; and the rest of the player's settings.
    PreferenceEffects::apply(*UserPreferences::getInstance());
    return true;
}

AppDelegate::~AppDelegate()
{
    engine::Director::getInstance()->setViewResizedListener(nullptr);
}

void AppDelegate::useDesignArea(const engine::Size& pixels)
{
    m_area = DesignArea::forWindow(pixels);
    engine::Director::getInstance()->setDesignSize(m_area.size);
    GameConfig::reload(m_area);
}

void AppDelegate::viewResized(const engine::Size& pixels)
{
    if (DesignArea::forWindow(pixels) == m_area) {
        return;
    }
    useDesignArea(pixels);
    SceneManager::getInst()->relayout();
}

void AppDelegate::startInProcessServer()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ServerConfig& config = ServerConfig::getInst();
    const std::string path = files->fullPathForFilename(kConfigFile);
    const std::vector<unsigned char> data = files->getFileData(path, "r", nullptr);
    config.setPreloadedData(std::string(data.begin(), data.end()));
    config.setConfigFilePath(path);
    // A faulty or missing file must not cost the player the game: the faults are logged and the
    // keys they touch keep their defaults.
    const ConfigLoadResult loaded = config.load();
    for (const std::string& fault : loaded.faults) {
        ServerLog::log(LOGLEVEL_ERROR, fault + " (the default serves)");
    }
#ifndef __EMSCRIPTEN__
    // Made first: making it loads the configuration again, which the lines below then adjust.
    GameServer::inst();
#endif
    // Games against the computer here play at the level chosen in the settings.
    config.m_botLevel = botLevelFromName(UserPreferences::getInstance()->getComputerLevel()).value_or(BotLevel::EXPERT);

    engine::UserDefault* settings = engine::UserDefault::getInstance();
    const int gamePort = settings->getIntegerForKey(kServerPortKey, -1);
    const int httpPort = settings->getIntegerForKey(kServerHttpPortKey, -1);
    if (httpPort >= 0) {
        config.m_httpListenPort = httpPort;
    }
    // The admin interface of the in-app server answers nobody but the holder of a token made at
    // each launch and kept nowhere, so no page in a browser on the device and no other app can
    // end the server or read its rooms. Without randomness for a token it stays shut.
    config.m_httpListenAddress = "127.0.0.1";
    const std::optional<std::string> adminToken = AdminToken::make();
    config.m_adminToken = adminToken.value_or("");
    if (!adminToken) {
        config.m_httpListenPort = -1;
    }
    // A port only when one was set on purpose, and then on 127.0.0.1 alone: the device's own
    // table needs none. A port that cannot be bound is logged by the server and the table plays on
    // the portless server all the same.
    m_serverStart = m_localServer->start(gamePort >= 0 && gamePort <= 65535 ? std::optional<int>(gamePort)
                                                                           : std::nullopt);
    SceneManager* scenes = SceneManager::getInst();
    std::shared_ptr<LocalServer> local = m_localServer;
    scenes->setLocalServer([local] { return std::make_unique<StreamTransport>(local->connect()); },
                           [local] { local->frame(); });
}

void AppDelegate::loadPushPlugin()
{
    auto* push = dynamic_cast<engine::PushPlugin*>(engine::PluginManager::getInstance()->loadPlugin(kPushPlugin));
    if (push == nullptr) {
        return;
    }
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    push->configure({{kPushAppIdKey, settings->getStringForKey(kPushAppIdKey)},
                     {kPushClientKeyKey, settings->getStringForKey(kPushClientKeyKey)}});
}

void AppDelegate::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    pausePings(true);
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
    pausePings(false);
}
