/*
 * Runs the server program as a real child process and judges it from outside, through its exit
 * status, its captured output and its ports. The fixture gives each test a temporary directory and
 * two port numbers; a test writes a configuration there, calls launch, and waits with
 * gamePortAnswers before it signals or queries the server. exitStatus then reaps the child and
 * clears pid_, which also tells TearDown that nothing is left to kill. A test that launches more
 * than once must collect each exit status first, because launch overwrites pid_.
 */
#include "ServerFixture.h"

#include "net/SocketClient.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// Binding to port 0 makes the system choose an unused port, which is then read back from the
// socket.
int freePort()
{
    SocketClient probe;
    probe.Create();
    probe.Bind(0, true);
    return probe.localPort();
}

// The cribbage-server program run as a child in a temporary working directory of its own.
class StandaloneServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char dir[] = "/tmp/crib-server-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        gamePort_ = freePort();
        httpPort_ = freePort();
    }
    void TearDown() override
    {
        // Only a child that exitStatus has not reaped is killed here. The check matters because
        // kill with -1 would signal every process this user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // With an error_code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void writeConfig(const std::string& text, const std::string& name = "serverconfig.conf")
    {
        // The temporary stream is flushed and closed at the end of this statement, so a child
        // launched afterwards reads the complete file.
        std::ofstream(dir_ + "/" + name) << text;
    }
    std::string goodConfig() const
    {
        return "max_wait_time_for_opponent=0\nserver_log_level=2\ngame_server_port=" + std::to_string(gamePort_) +
               "\nhttp_listen_port=" + std::to_string(httpPort_) + "\n";
    }
    // Starts the program; `openFileLimit` lowers its soft limit first when above 0.
    void launch(std::vector<std::string> args, long openFileLimit = 0)
    {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        // The child must leave through execv or _exit. Returning from here would run the rest of
        // the test a second time in the forked copy.
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0) {
                _exit(127);
            }
            // Opened after chdir, so the relative names land in dir_. O_TRUNC empties them, so
            // file() shows only the output of the latest launch.
            int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            if (openFileLimit > 0) {
                rlimit limit{};
                getrlimit(RLIMIT_NOFILE, &limit);
                // Only the soft limit changes; the hard limit stays as inherited, which leaves the
                // program room to raise its own again.
                limit.rlim_cur = static_cast<rlim_t>(openFileLimit);
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            // The pointers refer to the strings in program_ and args, which outlive the execv
            // call. execv needs the closing null pointer.
            std::vector<char*> argv;
            argv.push_back(program_.data());
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(program_.c_str(), argv.data());
            _exit(127);
        }
    }
    // The exit status, or -1 when it has not ended within `timeoutMs`.
    int exitStatus(int timeoutMs = 5000)
    {
        // Polls without blocking, so a hung child costs a test timeout and not a stuck run. On
        // timeout pid_ is kept and TearDown kills the child. Death by a signal gives 128 plus its
        // number, for example 137 for SIGKILL (9), so it cannot pass for a clean 0.
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    // Generous: a program started under a sanitizer on a busy machine can take seconds to listen,
    // and an answer ends the wait at once.
    bool gamePortAnswers(int timeoutMs = 20000)
    {
        // Each attempt opens a new connection, since one refused before the server listens is of
        // no further use. An accepted connection is not enough: handshake must also receive the
        // expected version text.
        return eventually(
            [&] {
                TestClient probe(gamePort_);
                return probe.connected() && probe.handshake();
            },
            timeoutMs);
    }
    std::string file(const std::string& name) const
    {
        // A file that does not exist gives an empty string, so a search in it finds nothing.
        std::ifstream in(dir_ + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir_;
    std::string program_ = CRIB_SERVER_PROGRAM;
    int gamePort_ = -1;
    int httpPort_ = -1;
    pid_t pid_ = -1;
};

TEST_F(StandaloneServer, ReadsServerconfigConfFromTheWorkingDirectoryAndEndsCleanlyOnSigterm)
{
    writeConfig(goodConfig());
    launch({});
    ASSERT_TRUE(gamePortAnswers());
    kill(pid_, SIGTERM);
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_NE(file("out.txt").find("Server Started running on 5001\n"), std::string::npos);
}

// Installed as a package installs it, inside the test's folder: PREFIX/usr/bin and PREFIX/etc/cribbage.
TEST_F(StandaloneServer, WithoutAConfigurationInItsWorkingDirectoryReadsTheInstalledOne)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir_ + "/usr/bin");
    fs::create_directories(dir_ + "/etc/cribbage");
    // Later launches run this copy, so the configuration expected below is the one beside the
    // copy's own location under dir_.
    program_ = dir_ + "/usr/bin/cribbage-server";
    fs::copy_file(CRIB_SERVER_PROGRAM, program_);
    writeConfig(goodConfig(), "etc/cribbage/serverconfig.conf");

    launch({"--help"});
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_NE(file("out.txt").find(dir_ + "/etc/cribbage/serverconfig.conf"), std::string::npos) << file("out.txt");

    launch({});
    ASSERT_TRUE(gamePortAnswers()) << file("err.txt");
    kill(pid_, SIGTERM);
    EXPECT_EQ(exitStatus(), 0);

    // One in the working directory still comes first.
    writeConfig("server_log_level=2\n");
    // The local file lacks required keys while the installed one is complete. Status 2 therefore
    // shows that the local file was used, with no fallback to the other.
    launch({});
    EXPECT_EQ(exitStatus(), 2);
    EXPECT_NE(file("err.txt").find("serverconfig.conf: missing key"), std::string::npos) << file("err.txt");
}

