#pragma once

#include "model/BotLevel.h"

#include "util/SharedSetting.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What load() found wrong. Every fault names the file, the line (when there is one) and the key, so
// the stand-alone server can stop with a clear message before it opens any port; the app logs them
// and plays on with the defaults. ok is true when the whole file was good.
struct ConfigLoadResult {
    bool ok = true;
    // The faults, one per line of text, in the order of the file.
    std::string error;
    std::vector<std::string> faults;
};

class ServerConfig;

// One key of "serverconfig.conf". The table of them (ServerConfig::settings()) is the one place that
// says which keys exist, what they take, their defaults and whether a running server can change them.
struct ServerSetting {
    const char* key;
    // The default in the file's own words. A required key has one too: the app, which must not stop
    // over its settings, falls back on it.
    const char* fallback;
    bool required;
    // Applied by a running stand-alone server when it re-reads the file; any other change waits
    // for the next start.
    bool appliedOnReload;
    // Never shown: not in a trace, a fault or a log line.
    bool secret;
    // Sets the field from a trimmed value; the reason it refuses the value otherwise.
    std::optional<std::string> (*set)(ServerConfig& config, const std::string& value);
    // The field as the file would write it, to tell which keys a re-read changed.
    std::string (*get)(const ServerConfig& config);
};

// The server's settings from "serverconfig.conf": one key=value per line, key and value trimmed,
// the value running to the end of the line (so it may hold '='), blank lines and lines starting with
// '#' skipped; numbers whole and in range; the later of two lines with one key wins. Created empty on
// first use; read and written by one thread (the app's UI thread, the stand-alone program's main
// thread): a running server core is handed what changed through GameServer::useSettings.
class ServerConfig {
public:
    static ServerConfig& getInst();
    static std::span<const ServerSetting> settings();

    // Reads the file (or the preloaded content) strictly: every key takes its default first, and a
    // key whose line is faulty keeps it.
    ConfigLoadResult load();
    // The settings of the file, trimmed, skipping what load() would refuse.
    std::map<std::string, std::string> loadStringMapFromFile(const std::string& path);
    // The file's bytes, or the preloaded content when there is one; nothing (length 0) when the
    // file cannot be opened.
    std::optional<std::string> getFileData(const std::string& path, const char* mode, long* length);

    void setConfigFilePath(const std::string& path) { m_configFilePath = path; }
    void setPreloadedData(const std::string& data) { m_preloadedData = data; }

    std::string m_configFilePath;
    std::optional<std::string> m_preloadedData;
    int m_maxWaitTimeForOpponent = 0;
    int m_gameServerPort = 0;
    int m_httpListenPort = 0;
    int m_serverLogLevel = 0;

    // Optional settings; absent keys keep these defaults.
    // The game port's address: "::" every address of both families, "0.0.0.0" every IPv4 one, or one
    // address alone. Inside the app the game port is always on 127.0.0.1.
    std::string m_gameListenAddress = "::";
    std::string m_httpListenAddress = "127.0.0.1";
    std::string m_adminToken;
    int m_maxConnections = 1024;
    // Most game connections from one peer address at once; 0: no limit.
    int m_maxConnectionsPerAddress = 8;
    // Seconds a person may take over a cut or a pegging play, and over the discard, before the
    // computer acts for them once; 0 means no limit. They apply to games between two people, and
    // to games against the computer only when m_timeLimitsAgainstComputer is set.
    int m_turnTimeLimit = 25;
    int m_discardTimeLimit = 60;
    int m_showTimeLimit = 20;
    bool m_timeLimitsAgainstComputer = false;
    // Seconds a dropped person's seat is kept for their return; 0 hands it to the computer at once.
    int m_seatHoldSeconds = 120;
    // Seconds the code of a table opened for a friend works.
    int m_friendCodeSeconds = 600;
    // Send every client the whole game, the other hand and the deck included, instead of only
    // what its seat may see.
    bool m_sendAllCards = false;
    // How the rooms' computer players play: "bot_level", "normal", "expert" or "master". Inside the app the
    // main menu changes it while the server runs.
    SharedSetting<BotLevel> m_botLevel = BotLevel::EXPERT;
    // The stand-alone server's web port (0: none), which serves the browser site from m_webRoot
    // (empty: the site installed with the server) and the game's WebSocket; m_webAllowedOrigins
    // names pages elsewhere that may open it, separated by commas or spaces.
    int m_webListenPort = 0;
    std::string m_webListenAddress = "0.0.0.0";
    std::string m_webRoot;
    std::string m_webAllowedOrigins;
    // Threads that work out the computer players' moves, "computer_workers"; 0 decides them on
    // the loop itself, -1 (absent) takes a number from the machine.
    int m_computerWorkers = -1;
    // The stand-alone server's records (players, games, deals, ratings): one SQLite file, relative
    // to the working folder (the service's state folder); empty keeps no records.
    std::string m_recordsDatabase = "cribbage.sqlite";
    // The stand-alone server's room snapshots, "snapshot_database": a SQLite file (a relative
    // path is taken from the working directory); empty keeps none.
    std::string m_snapshotDatabase = "cribbage-rooms.sqlite";
    // Many servers as one: the Redis they share, HOST:PORT (empty: this server alone); where
    // clients reach this server itself (empty: 127.0.0.1 and the game port); and the seconds its
    // registration lasts unless renewed.
    std::string m_clusterRedis;
    std::string m_clusterAddress;
    int m_clusterLeaseSeconds = 5;

private:
    ServerConfig() = default;
};
