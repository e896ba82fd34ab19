#pragma once

#include "app/AppDelegate.h"
#include "app/GameManagerPump.h"
#include "engine/Ref.h"
#include "engine/testing/TestDriver.h"
#include "screens/CardLayer.h"
#include "screens/ConnectionStatusLayer.h"
#include "screens/GameManager.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sys/types.h>
#include <string>
#include <vector>

class CardSprite;

// A second copy of the app at the same table: the table's layers as plain objects and their game
// manager, reading the settings as they are when it is made, run once a frame by the director's
// running scene while it is open. Its own server is the app's, reached in memory.
struct OtherApp {
    CardLayer cards;
    ConnectionStatusLayer status;
    ScoreBoardLayer scoreBoard;
    HUDLayer hud;
    std::unique_ptr<GameManager> manager;
    engine::RefPtr<GameManagerPump> pump;

    ~OtherApp() { close(); }
    // Makes the game manager and starts its connection.
    void open();
    // Leaves the frame loop and lets the game manager go.
    void close();
    bool offline();
};

// The local ports of the TCP sockets in LISTEN state on this machine; with `inodes`, only of those
// sockets (see ownSocketInodes).
std::set<int> listeningPorts(const std::set<std::string>* inodes = nullptr);
// The socket inodes of this process's descriptors.
std::set<std::string> ownSocketInodes();
bool portFree(int port);

// The stand-alone server program as a child process on 127.0.0.1 at the given ports, in a folder
// of its own with its own configuration (no wait for an opponent, the given log level).
class StandaloneServer {
public:
    ~StandaloneServer() { stop(); }
    // Starts it and waits until it listens, watched from the system's tables rather than by
    // connecting, which would be a connection of its own.
    bool start(int gamePort, int httpPort, int logLevel);
    // Stops it and gives what it wrote.
    std::string stop();
    // Whether it still runs: a server that ended (a port it could not have) is noticed here.
    bool running();

private:
    pid_t m_pid = -1;
    std::string m_dir;
};

// A count from the in-process server's status report, such as "Clients connected".
int serverCount(const std::string& name);
// A port on 127.0.0.1 that nothing listens on at the moment.
int freePort();

// A launched app on the offscreen director: settings in memory, the game's own art, the
// in-process server on free ports, the test's clock. Each test starts from a fresh install.
class ShellTest : public testing::Test {
public:
    // "1280x720" for a window of that size, for test and file names.
    static std::string sizeName(const engine::Size& size);

protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the launch hook, as the engine does once the window exists.
    void launch();
    // Before launch: the offscreen view becomes `frame` pixels (the screens keep their design area).
    void useWindow(const engine::Size& frame);

    // Steps frames, giving the network threads a moment between them, until `done` holds or about
    // five seconds have passed. With `clockEvery` > 0 the test clock moves on a second every that
    // many frames, so the server's room checks run.
    bool pumpUntil(const std::function<bool()>& done, int clockEvery = 0);

    // The pulsing cards (those the player may tap), left to right.
    std::vector<CardSprite*> playableCards();
    // What a player taps next at `stage`: the Throw button once the crib's cards are chosen; else
    // a card from the middle of the spread deck at the cut, the leftmost card not yet chosen
    // otherwise; none when nothing waits for a tap.
    engine::Node* nextTap(GameStateStage stage);

    template <typename T>
    T* findFirst()
    {
        auto all = driver->findAll<T>();
        return all.empty() ? nullptr : all.front();
    }

    std::unique_ptr<engine::TestDriver> driver;
    std::unique_ptr<AppDelegate> app;
};
