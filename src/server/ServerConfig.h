#pragma once

#include "model/BotLevel.h"

#include "util/SharedSetting.h"

#include <map>
#include <optional>
#include <string>

// What load() found wrong, naming the file and the key, so the stand-alone server can stop with a
// clear message before it opens any port. ok is true when all four required numbers were read.
struct ConfigLoadResult {
    bool ok = true;
    std::string error;
};

// The server's settings from "serverconfig.conf": key=value lines, nothing trimmed, the later key
// wins, values read as a stream reads an integer. Created empty on first use; written only before
// the server's threads start.
class ServerConfig {
public:
    static ServerConfig& getInst();

    ConfigLoadResult load();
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
    std::string m_httpListenAddress = "127.0.0.1";
    std::string m_adminToken;
    int m_maxConnections = 1024;
    // Seconds a person may take over a cut or a pegging play, and over the discard, before the
    // computer acts for them once; 0 means no limit. They apply to games between two people, and
    // to games against the computer only when m_timeLimitsAgainstComputer is set.
    int m_turnTimeLimit = 25;
    int m_discardTimeLimit = 60;
    bool m_timeLimitsAgainstComputer = false;
    // Seconds a dropped person's seat is kept for their return; 0 hands it to the computer at once.
    int m_seatHoldSeconds = 120;
    // Send every client the whole game, the other hand and the deck included, instead of only
    // what its seat may see.
    bool m_sendAllCards = false;
    // How the rooms' computer players play: "bot_level", "normal", "expert" or "master". Inside the app the
    // main menu changes it while the server runs.
    SharedSetting<BotLevel> m_botLevel = BotLevel::EXPERT;

private:
    ServerConfig() = default;
};
