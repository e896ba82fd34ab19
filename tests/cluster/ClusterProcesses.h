#pragma once

#include "server_core/ServerFixture.h"

#include <hiredis.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <vector>

// The programs a cluster test runs: each a child process in a folder of its own, on free ports of
// 127.0.0.1, ended (SIGKILL at the latest) when its record goes.

inline int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    ::close(fd);
    return ntohs(addr.sin_port);
}

inline std::string readWhole(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ChildProcess {
public:
    ChildProcess()
    {
        char dir[] = "/tmp/crib-cluster-test-XXXXXX";
        if (mkdtemp(dir) != nullptr) {
            m_dir = dir;
        }
    }
    ~ChildProcess()
    {
        kill(SIGKILL);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    const std::string& dir() const { return m_dir; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(m_dir + "/" + name) << text; }
    std::string output() const { return readWhole(m_dir + "/out.txt") + readWhole(m_dir + "/err.txt"); }

    // Runs `program` with `args` in the folder, its output in out.txt and err.txt.
    bool start(const std::string& program, std::vector<std::string> args)
    {
        m_pid = fork();
        if (m_pid == 0) {
            // A test that dies leaves nothing running.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (chdir(m_dir.c_str()) != 0) {
                _exit(127);
            }
            const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
            const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(out, 1);
            dup2(err, 2);
            unsetenv("RUNTIME_DIRECTORY");
            std::vector<char*> argv;
            std::string name = program;
            argv.push_back(name.data());
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execvp(program.c_str(), argv.data());
            _exit(127);
        }
        return m_pid > 0;
    }
    // Sends the signal and waits for the end (SIGKILL after 5 s); the exit status, or -1.
    int kill(int signal = SIGTERM)
    {
        if (m_pid <= 0) {
            return -1;
        }
        ::kill(m_pid, signal);
        int status = 0;
        for (int waited = 0; waited < 5000; waited += 10) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return 128 + SIGKILL;
    }
    bool running() const { return m_pid > 0; }
    // The exit status once it ended by itself, else -1.
    int exited()
    {
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, WNOHANG) != m_pid) {
            return -1;
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    std::string m_dir;
    pid_t m_pid = -1;
};

// Debian's redis-server, with nothing written to disk.
class RedisProcess {
public:
    RedisProcess() : m_port(freeLoopbackPort()) {}
    int port() const { return m_port; }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

    bool start()
    {
        m_process = std::make_unique<ChildProcess>();
        m_process->start("redis-server", {"--port", std::to_string(m_port), "--bind", "127.0.0.1", "--save", "",
                                          "--appendonly", "no", "--dir", m_process->dir()});
        return eventually([&] { return command({"PING"}) == "PONG"; }, 10000);
    }
    void stop() { m_process.reset(); }

    // One command's answer as text (an integer as its digits, nil as "(nil)", an array as its
    // items with a space after each, an error or no connection as "(error)").
    std::string command(const std::vector<std::string>& args) const
    {
        const timeval limit{1, 0};
        redisContext* c = redisConnectWithTimeout("127.0.0.1", m_port, limit);
        if (c == nullptr || c->err != 0) {
            if (c != nullptr) {
                redisFree(c);
            }
            return "(error)";
        }
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const std::string& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        auto* reply = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data()));
        std::string text = reply == nullptr ? "(error)" : textOf(reply);
        if (reply != nullptr) {
            freeReplyObject(reply);
        }
        redisFree(c);
        return text;
    }

private:
    static std::string textOf(const redisReply* r)
    {
        switch (r->type) {
        case REDIS_REPLY_INTEGER:
            return std::to_string(r->integer);
        case REDIS_REPLY_NIL:
            return "(nil)";
        case REDIS_REPLY_ARRAY: {
            std::string all;
            for (size_t i = 0; i < r->elements; ++i) {
                all += textOf(r->element[i]) + " ";
            }
            return all;
        }
        case REDIS_REPLY_ERROR:
            return "(error)";
        default:
            return std::string(r->str, r->len);
        }
    }

    int m_port;
    std::unique_ptr<ChildProcess> m_process;
};

// One cribbage-server of the cluster.
class GameServerProcess {
public:
    // `extra`: more settings, one key=value a line.
    GameServerProcess(const std::string& redisAddress, const std::string& extra = "")
        : m_redisAddress(redisAddress), m_extra(extra), m_gamePort(freeLoopbackPort()), m_httpPort(freeLoopbackPort())
    {
        configure();
    }
    int gamePort() const { return m_gamePort; }
    int httpPort() const { return m_httpPort; }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_gamePort); }

    // Ready once both ports answer. A free port can be taken by another test between being
    // chosen and being bound; a server that ends for that is started again on fresh ports.
    bool start()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_process.start(CRIB_SERVER_PROGRAM, {});
            bool ended = false;
            const bool ready = eventually(
                [&] {
                    ended = m_process.exited() >= 0;
                    if (ended) {
                        return true;
                    }
                    TestClient probe(m_gamePort);
                    return probe.connected() && probe.handshake() && http("/health").rfind("HTTP/1.1 200", 0) == 0;
                },
                20000);
            if (ready && !ended) {
                return true;
            }
            if (!ended) {
                return false;
            }
            m_gamePort = freeLoopbackPort();
            m_httpPort = freeLoopbackPort();
            configure();
        }
        return false;
    }
    int stop(int signal = SIGTERM) { return m_process.kill(signal); }
    std::string log() const { return m_process.output(); }
    std::string http(const std::string& path) const
    {
        return httpAnswer(m_httpPort, "GET " + path + " HTTP/1.0\r\nX-Admin-Token: cluster-test\r\n\r\n");
    }

private:
    void configure()
    {
        m_process.write("serverconfig.conf",
                        "max_wait_time_for_opponent=30\nserver_log_level=2\ngame_server_port=" + std::to_string(m_gamePort) +
                            "\nhttp_listen_port=" + std::to_string(m_httpPort) + "\nadmin_token=cluster-test\n" +
                            "computer_workers=0\ncluster_redis=" + m_redisAddress + "\ncluster_lease_seconds=2\n" + m_extra);
    }

    std::string m_redisAddress;
    std::string m_extra;
    int m_gamePort;
    int m_httpPort;
    ChildProcess m_process;
};