TEST_F(StandaloneServer, EndsCleanlyOnSigint)
{
    writeConfig(goodConfig(), "custom.conf");
    launch({"--config", dir_ + "/custom.conf"});
    ASSERT_TRUE(gamePortAnswers());
    kill(pid_, SIGINT);
    EXPECT_EQ(exitStatus(), 0);
}

TEST_F(StandaloneServer, BadConfigurationStopsItWithStatusTwoBeforeAnyPortOpens)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const std::string ports = "game_server_port=" + std::to_string(gamePort_) + "\nhttp_listen_port=" +
                              std::to_string(httpPort_) + "\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "cannot open or read"},
        {"server_log_level=2\n" + ports, "missing key \"max_wait_time_for_opponent\""},
        {"max_wait_time_for_opponent=abc\nserver_log_level=2\n" + ports, "\"max_wait_time_for_opponent\" is not a number"},
        {"max_wait_time_for_opponent=0\nserver_log_level=2\ngame_server_port=" + std::to_string(gamePort_) + "\n",
         "missing key \"http_listen_port\""},
    };
    for (const auto& [text, error] : cases) {
        // Removes the previous case's file, since the empty text stands for a file that does not
        // exist.
        std::remove((dir_ + "/custom.conf").c_str());
        if (!text.empty()) {
            writeConfig(text, "custom.conf");
        }
        // The relative path resolves inside dir_, because launch changes directory before execv.
        launch({"--config", "custom.conf"});
        EXPECT_EQ(exitStatus(), 2) << text;
        const std::string err = file("err.txt");
        EXPECT_NE(err.find("custom.conf"), std::string::npos) << err;
        EXPECT_NE(err.find(error), std::string::npos) << err;
        TestClient probe(gamePort_);
        EXPECT_FALSE(probe.connected());
    }
}

TEST_F(StandaloneServer, PortThatCannotBeBoundGivesStatusOne)
{
    // Keeps the game port occupied from the test process until the test ends, so the child's own
    // bind fails.
    SocketClient blocker;
    blocker.Create();
    ASSERT_TRUE(blocker.Bind(gamePort_, false));
    ASSERT_TRUE(blocker.Listen());
    writeConfig(goodConfig());
    launch({});
    EXPECT_EQ(exitStatus(), 1);
    EXPECT_NE(file("out.txt").find("error while Bind()\n"), std::string::npos);
}

TEST_F(StandaloneServer, HelpAndUnknownArguments)
{
    launch({"--help"});
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_NE(file("out.txt").find("--config PATH"), std::string::npos);
    launch({"--bogus"});
    EXPECT_EQ(exitStatus(), 2);
}

TEST_F(StandaloneServer, RaisesItsOpenFileLimitToTheHardLimit)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // The child starts with a soft limit of 64, so a hard limit no higher than that leaves nothing
    // to raise.
    if (limit.rlim_max <= 64) {
        GTEST_SKIP() << "hard limit too low to tell";
    }
    writeConfig(goodConfig());
    launch({}, 64);
    ASSERT_TRUE(gamePortAnswers());
    // Read only after the port has answered, when start-up is over. The proc entry shows the
    // limits of the running child, not those of the test.
    std::ifstream limits("/proc/" + std::to_string(pid_) + "/limits");
    std::string line;
    std::string soft;
    while (std::getline(limits, line)) {
        if (line.rfind("Max open files", 0) == 0) {
            // The label "Max open files" is 14 characters long, so the first field after it is the
            // soft limit; the hard limit follows it.
            std::istringstream fields(line.substr(14));
            fields >> soft;
        }
    }
    EXPECT_EQ(soft, std::to_string(limit.rlim_max));
}

TEST_F(StandaloneServer, DieRequestEndsItWithStatusOne)
{
    writeConfig(goodConfig());
    launch({});
    ASSERT_TRUE(gamePortAnswers());
    // TestClient serves as a plain TCP connection here: no handshake is made, and send passes the
    // request text on unchanged.
    TestClient http(httpPort_);
    ASSERT_TRUE(http.connected());
    http.send("GET /die HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_TRUE(http.closedByServer());
    // Unlike SIGTERM and SIGINT, which end in status 0, this way of stopping must report 1.
    EXPECT_EQ(exitStatus(), 1);
}

} // namespace
