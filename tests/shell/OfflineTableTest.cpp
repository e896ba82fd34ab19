// The offline game as a new player meets it: no port of its own, whatever else runs on the machine.
#include "shell/ShellTestSupport.h"

#include "app/MainMenuLayer.h"
#include "app/SceneManager.h"
#include "engine/ControlButton.h"
#include "display/UserPreferences.h"
#include "engine/UserDefault.h"
#include "screens/HUDLayer.h"
#include "server/GameServer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            const std::string text = target;
            if (text.rfind("socket:[", 0) == 0) {
                inodes.insert(text.substr(8, text.size() - 9));
            }
        }
    }
    closedir(dir);
    return inodes;
}

// The local ports of the TCP sockets in LISTEN state, and of those among them that `inodes` name.
std::set<int> listeningPorts(const std::set<std::string>* inodes = nullptr)
{
    std::set<int> ports;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (state != "0A" || (inodes != nullptr && inodes->count(inode) == 0)) {
                continue;
            }
            ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
        }
    }
    return ports;
}

bool portFree(int port)
{
    return listeningPorts().count(port) == 0;
}

// The stand-alone server program on 127.0.0.1 at fixed ports, logging every connection.
class StandaloneServer {
public:
    ~StandaloneServer() { stop(); }

    bool start(int gamePort, int httpPort)
    {
        char dir[] = "/tmp/crib-standalone-XXXXXX";
        if (mkdtemp(dir) == nullptr) {
            return false;
        }
        m_dir = dir;
        std::ofstream(m_dir + "/serverconfig.conf") << "max_wait_time_for_opponent=0\nserver_log_level=3\ngame_server_port="
                                                    << gamePort << "\nhttp_listen_port=" << httpPort << "\n";
        m_pid = fork();
        if (m_pid == 0) {
            if (chdir(m_dir.c_str()) != 0) {
                _exit(127);
            }
            const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            std::string program = CRIB_SERVER_PROGRAM;
            char* argv[] = {program.data(), nullptr};
            execv(program.c_str(), argv);
            _exit(127);
        }
        // Watched from the system's tables, not by connecting: a probe would be a connection.
        for (int i = 0; i < 2000; ++i) {
            if (!portFree(gamePort) && !portFree(httpPort)) {
                return true;
            }
            usleep(10000);
        }
        return false;
    }

    // Stops it and gives what it wrote.
    std::string stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        std::string out;
        if (!m_dir.empty()) {
            std::ifstream in(m_dir + "/out.txt");
            out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
            m_dir.clear();
        }
        return out;
    }

private:
    pid_t m_pid = -1;
    std::string m_dir;
};

// The app as a new player has it: nothing asks its server for a port.
class OfflineTable : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        engine::UserDefault::getInstance()->setIntegerForKey(AppDelegate::kServerPortKey, -1);
        engine::UserDefault::getInstance()->setIntegerForKey(AppDelegate::kServerHttpPortKey, -1);
        UserPreferences::getInstance()->setUsername("Ann");
    }

    GameManager* manager() const { return SceneManager::getInst()->m_gameManager; }

    // Taps "Play", waits for the computer to sit down, cuts, and waits for the deal.
    void playTheComputer()
    {
        MainMenuLayer* menu = findFirst<MainMenuLayer>();
        ASSERT_NE(menu, nullptr);
        driver->tapNode(menu->m_playButton);
        ASSERT_NE(manager(), nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            const GameView& view = manager()->getView();
            bool computer = false;
            for (const RFBHandClass& hand : view.state.hands) {
                computer = computer || (hand.IsBot() && hand.id != view.myClientId);
            }
            return computer && view.state.getHandByID(view.myClientId) != nullptr &&
                   view.state.getGameStage() == STAGE_CUT;
        }, 3)) << [&] {
            std::string text;
            for (const RFBHandClass& hand : manager()->getView().state.hands) {
                text += std::to_string(hand.id) + (hand.IsBot() ? " bot " : " ") + (hand.isPlayer ? "player, " : ", ");
            }
            return text + " stage " + std::to_string(manager()->getView().state.getGameStage());
        }();
        ASSERT_TRUE(manager()->SendCutAtPlaceToServer(0));
        ASSERT_TRUE(pumpUntil([&] { return SceneManager::getInst()->m_hudLayer->getShownStage() == STAGE_DISCARD; }, 3))
            << "stage " << SceneManager::getInst()->m_hudLayer->getShownStage();
    }
};

TEST_F(OfflineTable, WithAServerOnTheDefaultPortsTheAppPlaysItsOwnComputerAndThatServerSeesNoConnection)
{
    if (!portFree(5002) || !portFree(5003)) {
        GTEST_SKIP() << "ports 5002 and 5003 are taken on this machine";
    }
    StandaloneServer beside;
    ASSERT_TRUE(beside.start(5002, 5003));
    launch();
    EXPECT_EQ(GameServer::inst()->gamePort(), -1) << "the app's server listens on no port";
    ASSERT_NO_FATAL_FAILURE(playTheComputer());
    EXPECT_FALSE(manager()->getConnection()->usedLocalFallback() && !manager()->getConnection()->usedLocalLink());
    EXPECT_TRUE(manager()->getConnection()->usedLocalLink());
    const std::string log = beside.stop();
    EXPECT_NE(log.find("Server Started running"), std::string::npos) << log;
    EXPECT_EQ(log.find("New socket connection"), std::string::npos) << log;
}

TEST_F(OfflineTable, NothingElseOnTheMachineCanReachTheOfflineTable)
{
    launch();
    ASSERT_NO_FATAL_FAILURE(playTheComputer());
    const std::set<std::string> mine = ownSocketInodes();
    EXPECT_TRUE(listeningPorts(&mine).empty()) << "the app listens on no port, so no other process can join";
    EXPECT_EQ(GameServer::inst()->openConnections(), 0u) << "the process-wide server is not even running";
}

TEST_F(OfflineTable, APortSetOnPurposeIsListenedOnAndNeverWrittenBack)
{
    engine::UserDefault::getInstance()->setIntegerForKey(AppDelegate::kServerPortKey, 0);
    launch();
    const int port = GameServer::inst()->gamePort();
    ASSERT_GT(port, 0);
    const std::set<std::string> mine = ownSocketInodes();
    EXPECT_EQ(listeningPorts(&mine).count(port), 1u);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(AppDelegate::kServerPortKey), 0);
    // The table still reaches its server in memory.
    ASSERT_NO_FATAL_FAILURE(playTheComputer());
    EXPECT_TRUE(manager()->getConnection()->usedLocalLink());
}

// The desktop program's options, as a script gives them.
TEST(AppOptions, ABadServerPortIsAUsageErrorThatStoresNothing)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--server-port", "abc"}, {"--server-port", "70000"},
                                               {"--server-port", "-1"}, {"--server-port", "12x"},
                                               {"--server-port", ""}, {"--server-port"}}) {
        SCOPED_TRACE(args.size() > 1 ? "--server-port '" + args[1] + "'" : "--server-port alone");
        char home[] = "/tmp/crib-options-XXXXXX";
        ASSERT_NE(mkdtemp(home), nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            setenv("HOME", home, 1);
            setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
            std::string program = CRIB_APP_PROGRAM;
            std::vector<char*> argv{program.data()};
            std::vector<std::string> copies = args;
            for (std::string& a : copies) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        int files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
            files += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(files, 0) << "nothing was stored";
        std::filesystem::remove_all(home);
    }
}

} // namespace
