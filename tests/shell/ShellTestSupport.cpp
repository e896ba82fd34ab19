/*
 * Builds and takes down the world the shell tests run in: settings in memory, a manual clock, an
 * offscreen driver, the app and its in-process server. SetUp() prepares everything but leaves
 * launch() to the test, so preferences, ports and the window can still be changed in between.
 * After launch, pumpUntil() alternates frames with short sleeps for the network threads, while
 * nextTap() and playableCards() pick what a player could touch. OtherApp joins a second game
 * manager to the same server, and StandaloneServer runs the server program as a child process,
 * watched through the system's socket tables.
 */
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
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <thread>

void ShellTest::SetUp()
{
    // The last argument, 0, keeps a value already in the environment, so a run can still choose a
    // real audio driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // Comes before the first write, so that nothing a test stores goes to the settings kept on the
    // machine.
    settings->useMemory();
    // Port 0 asks the system for any free port, so runs side by side do not compete for a fixed
    // one.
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

// Scenes, popups and the server go first, while the app and the driver still exist; the app goes
// before the driver it ran on. The system clock returns last, once nothing that ran on the manual
// one is left.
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
    // A failed assertion returns from launch() alone, not from the test that called it; the test
    // goes on with the failure recorded.
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    // The server's own log stays quiet, whatever the configuration says.
    ServerLog::setLogLevel(0);
}

void ShellTest::useWindow(const engine::Size& frame)
{
    // Dropped first, because a plain assignment would build the new driver while the old one is
    // still alive.
    driver.reset();
    driver = std::make_unique<engine::TestDriver>(frame);
    GameConfig::reload();
}

std::string ShellTest::sizeName(const engine::Size& size)
{
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

// Tests the condition before each frame and once more after the last: 2500 frames with at least 2
// ms of sleep each make about 5 seconds. Counting from 1 keeps the clock still on the first frame;
// with clockEvery at 30 it moves at frames 30, 60 and so on, 83 seconds at most.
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
    // The layers are joined and the pump is in place before triggerConnection(), so whatever the
    // connection brings finds them ready.
    TableWiring::join(*manager, &cards, &status, &scoreBoard, &hud);
    pump = engine::RefPtr<GameManagerPump>(GameManagerPump::create(manager.get()));
    if (engine::Node* scene = engine::Director::getInstance()->getRunningScene()) {
        scene->addChild(pump.get());
    }
    manager->triggerConnection();
}

// The pump holds a plain pointer to the manager, so it is detached before the manager goes, and
// the layers leave while the manager still exists. Both parts check for null, which lets the
// destructor call this again after an explicit close.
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
    // Each update overwrites the flag, so the latest one decides; with no update the answer is
    // false.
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

// The socket inodes of this process's descriptors.
std::set<std::string> ownSocketInodes()
{
    std::set<std::string> inodes;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return inodes;
    }
    while (dirent* entry = readdir(dir)) {
        char target[256];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink() adds no terminator, so one byte is kept back for it. Entries that are not
        // links, such as "." and "..", fail here and are skipped.
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            const std::string text = target;
            if (text.rfind("socket:[", 0) == 0) {
                // Cuts the number out of the link text: "socket:[12345]" has 14 characters, so 14
                // - 9 = 5 are taken from position 8, giving "12345".
                inodes.insert(text.substr(8, text.size() - 9));
            }
        }
    }
    closedir(dir);
    return inodes;
}

// The local ports of the TCP sockets in LISTEN state, and of those among them that `inodes` name.
std::set<int> listeningPorts(const std::set<std::string>* inodes)
{
    std::set<int> ports;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line holds the column headings.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            // State 0A is LISTEN. A null set lets every listener through, while an empty one lets
            // none through.
            if (state != "0A" || (inodes != nullptr && inodes->count(inode) == 0)) {
                continue;
            }
            // The local column is address:port in hexadecimal, so "0100007F:1770" gives 0x1770 =
            // 6000.
            ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
        }
    }
    return ports;
}

bool portFree(int port)
{
    return listeningPorts().count(port) == 0;
}

bool StandaloneServer::start(int gamePort, int httpPort, int logLevel)
{
    // A writable array, because mkdtemp() replaces the X's in place.
    char dir[] = "/tmp/crib-standalone-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        return false;
    }
    m_dir = dir;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the child starts.
    std::ofstream(m_dir + "/serverconfig.conf") << "max_wait_time_for_opponent=0\nserver_log_level=" << logLevel
                                                << "\ngame_server_port=" << gamePort
                                                << "\nhttp_listen_port=" << httpPort << "\n";
    m_pid = fork();
    if (m_pid == 0) {
        // From here on a relative program path would be looked up in the new folder, so
        // CRIB_SERVER_PROGRAM has to be absolute.
        if (chdir(m_dir.c_str()) != 0) {
            _exit(127);
        }
        const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        std::string program = CRIB_SERVER_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        execv(program.c_str(), argv);
        // Reached when execv() fails. _exit() ends the child without running the test process's
        // exit handlers or flushing its copied buffers.
        _exit(127);
    }
    for (int i = 0; i < 2000; ++i) {
        // A server that could not have its ports has ended: no use waiting for it.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        if (!portFree(gamePort) && !portFree(httpPort)) {
            return true;
        }
        usleep(10000);
    }
    // After 2000 waits of 10 ms, about 20 seconds, the child may still be running; m_pid is kept
    // so that stop() can end it.
    return false;
}

bool StandaloneServer::running()
{
    if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        // The child has been collected, so its number may be given to another process; forgetting
        // it keeps stop() from signalling that one.
        m_pid = -1;
    }
    return m_pid > 0;
}

std::string StandaloneServer::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        // Waiting for the end means the output file is final when it is read below.
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    std::string out;
    if (!m_dir.empty()) {
        std::ifstream in(m_dir + "/out.txt");
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::error_code ec;
        // With an error code the removal does not throw, which matters because the destructor
        // calls stop().
        std::filesystem::remove_all(m_dir, ec);
        m_dir.clear();
    }
    return out;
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
        // Chosen cards may still be highlighted; tapping one again would not move the game on, so
        // they are taken out.
        std::erase_if(cards, [&chosen](CardSprite* card) {
            return std::find(chosen.begin(), chosen.end(), card->getCardId()) != chosen.end();
        });
    }
    if (cards.empty()) {
        return nullptr;
    }
    return stage == STAGE_CUT ? cards[cards.size() / 2] : cards.front();
}

// Gives -1 when the report has no such line, which tells a missing entry from a count of 0. A line
// "Clients connected: 2" gives 2, as the conversion stops at the first character that is not a
// digit.
int serverCount(const std::string& name)
{
    const std::string status = GameServer::inst()->getServerStatus();
    const std::string key = name + ": ";
    const std::size_t at = status.find(key);
    return at == std::string::npos ? -1 : std::stoi(status.substr(at + key.size()));
}

int freePort()
{
    SocketClient probe;
    probe.Create();
    // Binding to port 0 has the system choose, and localPort() reads the choice back.
    probe.Bind(0, true);
    return probe.localPort();
}
