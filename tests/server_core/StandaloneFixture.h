#pragma once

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

inline int freePort()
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
        char dir[] = "/tmp/crib-server-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        gamePort_ = freePort();
        httpPort_ = freePort();
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void writeConfig(const std::string& text, const std::string& name = "serverconfig.conf")
    {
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
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0) {
                _exit(127);
            }
            int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            // Where the token goes is the test's to say, not the environment it runs in.
            unsetenv("RUNTIME_DIRECTORY");
            for (const auto& [name, value] : env_) {
                setenv(name.c_str(), value.c_str(), 1);
            }
            if (openFileLimit > 0) {
                rlimit limit{};
                getrlimit(RLIMIT_NOFILE, &limit);
                limit.rlim_cur = static_cast<rlim_t>(openFileLimit);
                setrlimit(RLIMIT_NOFILE, &limit);
            }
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
        return eventually(
            [&] {
                TestClient probe(gamePort_);
                return probe.connected() && probe.handshake();
            },
            timeoutMs);
    }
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
    pid_t pid_ = -1;
    // Set in the program's environment.
    std::vector<std::pair<std::string, std::string>> env_;
};
