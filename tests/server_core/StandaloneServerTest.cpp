/*
 * Runs the real cribbage-server executable as a child process and judges it from outside, by its
 * exit status, captured output, sockets, signals and admin HTTP answers. The fixture gives each
 * test a fresh folder and two ports; a test usually writes a configuration, launches, waits until
 * the game port answers, acts on the server, then collects its end with exitStatus(). The tie
 * between these steps is pid_: launch() sets it, exitStatus() clears it once the child is reaped,
 * and TearDown() kills whatever is left. A test may therefore launch again only after exitStatus()
 * has returned a real status, or the earlier child is lost.
 */
#include "ServerFixture.h"

#include "net/SocketClient.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace {

// Binding to port 0 lets the system pick a port that is free at that moment, and localPort() reads
// back which one it was, so it has to come after Bind().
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
        // mkdtemp() replaces the X's in place, so this must be a writable array and not a pointer
        // to a literal. The finished name is copied into dir_ only after the call has succeeded.
        char dir[] = "/tmp/crib-server-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        gamePort_ = freePort();
        httpPort_ = freePort();
    }
    void TearDown() override
    {
        // The guard matters: kill() with -1 would signal every process this user may signal.
        // Waiting after the kill reaps the child, so it neither lingers as a zombie nor writes
        // into the folder while it is being removed.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // With an error_code the removal reports trouble instead of throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void writeConfig(const std::string& text, const std::string& name = "serverconfig.conf")
    {
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before a later launch() or SIGHUP makes the server read it. A second call replaces
        // the earlier text. The folder must exist already, as a failed open goes unnoticed here.
        std::ofstream(dir_ + "/" + name) << text;
    }
    std::string goodConfig() const
    {
        // The closing newline is needed because tests append further "key=value" lines to this
        // text.
        return "max_wait_time_for_opponent=0\nserver_log_level=2\ngame_server_port=" + std::to_string(gamePort_) +
               "\nhttp_listen_port=" + std::to_string(httpPort_) + "\n";
    }
    // Starts the program; `openFileLimit` lowers its soft limit first when above 0.
    void launch(std::vector<std::string> args, long openFileLimit = 0)
    {
        // The parent returns at once with the child's id and does not wait for the server to
        // listen; that is what gamePortAnswers() is for. Everything in the branch below runs in
        // the child, on its own copy of the fixture.
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0) {
                // _exit() ends the child without running the test program's exit handlers or
                // flushing its copied output buffers. 127 is the shell's status for a command that
                // could not be run, and differs from the 0, 1 and 2 that the tests expect of the
                // server.
                _exit(127);
            }
            // These relative names land in the test's folder because chdir() came first. O_TRUNC
            // empties them at each launch, so file() shows the latest run only.
            int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            // This has to follow dup2(), since it describes the file now behind descriptor 2 as
            // device:inode; device 2049 and inode 77 give "2049:77". The entry is added to the
            // child's copy of env_, so the test's own list does not grow from launch to launch.
            if (journalStream_) {
                struct stat info {};
                fstat(2, &info);
                env_.push_back({"JOURNAL_STREAM", std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)});
            }
            // Where the token goes is the test's to say, not the environment it runs in.
            unsetenv("RUNTIME_DIRECTORY");
            // Applied after the unsetenv() above, so a test can still supply a RUNTIME_DIRECTORY
            // of its own. The final 1 replaces a value inherited from the environment.
            for (const auto& [name, value] : env_) {
                setenv(name.c_str(), value.c_str(), 1);
            }
            // Only the soft limit changes; the hard one is written back as it was read, because an
            // unprivileged process could not raise it again. The limits stay in force across
            // execv().
            if (openFileLimit > 0) {
                rlimit limit{};
                getrlimit(RLIMIT_NOFILE, &limit);
                limit.rlim_cur = static_cast<rlim_t>(openFileLimit);
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            // The pointers refer to the strings in program_ and args, which must stay unchanged
            // until execv(). The list has to end with a null pointer.
            std::vector<char*> argv;
            argv.push_back(program_.data());
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            // execv() returns only when it fails, so reaching the next line means the program
            // could not be started.
            execv(program_.c_str(), argv.data());
            _exit(127);
        }
    }
    // The exit status, or -1 when it has not ended within `timeoutMs`.
    int exitStatus(int timeoutMs = 5000)
    {
        // WNOHANG makes waitpid() return 0 while the child still runs, so 5000 ms means up to 500
        // tries, 10 ms apart. After a timeout pid_ is left alone: the call can be repeated, and
        // TearDown() still finds the child.
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, the number may be given to another process, so it must not be
                // signalled again.
                pid_ = -1;
                // A child ended by a signal gives 128 plus its number, for example 137 for SIGKILL
                // (9), so a crash is not mistaken for a clean 0.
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
        // Each try opens a new connection, and a completed handshake is required because the
        // system can accept a connection before the program itself responds.
        return eventually(
            [&] {
                TestClient probe(gamePort_);
                return probe.connected() && probe.handshake();
            },
            timeoutMs);
    }
    // The file is opened anew at each call, so a polling test sees what the server has added
    // since. A file that does not exist reads as an empty string.
    std::string file(const std::string& name) const
    {
        std::ifstream in(dir_ + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir_;
    std::string program_ = CRIB_SERVER_PROGRAM;
    int gamePort_ = -1;
    int httpPort_ = -1;
    // -1 stands for no child to signal or reap.
    pid_t pid_ = -1;
    // Set in the program's environment.
    std::vector<std::pair<std::string, std::string>> env_;
    // JOURNAL_STREAM names the program's standard error, as systemd sets it for the journal's stream.
    bool journalStream_ = false;
};

TEST_F(StandaloneServer, ReadsServerconfigConfFromTheWorkingDirectoryAndEndsCleanlyOnSigterm)
{
    writeConfig(goodConfig());
    launch({});
    ASSERT_TRUE(gamePortAnswers());
    kill(pid_, SIGTERM);
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_NE(file("err.txt").find("Server Started running on 5001\n"), std::string::npos);
}

// Installed as a package installs it, inside the test's folder: PREFIX/usr/bin and PREFIX/etc/cribbage.
TEST_F(StandaloneServer, WithoutAConfigurationInItsWorkingDirectoryReadsTheInstalledOne)
{
    namespace fs = std::filesystem;
    // The test's folder plays the part of PREFIX. It is also the working directory and holds no
    // serverconfig.conf at its top level, so the copied program has to turn to the one under
    // etc/cribbage.
    fs::create_directories(dir_ + "/usr/bin");
    fs::create_directories(dir_ + "/etc/cribbage");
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
    // The complete installed file is still in place, so a missing key can only come from the short
    // file in the working directory.
    launch({});
    EXPECT_EQ(exitStatus(), 2);
    EXPECT_NE(file("err.txt").find("serverconfig.conf: missing key"), std::string::npos) << file("err.txt");
}

TEST_F(StandaloneServer, EndsCleanlyOnSigint)
{
    // No serverconfig.conf exists in this test, so a server that answers has read the file named
    // by --config.
    writeConfig(goodConfig(), "custom.conf");
    launch({"--config", dir_ + "/custom.conf"});
    ASSERT_TRUE(gamePortAnswers());
    kill(pid_, SIGINT);
    EXPECT_EQ(exitStatus(), 0);
}

TEST_F(StandaloneServer, BadConfigurationStopsItWithStatusTwoNamingFileLineAndKeyBeforeAnyPortOpens)
{
    const std::string ports = "game_server_port=" + std::to_string(gamePort_) + "\nhttp_listen_port=" +
                              std::to_string(httpPort_) + "\n";
    const std::string good = "max_wait_time_for_opponent=0\nserver_log_level=2\n" + ports;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "custom.conf: cannot open or read"},
        {"server_log_level=2\n" + ports, "custom.conf: missing key \"max_wait_time_for_opponent\""},
        {"max_wait_time_for_opponent=abc\nserver_log_level=2\n" + ports,
         "custom.conf:1: key \"max_wait_time_for_opponent\" is not a whole number"},
        {"max_wait_time_for_opponent=0\nserver_log_level=2\ngame_server_port=" + std::to_string(gamePort_) + "\n",
         "custom.conf: missing key \"http_listen_port\""},
        {"# ports\nmax_wait_time_for_opponent=0\nserver_log_level=2\ngame_server_port=70000\nhttp_listen_port=1\n",
         "custom.conf:4: key \"game_server_port\" is not a whole number from 0 to 65535: \"70000\""},
        {good + "max_connections=10abc\n", "custom.conf:5: key \"max_connections\""},
        {good + "max_conections=10\n", "custom.conf:5: unknown key \"max_conections\""},
    };
    for (const auto& [text, error] : cases) {
        // Removed first because an empty text writes nothing, and a file from an earlier case
        // would otherwise be read in its place.
        std::remove((dir_ + "/custom.conf").c_str());
        if (!text.empty()) {
            writeConfig(text, "custom.conf");
        }
        launch({"--config", "custom.conf"});
        // Waiting for the end first means that the error output is complete when it is read, and
        // that the next round may launch again.
        EXPECT_EQ(exitStatus(), 2) << text;
        const std::string err = file("err.txt");
        EXPECT_NE(err.find("cribbage-server: " + error), std::string::npos) << err;
        TestClient probe(gamePort_);
        EXPECT_FALSE(probe.connected());
    }
}

