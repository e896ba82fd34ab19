/*
 * Runs one server program as a child process for a load run. start() makes a temporary folder,
 * picks two free loopback ports, writes the settings file and keeps the options; launch() then
 * forks, executes the program and polls its game port, so killAndRestart() can bring it up again
 * in the same folder on the same ports. m_pid above 0 means there is a child to signal and wait
 * for, and each place that reaps it sets m_pid back to -1. The destructor stops the child before
 * it deletes the files the child was using.
 */
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool portAnswers(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

ServerProcess::~ServerProcess()
{
    stop();
    if (!m_dir.empty()) {
        std::remove((m_dir + "/serverconfig.conf").c_str());
        for (const char* snapshots : {"/cribbage-rooms.sqlite", "/cribbage-rooms.sqlite-wal", "/cribbage-rooms.sqlite-shm"}) {
            std::remove((m_dir + snapshots).c_str());
        }
        std::remove(m_logPath.c_str());
        // A relative database path lies in m_dir, because the child changes into that folder; an
        // absolute one belongs to the caller and stays. The files must go first, since rmdir()
        // removes only an empty folder.
        if (!m_recordsDatabase.empty() && m_recordsDatabase[0] != '/') {
            for (const char* end : {"", "-wal", "-shm", ".backup"}) {
                std::remove((m_dir + "/" + m_recordsDatabase + end).c_str());
            }
        }
        ::rmdir(m_dir.c_str());
    }
}

// Binding to port 0 makes the kernel choose an unused port, which getsockname() reads back; -1
// when either call fails.
int ServerProcess::freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

bool ServerProcess::start(const Options& options)
{
    char dirTemplate[] = "/tmp/loadgen-server-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        return false;
    }
    m_dir = dirTemplate;
    m_recordsDatabase = options.recordsDatabase;
    m_logPath = m_dir + "/server.log";
    m_gamePort = freePort();
    m_httpPort = freePort();
    std::random_device entropy;
    for (int i = 0; i < 4; ++i) {
        char word[9];
        std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(entropy()));
        m_adminToken += word;
    }
    {
        // The inner scope closes the stream, so the settings are written out before launch()
        // starts the child that reads them.
        std::ofstream conf(m_dir + "/serverconfig.conf");
        conf << "max_wait_time_for_opponent=" << options.maxWaitForOpponent << "\n"
             << "server_log_level=" << options.logLevel << "\n"
             << "game_server_port=" << m_gamePort << "\n"
             << "http_listen_port=" << m_httpPort << "\n"
             << "max_connections=" << options.maxConnections << "\n"
             // Every client of the load comes from 127.0.0.1.
             << "max_connections_per_address=0\n"
             << "admin_token=" << m_adminToken << "\n"
             << "records_database=" << options.recordsDatabase << "\n";
        if (!options.botLevel.empty()) {
            conf << "bot_level=" << options.botLevel << "\n";
        }
        if (!options.snapshots) {
            conf << "snapshot_database=\n";
        }
    }
    m_options = options;
    std::remove(m_logPath.c_str());
    return launch();
}

bool ServerProcess::killAndRestart()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        // Waiting makes sure the killed process is gone, and its listening sockets with it, before
        // the new one binds the same ports.
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    return launch();
}

bool ServerProcess::launch()
{
    const Options& options = m_options;
    m_pid = fork();
    if (m_pid < 0) {
        return false;
    }
    if (m_pid == 0) {
        if (chdir(m_dir.c_str()) != 0) {
            _exit(127);
        }
        // Every run of the same server writes on in the same log.
        int log = ::open(m_logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(log, 1);
        dup2(log, 2);
        if (options.openFileLimit > 0) {
            rlimit limit{static_cast<rlim_t>(options.openFileLimit), static_cast<rlim_t>(options.openFileLimit)};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        execl(options.program.c_str(), options.program.c_str(), "--config", "serverconfig.conf",
              static_cast<char*>(nullptr));
        // Reached only when execl() fails. _exit() ends the forked copy without running the
        // parent's cleanup, and the parent's waitpid() below sees the exit.
        _exit(127);
    }
    // 200 tries with 50 ms between them wait about ten seconds. After that m_pid stays set, so
    // stop() can still end a child that runs but does not answer.
    for (int i = 0; i < 200; ++i) {
        if (portAnswers(m_gamePort)) {
            return true;
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int ServerProcess::stop()
{
    if (m_pid <= 0) {
        return -1;
    }
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ServerProcess::countLogLines(const std::string& text) const
{
    std::ifstream log(m_logPath);
    std::string line;
    int n = 0;
    while (std::getline(log, line)) {
        if (line.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}
