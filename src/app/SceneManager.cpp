#include "app/SceneManager.h"

#include "app/MainMenuLayer.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "screens/CardLayer.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/PopupManager.h"

#include <type_traits>

namespace {

SceneManager* g_instance = nullptr;

// A table layer that is a node is made by its create() and added to the scene; one that is not
// yet a node is kept alive in `plain` instead.
template <typename T>
T* addTableLayer(engine::Scene* root, std::vector<std::shared_ptr<void>>& plain)
{
    if constexpr (std::is_base_of_v<engine::Node, T>) {
        T* layer = T::create();
        if (layer != nullptr) {
            root->addChild(layer);
        }
        return layer;
    } else {
        auto layer = std::make_shared<T>();
        plain.push_back(layer);
        return layer.get();
    }
}

template <typename T>
void handGameManager(T* layer, GameManager* gameManager)
{
    if constexpr (requires { layer->setGameManager(gameManager); }) {
        layer->setGameManager(gameManager);
    }
}

}  // namespace

SceneManager* SceneManager::getInst()
{
    if (g_instance == nullptr) {
        g_instance = new SceneManager();
    }
    return g_instance;
}

void SceneManager::destroyInst()
{
    delete g_instance;
    g_instance = nullptr;
}

SceneManager::SceneManager()
{
    m_rootSceneRef = engine::Scene::create();
    m_rootScene = m_rootSceneRef.get();
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(m_rootScene);
    } else {
        director->replaceScene(m_rootScene);
    }
}

SceneManager::~SceneManager()
{
    leaveTable();
}

void SceneManager::changeScene(SceneEnum scene)
{
    leaveTable();
    switch (scene) {
    case SCENE_MAIN_MENU:
        showMainMenu();
        break;
    case SCENE_GAME_TABLE:
        showGameTable();
        break;
    }
}

void SceneManager::leaveTable()
{
    if (m_cardLayer == nullptr) {
        return;
    }
    m_gameManager->closeServerConnection();
    // The connect thread may still report to the layers until the game manager is gone, so it goes
    // before them.
    m_ownedGameManager.reset();
    m_gameManager = nullptr;
    m_cardLayer = nullptr;
    m_connectionStatusLayer = nullptr;
    m_scoreBoardLayer = nullptr;
    m_hudLayer = nullptr;
    m_rootScene->removeAllChildren();
    m_plainLayers.clear();
}

void SceneManager::showMainMenu()
{
    PopupManager::getInstance()->removeAll();
    m_rootScene->removeAllChildren();
    MainMenuLayer* menu = MainMenuLayer::create();
    if (menu != nullptr) {
        m_rootScene->addChild(menu);
    }
}

void SceneManager::showGameTable()
{
    PopupManager::getInstance()->removeAll();
    m_rootScene->removeAllChildren();
    // Added bottom to top: each is drawn above, and takes touches before, the ones added earlier.
    ScoreBoardLayer* scoreBoard = addTableLayer<ScoreBoardLayer>(m_rootScene, m_plainLayers);
    CardLayer* cards = addTableLayer<CardLayer>(m_rootScene, m_plainLayers);
    ConnectionStatusLayer* status = addTableLayer<ConnectionStatusLayer>(m_rootScene, m_plainLayers);
    HUDLayer* hud = addTableLayer<HUDLayer>(m_rootScene, m_plainLayers);
    if (scoreBoard == nullptr || cards == nullptr || status == nullptr || hud == nullptr) {
        engine::log("game table could not be built");
        m_plainLayers.clear();
        showMainMenu();
        return;
    }
    m_ownedGameManager = std::make_unique<GameManager>(cards, status, scoreBoard, hud);
    m_gameManager = m_ownedGameManager.get();
    m_cardLayer = cards;
    m_connectionStatusLayer = status;
    m_scoreBoardLayer = scoreBoard;
    m_hudLayer = hud;
    handGameManager(cards, m_gameManager);
    handGameManager(scoreBoard, m_gameManager);
    handGameManager(hud, m_gameManager);
    m_gameManager->triggerConnection();
}
