/*
 * Swaps what hangs under the one root scene. changeScene and openTable first take down a standing
 * table through leaveTable, then a show method clears the popups and the scene's children and adds
 * the new screen. m_cardLayer alone tells whether a table is up, so the table's pointers are set
 * and cleared together. Building a table ends with triggerConnection, once the layers, pump and
 * listeners are in place; taking it down closes that connection before the objects that use it go.
 */
#include "app/SceneManager.h"

#include "app/AppRecords.h"
#include "app/GameManagerPump.h"
#include "app/GameRecorder.h"
#include "app/HistoryLayer.h"
#include "app/LeaderboardLayer.h"
#include "app/StatisticsLayer.h"
#include "app/MainMenuLayer.h"
#include "app/PlayerIdentity.h"
#include "display/GameConfig.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "screens/CardLayer.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/FriendTableFlow.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"
#include "screens/TableWiring.h"
#include "server/ServerConfig.h"
#include "ui/PopupManager.h"

namespace {

SceneManager* g_instance = nullptr;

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
    // Without this the next getInst() would hand out the deleted instance instead of making a new
    // one.
    g_instance = nullptr;
}

SceneManager::SceneManager()
{
    m_rootSceneRef = engine::Scene::create();
    m_rootScene = m_rootSceneRef.get();
    engine::Director* director = engine::Director::getInstance();
    // A scene already runs when the instance is made again after destroyInst(); it is then
    // replaced, as runWithScene is for the director's first scene.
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
    case SCENE_STATISTICS:
    case SCENE_HISTORY:
    case SCENE_LEADERBOARD:
        showRecordsScreen(scene);
        break;
    }
}

void SceneManager::openTable(TableSeating seating)
{
    leaveTable();
    showGameTable(seating);
}

void SceneManager::leaveTable()
{
    // showGameTable sets m_cardLayer after its last early return, so null means no table to take
    // down. A menu or records screen stays until the next show method clears it.
    if (m_cardLayer == nullptr) {
        return;
    }
    if (m_friendFlow != nullptr) {
        m_friendFlow->detach();
        m_friendFlow = nullptr;
    }
    m_gameManager->closeServerConnection();
    // The pump stays a child of the scene until removeAllChildren below, but the game manager it
    // was made with is destroyed before that, so it has to let go here.
    m_pump->detach();
    m_pump = nullptr;
    if (m_recorder) {
        // The manager was given a plain pointer to the recorder, so it must drop it before the
        // recorder is destroyed.
        m_gameManager->removeListener(m_recorder.get());
        m_recorder.reset();
    }
    // Needs the manager and all four layers still alive, so it comes before the reset and before
    // the children are removed.
    TableWiring::leave(*m_gameManager, m_cardLayer, m_connectionStatusLayer, m_scoreBoardLayer, m_hudLayer);
    m_ownedGameManager.reset();
    m_gameManager = nullptr;
    m_cardLayer = nullptr;
    m_connectionStatusLayer = nullptr;
    m_scoreBoardLayer = nullptr;
    m_hudLayer = nullptr;
    m_rootScene->removeAllChildren();
}

void SceneManager::showMainMenu()
{
    PopupManager::getInstance()->removeAll();
    m_rootScene->removeAllChildren();
    MainMenuLayer* menu = MainMenuLayer::create(&m_navigator);
    if (menu != nullptr) {
        m_rootScene->addChild(menu);
    }
}

void SceneManager::showRecordsScreen(SceneEnum scene)
{
    PopupManager::getInstance()->removeAll();
    m_rootScene->removeAllChildren();
    AppRecords* records = m_records.get();
    RecordsScreenLayer* screen = nullptr;
    if (scene == SCENE_STATISTICS) {
        screen = StatisticsLayer::create(&m_navigator, records);
    } else if (scene == SCENE_HISTORY) {
        screen = HistoryLayer::create(&m_navigator, records);
    } else {
        screen = LeaderboardLayer::create(&m_navigator, records);
    }
    // A screen that cannot be made falls back to the menu, since the scene has already been
    // emptied.
    if (screen == nullptr) {
        engine::log("records screen could not be built");
        showMainMenu();
        return;
    }
    m_rootScene->addChild(screen);
}

