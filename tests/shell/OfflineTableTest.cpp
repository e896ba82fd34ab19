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

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The app as a new player has it: nothing asks its server for a port.
class OfflineTable : public ShellTest {
protected:
    // The port keys are stored before the app starts, since each test calls launch() itself; a
    // test can therefore still change a key in between, as the one that sets port 0 does.
    void SetUp() override
    {
        ShellTest::SetUp();
        engine::UserDefault::getInstance()->setIntegerForKey(AppDelegate::kServerPortKey, -1);
        engine::UserDefault::getInstance()->setIntegerForKey(AppDelegate::kServerHttpPortKey, -1);
        UserPreferences::getInstance()->setUsername("Ann");
    }

    // Fetched anew on each call, as the manager appears only with the table; playTheComputer()
    // checks it for null right after the tap, before anything uses it.
    GameManager* manager() const { return SceneManager::getInst()->m_gameManager; }

    // Taps "Play", waits for the computer to sit down, cuts, and waits for the deal.
    void playTheComputer()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        MainMenuLayer* menu = findFirst<MainMenuLayer>();
        ASSERT_NE(menu, nullptr);
        driver->tapNode(menu->entryButton("Play online"));
        ASSERT_NE(manager(), nullptr);
        // Three things must hold at once: a bot hand under an id other than the player's, the
        // player's own hand, and the cut stage. Cutting sooner could reach a table that is still
        // filling up.
        ASSERT_TRUE(pumpUntil([&] {
            const GameView& view = manager()->getView();
            bool computer = false;
            for (const RFBHandClass& hand : view.state.hands) {
                computer = computer || (hand.IsBot() && hand.id != view.myClientId);
            }
            return computer && view.state.getHandByID(view.myClientId) != nullptr &&
                   view.state.getGameStage() == STAGE_CUT;
        }, 3)) << [&] {
            // Runs only when the wait failed, so it lists the hands and stage as they stood at
            // that moment.
            std::string text;
            for (const RFBHandClass& hand : manager()->getView().state.hands) {
                text += std::to_string(hand.id) + (hand.IsBot() ? " bot " : " ") + (hand.isPlayer ? "player, " : ", ");
            }
            return text + " stage " + std::to_string(manager()->getView().state.getGameStage());
        }();
        ASSERT_TRUE(manager()->SendCutAtPlaceToServer(0));
        // Waits on the stage the HUD shows rather than the one in the game view, so the deal has
        // reached the screen when this returns.
        ASSERT_TRUE(pumpUntil([&] { return SceneManager::getInst()->m_hudLayer->getShownStage() == STAGE_DISCARD; }, 3))
            << "stage " << SceneManager::getInst()->m_hudLayer->getShownStage();
    }
};

TEST_F(OfflineTable, WithAServerOnTheDefaultPortsTheAppPlaysItsOwnComputerAndThatServerSeesNoConnection)
{
    if (!portFree(5002) || !portFree(5003)) {
        GTEST_SKIP() << "ports 5002 and 5003 are taken on this machine";
    }
    // The app's tests that listen on purpose hold 5003 for a moment while they run beside this
    // one, so the server beside the app is tried again until it has both ports and keeps them.
    StandaloneServer beside;
    bool started = false;
    // Each failed attempt sleeps 1 s, plus 0.3 s if the server had started, so 30 attempts spend
    // at most about 39 s sleeping.
    for (int attempt = 0; attempt < 30 && !started; ++attempt) {
        started = portFree(5002) && portFree(5003) && beside.start(5002, 5003, 3);
        if (started) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // A start that reported success is checked again after the pause: the process must
            // still run and both ports be held. Taken ports alone could belong to another program.
            started = beside.running() && !portFree(5002) && !portFree(5003);
        }
        if (!started) {
            beside.stop();
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    ASSERT_TRUE(started) << "the server beside the app never had ports 5002 and 5003";
    launch();
    EXPECT_EQ(GameServer::inst()->gamePort(), -1) << "the app's server listens on no port";
    ASSERT_NO_FATAL_FAILURE(playTheComputer());
    EXPECT_FALSE(manager()->getConnection()->usedLocalFallback() && !manager()->getConnection()->usedLocalLink());
    EXPECT_TRUE(manager()->getConnection()->usedLocalLink());
    const std::string log = beside.stop();
    // The start line proves that the log was really captured; without it, finding no connection
    // line below would prove nothing.
    EXPECT_NE(log.find("Server Started running"), std::string::npos) << log;
    EXPECT_EQ(log.find("New socket connection"), std::string::npos) << log;
}

TEST_F(OfflineTable, NothingElseOnTheMachineCanReachTheOfflineTable)
{
    launch();
    ASSERT_NO_FATAL_FAILURE(playTheComputer());
    // Taken once the table is open, so its sockets are included; limiting the list to this process
    // keeps other programs' ports out of the result.
    const std::set<std::string> mine = ownSocketInodes();
    EXPECT_TRUE(listeningPorts(&mine).empty()) << "the app listens on no port, so no other process can join";
    EXPECT_EQ(GameServer::inst()->openConnections(), 0u) << "the process-wide server is not even running";
}

TEST_F(OfflineTable, APortSetOnPurposeIsListenedOnAndNeverWrittenBack)
{
    // Replaces the -1 from SetUp. Port 0 lets the system choose a free port, so the test expects
    // some positive number, while the stored key must still read 0.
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
    // 70000 lies above the highest port, 65535, and -1 is refused here although the stored setting
    // accepts it. The last case gives the option no value at all.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--server-port", "abc"}, {"--server-port", "70000"},
                                               {"--server-port", "-1"}, {"--server-port", "12x"},
                                               {"--server-port", ""}, {"--server-port"}}) {
        SCOPED_TRACE(args.size() > 1 ? "--server-port '" + args[1] + "'" : "--server-port alone");
        // mkdtemp fills in the X's in place, so this must be a writable array. Each case gets a
        // fresh directory, so the files counted below are its own.
        char home[] = "/tmp/crib-options-XXXXXX";
        ASSERT_NE(mkdtemp(home), nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // Both variables point into the temporary directory, so settings the program saves
            // there are counted and the user's own stay untouched.
            setenv("HOME", home, 1);
            setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
            std::string program = CRIB_APP_PROGRAM;
            std::vector<char*> argv{program.data()};
            // execv takes non-const pointers, so argv points into these copies and into program,
            // which must stay alive and unchanged until the call.
            std::vector<std::string> copies = args;
            for (std::string& a : copies) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only if execv fails. _exit keeps the child from running the test program's
            // exit handlers, and 127 cannot pass for the expected 2.
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A program killed by a signal has no exit status to read, so that is ruled out first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        int files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
            // Only regular files count; an empty directory left behind is accepted.
            files += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(files, 0) << "nothing was stored";
        std::filesystem::remove_all(home);
    }
}

} // namespace
