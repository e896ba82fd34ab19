#pragma once

#include "app/AppNavigator.h"
#include "engine/Ref.h"
#include "net/ServerConnection.h"
#include "screens/TableSeating.h"

#include <functional>
#include <memory>

namespace engine {
class Scene;
}  // namespace engine

class AppRecords;
class CardLayer;
class FriendTableFlow;
class GameRecorder;
class ConnectionStatusLayer;
class GameManager;
class GameManagerPump;
class HUDLayer;
class ScoreBoardLayer;

// The app's screens.
enum SceneEnum {
    SCENE_MAIN_MENU = 0,
    SCENE_GAME_TABLE = 1,
    // The player's records: figures and charts, the games kept, the server's leaderboard.
    SCENE_STATISTICS = 2,
    SCENE_HISTORY = 3,
    SCENE_LEADERBOARD = 4,
};

// Holds the one scene the app runs and switches the screen inside it: the main menu, or the game
// table with its four layers and the game manager that joins them to the server. UI thread only.
class SceneManager {
public:
    // Made on first use; making it creates the root scene and has the director run it.
    static SceneManager* getInst();
    // Leaves any table (closing its connection) and forgets the instance, so the next getInst()
    // starts on the director's current state. For the app's end and for tests.
    static void destroyInst();

    // How each table reaches the app's own server without a port (the in-memory pair), and that
    // server's pass of each frame while it runs on the UI thread; without them the table reaches it
    // over TCP at "serverPort". Set at launch.
    void setLocalServer(ServerConnection::TransportMaker link, std::function<void()> frame)
    {
        m_localServer = std::move(link);
        m_localServerFrame = std::move(frame);
    }

    // The app's own records: every table keeps its games there, and the records' screens read
    // them. Without them nothing is kept. Set at launch.
    void setRecords(std::shared_ptr<AppRecords> records) { m_records = std::move(records); }
    AppRecords* getRecords() const { return m_records.get(); }

    // Leaving the table closes its connection first. Any other value than the two screens only
    // leaves the table.
    void changeScene(SceneEnum scene);
    // Leaves any table for a new one that seats the player as `seating` says.
    void openTable(TableSeating seating);
    // Lays out again what is on screen, the table's layers, the menu and the popups, for the
    // window's new shape (GameConfig already holds it); the game goes on as it was.
    void relayout();

    // The game manager of the table on screen, or none.
    GameManager* m_gameManager = nullptr;
    engine::Scene* m_rootScene = nullptr;
    CardLayer* m_cardLayer = nullptr;
    ConnectionStatusLayer* m_connectionStatusLayer = nullptr;
    ScoreBoardLayer* m_scoreBoardLayer = nullptr;
    HUDLayer* m_hudLayer = nullptr;
    // The table's popups of a friend's table and of another game; on the scene.
    FriendTableFlow* m_friendFlow = nullptr;

    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

private:
    SceneManager();
    ~SceneManager();

    void leaveTable();
    void showMainMenu();
    void showGameTable(TableSeating seating = TableSeating::Join);
    void showRecordsScreen(SceneEnum scene);

    // Handed to every screen made here.
    AppNavigator m_navigator;
    engine::RefPtr<engine::Scene> m_rootSceneRef;
    ServerConnection::TransportMaker m_localServer;
    std::function<void()> m_localServerFrame;
    // Made with each table and destroyed when the table goes, before its layers.
    std::unique_ptr<GameManager> m_ownedGameManager;
    // Runs the game manager once a frame; detached when it goes.
    GameManagerPump* m_pump = nullptr;
    std::shared_ptr<AppRecords> m_records;
    // Keeps the table's games in the records; made and gone with each table.
    std::unique_ptr<GameRecorder> m_recorder;
};