void SceneManager::relayout()
{
    m_rootScene->setContentSize(GameConfig::Ins()->m_winSize);
    // The four layers are set and cleared together, so this one check covers them all.
    if (m_cardLayer != nullptr) {
        m_scoreBoardLayer->relayout();
        m_cardLayer->relayout();
        m_connectionStatusLayer->relayout();
        m_hudLayer->relayout();
    }
    // No pointer is kept to the menu or a records screen, so they are found among the children by
    // type.
    for (engine::Node* child : m_rootScene->getChildren()) {
        if (auto* menu = dynamic_cast<MainMenuLayer*>(child)) {
            menu->relayout();
        } else if (auto* screen = dynamic_cast<RecordsScreenLayer*>(child)) {
            screen->relayout();
        }
    }
    PopupManager::getInstance()->relayout();
}

void SceneManager::showGameTable(TableSeating seating)
{
    PopupManager::getInstance()->removeAll();
    m_rootScene->removeAllChildren();
    CardLayer* cards = CardLayer::create();
    ConnectionStatusLayer* status = ConnectionStatusLayer::create();
    ScoreBoardLayer* scoreBoard = ScoreBoardLayer::create(&m_navigator);
    HUDLayer* hud = HUDLayer::create(&m_navigator);
    // Checked before anything is stored or added to the scene, so the fall back to the menu leaves
    // no half-made table behind.
    if (scoreBoard == nullptr || cards == nullptr || status == nullptr || hud == nullptr) {
        engine::log("game table could not be built");
        showMainMenu();
        return;
    }
    // The room looks for an opponent for the configured time and gives the computer's seat at its
    // next check, a second later.
    hud->setExpectedWait(ServerConfig::getInst().m_maxWaitTimeForOpponent + 1);
    m_ownedGameManager = std::make_unique<GameManager>();
    m_gameManager = m_ownedGameManager.get();
    m_gameManager->setSeating(seating);
    // A friend's table waits for the friend, not for anybody online.
    hud->setFindsOpponent(seating == TableSeating::Join && !m_gameManager->playsComputer());
    m_gameManager->setLocalServer(m_localServer);
    m_gameManager->setKeyProver(PlayerIdentity::prover(engine::FileUtils::getInstance()->getWritablePath()));
    m_pump = GameManagerPump::create(m_gameManager, m_localServerFrame);
    // m_cardLayer is still null here, so leaveTable would pass over this manager; it is dropped by
    // hand.
    if (m_pump == nullptr) {
        m_ownedGameManager.reset();
        m_gameManager = nullptr;
        engine::log("game table could not be built");
        showMainMenu();
        return;
    }
    // Bottom to top: each is drawn above, and takes touches before, the ones added earlier.
    m_rootScene->addChild(scoreBoard);
    m_rootScene->addChild(cards);
    m_rootScene->addChild(status);
    m_rootScene->addChild(hud);
    // Draws nothing; its update moves the connection on and tells the layers, whose frame hooks
    // take the news up before the frame is drawn.
    m_rootScene->addChild(m_pump);
    // From here on leaveTable treats the table as standing and will take it down.
    m_cardLayer = cards;
    m_connectionStatusLayer = status;
    m_scoreBoardLayer = scoreBoard;
    m_hudLayer = hud;
    TableWiring::join(*m_gameManager, cards, status, scoreBoard, hud);
    m_friendFlow = FriendTableFlow::create(m_gameManager, [this] { m_navigator.showMainMenu(); });
    // A table can stand without the flow, which is why leaveTable checks this pointer as well.
    if (m_friendFlow != nullptr) {
        m_rootScene->addChild(m_friendFlow);
    }
    // Points wait for the cards they count to turn up. The check holds the card table, so it can
    // always answer.
    scoreBoard->setCardsShownCheck(
        [table = engine::RefPtr<CardLayer>(cards)](const std::vector<int>& ids) { return table->areCardsShown(ids); });
    if (m_records) {
        // The recorder gets a question to ask, not an answer fixed now, so a fallback to the local
        // server later on is still seen. The captured manager outlives the recorder because
        // leaveTable resets the recorder first.
        m_recorder = std::make_unique<GameRecorder>(*m_records, [manager = m_gameManager] {
            const ServerConnection* connection = manager->getConnection();
            return connection != nullptr && !connection->usedLocalFallback();
        });
        m_gameManager->addListener(m_recorder.get());
    }
    // Comes last so that the layers and the recorder are already joined when the connection
    // starts.
    m_gameManager->triggerConnection();
}