// Spaces, comments and a token ending in '=' (base64) are read as meant: the token then opens the
// admin interface.
TEST_F(StandaloneServer, ReadsSpacedCommentedSettingsAndATokenWithEqualsSigns)
{
    // The text mixes indentation, spaces around '=', a tab before a value, a blank line and a line
    // ending in a space and "\r".
    writeConfig("# a server for the test\n  max_wait_time_for_opponent = 0\nserver_log_level = 2\n"
                "game_server_port = " + std::to_string(gamePort_) + " \r\nhttp_listen_port =\t" +
                std::to_string(httpPort_) + "\n\n   # the secret\nadmin_token = Zm9vYmFy==\n");
    launch({});
    ASSERT_TRUE(gamePortAnswers()) << file("err.txt");
    // The second header lacks the two final '=' and must be refused, which shows that they were
    // kept as part of the token and not dropped as separators.
    for (const auto& [header, status] : {std::pair{"X-Admin-Token: Zm9vYmFy==\r\n", " 200 "},
                                         std::pair{"X-Admin-Token: Zm9vYmFy\r\n", " 403 "}}) {
        TestClient http(httpPort_);
        ASSERT_TRUE(http.connected());
        http.send(std::string("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n") + header + "Connection: close\r\n\r\n");
        std::string answer;
        char buffer[512];
        pollfd p{http.fd(), POLLIN, 0};
        // The answer may arrive in pieces, so reading goes on until the status line is complete.
        // It stops early when nothing comes for five seconds, the peer closes or the read fails.
        while (answer.find("\r\n") == std::string::npos && poll(&p, 1, 5000) == 1) {
            const ssize_t n = recv(http.fd(), buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            answer.append(buffer, static_cast<size_t>(n));
        }
        EXPECT_NE(answer.substr(0, answer.find("\r\n")).find(status), std::string::npos) << header << answer;
    }
    kill(pid_, SIGTERM);
    EXPECT_EQ(exitStatus(), 0);
}

// SIGHUP reads the file again: a good one sets the log level at once and names what waits for a
// restart; a faulty one changes nothing; the server goes on either way.
TEST_F(StandaloneServer, SighupReadsTheFileAgainWithoutStopping)
{
    const std::string ports = "game_server_port=" + std::to_string(gamePort_) + "\nhttp_listen_port=" +
                              std::to_string(httpPort_) + "\n";
    writeConfig("max_wait_time_for_opponent=0\nserver_log_level=1\n" + ports);
    launch({});
    ASSERT_TRUE(gamePortAnswers());
    // Four settings differ from the first file: the log level goes from 1 to 2, and three keys are
    // new. The wait time and the ports are the same, so the summary must say 4.
    writeConfig("max_wait_time_for_opponent=0\nserver_log_level=2\nturn_time_limit=40\nbot_level=normal\n"
                "send_all_cards=1\n" + ports);
    kill(pid_, SIGHUP);
    // The log is read once after this wait, so the line for each setting has to be written before
    // the summary.
    EXPECT_TRUE(eventually([&] { return file("err.txt").find("settings changed: ") != std::string::npos; }));
    const std::string out = file("err.txt");
    EXPECT_NE(out.find("reload: server_log_level is now 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("reload: turn_time_limit is now 40\n"), std::string::npos) << out;
    EXPECT_NE(out.find("reload: bot_level is now normal\n"), std::string::npos) << out;
    EXPECT_NE(out.find("reload: send_all_cards changed; it takes effect at the next start\n"), std::string::npos) << out;
    EXPECT_NE(out.find("serverconfig.conf read; settings changed: 4\n"), std::string::npos) << out;

    writeConfig("max_wait_time_for_opponent=0\nserver_log_level=5\n" + ports);
    kill(pid_, SIGHUP);
    EXPECT_TRUE(eventually([&] { return file("err.txt").find("settings stay as they were") != std::string::npos; }));
    EXPECT_NE(file("err.txt").find("reload: serverconfig.conf:2: key \"server_log_level\" is not a whole number"),
              std::string::npos)
        << file("err.txt");
    // A short wait is enough, as the server has been listening all along and only has to show that
    // it goes on.
    EXPECT_TRUE(gamePortAnswers(2000));
    kill(pid_, SIGTERM);
    EXPECT_EQ(exitStatus(), 0);
}

// Under a Type=notify unit the service manager learns that the server is ready once both ports
// listen, and when it reloads and stops.
TEST_F(StandaloneServer, TellsTheServiceManagerWhenReadyReloadingAndStopping)
{
    const std::string path = dir_ + "/notify";
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most one byte less than the array is copied into a zeroed structure, so the path stays
    // null-terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The socket must be bound before the launch, or the server's first message would have nowhere
    // to go.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A datagram is received whole, so each call gives exactly one message. On a timeout it
    // returns a readable text, which makes the comparison fail instead of leaving the test
    // hanging.
    auto next = [&](int timeoutMs = 20000) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) {
            return std::string("(nothing)");
        }
        char buffer[256];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    };
    writeConfig(goodConfig());
    env_ = {{"NOTIFY_SOCKET", path}};
    launch({});
    EXPECT_EQ(next(), "READY=1");
    // One attempt without retries: a port that opened only after READY=1 could fail here.
    TestClient game(gamePort_);
    EXPECT_TRUE(game.connected()) << "ready means listening";
    TestClient admin(httpPort_);
    EXPECT_TRUE(admin.connected());
    kill(pid_, SIGHUP);
    // rfind() from position 0 tests for a prefix, because the time that follows differs from run
    // to run.
    EXPECT_EQ(next().rfind("RELOADING=1\nMONOTONIC_USEC=", 0), 0u);
    // This second READY=1 marks the end of the reload. It has to be taken off the socket before
    // SIGTERM is sent, so that the next message is the one about stopping.
    EXPECT_EQ(next(), "READY=1");
    kill(pid_, SIGTERM);
    EXPECT_EQ(next(), "STOPPING=1");
    EXPECT_EQ(exitStatus(), 0);
    close(fd);
}

// The log names the address, the port and the system's reason, for the game port and the admin one.
TEST_F(StandaloneServer, PortThatCannotBeBoundGivesStatusOne)
{
    // A listening socket of the test's own occupies the port, so the server's attempt to bind it
    // must fail.
    SocketClient blocker;
    blocker.Create();
    ASSERT_TRUE(blocker.Bind(gamePort_, true));
    ASSERT_TRUE(blocker.Listen());
    writeConfig(goodConfig() + "game_listen_address=127.0.0.1\n");
    launch({});
    EXPECT_EQ(exitStatus(15000), 1);
    EXPECT_NE(file("err.txt").find("error while Bind()\n"), std::string::npos) << file("err.txt");
    // 3 is the syslog priority for errors.
    EXPECT_NE(file("err.txt").find("<3>"), std::string::npos) << file("err.txt");
    EXPECT_NE(file("err.txt").find("Game port cannot listen on 127.0.0.1 port " + std::to_string(gamePort_) +
                                   ": Address already in use\n"),
              std::string::npos)
        << file("err.txt");

    // The first blocker still holds the game port, so the admin interface's failure has to be
    // logged even though both ports are taken.
    SocketClient adminBlocker;
    adminBlocker.Create();
    ASSERT_TRUE(adminBlocker.Bind(httpPort_, true));
    ASSERT_TRUE(adminBlocker.Listen());
    writeConfig(goodConfig());
    launch({});
    EXPECT_EQ(exitStatus(15000), 1);
    const std::string err = file("err.txt");
    EXPECT_NE(err.find("Admin interface cannot listen on 127.0.0.1 port " + std::to_string(httpPort_) + ": "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("in use"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/mongooselogs.log")) << "the library keeps no log of its own";
}

// Every line starts with its syslog priority; a timestamp follows it unless standard error is the
// journal's stream, which records the time itself.
TEST_F(StandaloneServer, LogsToStandardErrorWithPrioritiesAndATimestampOffTheJournal)
{
    writeConfig(goodConfig());
    launch({});
    ASSERT_TRUE(gamePortAnswers());
    kill(pid_, SIGTERM);
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(file("out.txt"), "");
    // 6 is the syslog priority for information. The time has milliseconds and ends in Z, for UTC.
    const std::regex stamped(R"(<6>\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z Server Started running on 5001\n)");
    std::smatch m;
    const std::string err = file("err.txt");
    EXPECT_TRUE(std::regex_search(err, m, stamped)) << err;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        // regex_match() has to cover the whole line, so a line without a priority fails. The
        // priorities accepted are 3, 6 and 7: error, information and debug.
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(<[367]>\d{4}-.*)"))) << line;
    }

    journalStream_ = true;
    launch({});
    ASSERT_TRUE(gamePortAnswers());
    kill(pid_, SIGTERM);
    ASSERT_EQ(exitStatus(), 0);
    // The text must follow the priority directly, with no timestamp in between.
    EXPECT_NE(file("err.txt").find("<6>Server Started running on 5001\n"), std::string::npos) << file("err.txt");
}

// SIGTERM and "/die" stop the server the same way while two people play: both are told, in the
// one text of the server's, and it ends with 0; "/die" is answered first.
TEST_F(StandaloneServer, SigtermAndDieEndItWithZeroAndTellBothPlayers)
{
    for (const bool byDie : {false, true}) {
        SCOPED_TRACE(byDie ? "/die" : "SIGTERM");
        writeConfig(goodConfig() + "admin_token=s3cret\n");
        launch({});
        ASSERT_TRUE(gamePortAnswers());
        TestClient ann(gamePort_);
        TestClient bob(gamePort_);
        ann.joinAs("Ann", rfbJoinModeOpponent);
        bob.joinAs("Bob", rfbJoinModeOpponent);
        // Both players must have a game state before the stop; only then is there a game under
        // way, in the one room that the log line below counts.
        ASSERT_TRUE(ann.expect(rfbGameState));
        ASSERT_TRUE(bob.expect(rfbGameState));
        if (byDie) {
            // The length of 9 is the eight letters of "Stopping" and the newline.
            EXPECT_EQ(httpAnswer(httpPort_, "GET /die HTTP/1.1\r\nHost: localhost\r\nX-Admin-Token: s3cret\r\n\r\n"),
                      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\nStopping\n");
        } else {
            kill(pid_, SIGTERM);
        }
        for (TestClient* player : {&ann, &bob}) {
            // The message has to reach each player before the connection is closed, so it is read
            // first and the close is checked after it.
            std::optional<WireMessage> told = player->expect(rfbChat, 5000);
            ASSERT_TRUE(told);
            EXPECT_EQ(told->chat().text, "The server is restarting: your game goes on in a moment");
            EXPECT_TRUE(player->closedByServer(5000));
        }
        EXPECT_EQ(exitStatus(), 0) << file("err.txt");
        EXPECT_NE(file("err.txt").find(byDie ? "Stopping (asked by /die): 1 room told\n" : "Stopping: 1 room told\n"),
                  std::string::npos)
            << file("err.txt");
    }
}

TEST_F(StandaloneServer, HelpAndUnknownArguments)
{
    launch({"--help"});
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_NE(file("out.txt").find("--config PATH"), std::string::npos);
    // Wrong arguments end with the same status 2 as a faulty configuration, so the message is what
    // tells them apart.
    launch({"--bogus"});
    EXPECT_EQ(exitStatus(), 2);
    EXPECT_NE(file("err.txt").find("cribbage-server: unknown option \"--bogus\"\nTry 'cribbage-server --help'"),
              std::string::npos)
        << file("err.txt");
    launch({"--config"});
    EXPECT_EQ(exitStatus(), 2);
    EXPECT_NE(file("err.txt").find("option --config needs a value"), std::string::npos) << file("err.txt");
}

TEST_F(StandaloneServer, RaisesItsOpenFileLimitToTheHardLimit)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // The server is started with a soft limit of 64, so a hard limit no higher than that would
    // leave no rise to see.
    if (limit.rlim_max <= 64) {
        GTEST_SKIP() << "hard limit too low to tell";
    }
    writeConfig(goodConfig());
    launch({}, 64);
    ASSERT_TRUE(gamePortAnswers());
    // Linux shows a process's limits here only while it exists, so the file is read before the
    // server is stopped.
    std::ifstream limits("/proc/" + std::to_string(pid_) + "/limits");
    std::string line;
    std::string soft;
    while (std::getline(limits, line)) {
        // The label is 14 characters long; the first field after it is the soft limit, followed by
        // the hard one.
        if (line.rfind("Max open files", 0) == 0) {
            std::istringstream fields(line.substr(14));
            fields >> soft;
        }
    }
    EXPECT_EQ(soft, std::to_string(limit.rlim_max));
}

TEST_F(StandaloneServer, WithoutAConfiguredTokenMakesOneOnlyItsUserCanReadAndRequiresIt)
{
    writeConfig(goodConfig());
    // A file left by somebody else, readable by all, is made private before the token goes in.
    std::ofstream(dir_ + "/admin-token") << "stale\n";
    // The mode is set explicitly, so that the file is readable by all whatever umask the test runs
    // under.
    chmod((dir_ + "/admin-token").c_str(), 0644);
    launch({});
    ASSERT_TRUE(gamePortAnswers());
    const std::string path = dir_ + "/admin-token";
    EXPECT_TRUE(eventually([&] { return file("err.txt").find("Admin token for this run written to " + path) != std::string::npos; }))
        << file("err.txt");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: reading and writing for the
    // owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, getuid());
    // Taking 32 characters and then comparing the whole file checks the length too: a longer
    // token, or remains of the stale text, would not equal these 32 and a newline.
    const std::string token = file("admin-token").substr(0, 32);
    EXPECT_EQ(file("admin-token"), token + "\n");
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    EXPECT_EQ(file("err.txt").find(token), std::string::npos) << "the log never shows the token";

    // What a page's <img referrerpolicy="no-referrer"> makes a browser without fetch metadata send.
    const std::string page = "GET /die HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(httpPort_) +
                             "\r\nAccept: image/avif,image/webp,*/*\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
    // The request carries no token, so it must be refused.
    EXPECT_EQ(httpAnswer(httpPort_, page).rfind("HTTP/1.1 403 ", 0), 0u);
    // A timeout is the wanted result here: -1 after 300 ms means that the refused request did not
    // stop the server, and pid_ stays valid for the signal below.
    EXPECT_EQ(exitStatus(300), -1) << "still running";
    const std::string status = "GET /status HTTP/1.1\r\nHost: localhost\r\nX-Admin-Token: " + token + "\r\n\r\n";
    EXPECT_EQ(httpAnswer(httpPort_, status).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // A reload keeps the token made for this run.
    kill(pid_, SIGHUP);
    EXPECT_TRUE(eventually([&] { return file("err.txt").find("reload:") != std::string::npos; })) << file("err.txt");
    // The file has no admin_token, and the reload must not report that as a changed setting.
    EXPECT_EQ(file("err.txt").find("admin_token"), std::string::npos) << file("err.txt");
    EXPECT_EQ(httpAnswer(httpPort_, status).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
}

TEST_F(StandaloneServer, TheTokenGoesToTheServicesRuntimeFolderAndAConfiguredOneIsKeptNowhere)
{
    const std::string runtime = dir_ + "/runtime";
    std::filesystem::create_directory(runtime);
    // The variable may list several folders separated by ':'; the token is expected in the first.
    // The entry stays in env_, so it holds for both launches.
    env_.push_back({"RUNTIME_DIRECTORY", runtime + ":" + dir_ + "/other"});
    writeConfig(goodConfig());
    launch({});
    ASSERT_TRUE(gamePortAnswers());
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(runtime + "/admin-token"); }));
    EXPECT_NE(file("err.txt").find("written to " + runtime + "/admin-token"), std::string::npos) << file("err.txt");
    kill(pid_, SIGTERM);
    EXPECT_EQ(exitStatus(), 0);

    // Anything the first run left is cleared, so a token file found later could only come from the
    // second run.
    std::filesystem::remove(runtime + "/admin-token");
    writeConfig(goodConfig() + "admin_token=mine\n");
    launch({});
    ASSERT_TRUE(gamePortAnswers());
    EXPECT_FALSE(std::filesystem::exists(runtime + "/admin-token"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/admin-token"));
}

} // namespace
