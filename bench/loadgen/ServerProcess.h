#pragma once

#include <string>
#include <sys/types.h>

// A cribbage-server child started with a temporary configuration on free loopback ports, its log
// in a temporary file. Ended with SIGTERM (and waited for) when the object goes.
class ServerProcess {
public:
    struct Options {
        std::string program;
        int maxConnections = 1024;
        int maxWaitForOpponent = 0;
        int logLevel = 1;
        // "bot_level" of the started server; empty leaves the server's default.
        std::string botLevel;
        // "records_database" of the started server; empty keeps none.
        std::string recordsDatabase;
        // Lowers the child's open-file limit (soft and hard) when above 0.
        long openFileLimit = 0;
        // Room snapshots in its folder (the server's default); false keeps none.
        bool snapshots = true;
    };

    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the child and waits until its game port answers; false on failure.
    bool start(const Options& options);
    // SIGTERM, then the exit status (or -1).
    int stop();
    // SIGKILL, then the same program started again in the same folder, on the same ports, with
    // the same settings; false when it does not answer again.
    bool killAndRestart();

    pid_t pid() const { return m_pid; }
    int gamePort() const { return m_gamePort; }
    int httpPort() const { return m_httpPort; }
    // The admin token written into its settings, which every admin request must carry.
    const std::string& adminToken() const { return m_adminToken; }
    const std::string& logPath() const { return m_logPath; }
    // Lines of its log that contain `text`.
    int countLogLines(const std::string& text) const;

    // A port nobody listens on right now.
    static int freePort();

private:
    // Starts the child in m_dir and waits until its game port answers.
    bool launch();

    Options m_options;
    pid_t m_pid = -1;
    int m_gamePort = -1;
    int m_httpPort = -1;
    std::string m_dir;
    std::string m_logPath;
    std::string m_adminToken;
    std::string m_recordsDatabase;
};
