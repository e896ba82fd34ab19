#include "server/ServerConfig.h"

#include "util/ServerLog.h"
#include "util/UtilityFuncsCPP.h"

#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Reads an integer the way a stream extraction does: white space skipped, stops at the first
// character that cannot continue the number. Fails when no digit starts the value.
bool readStreamInt(const std::string& text, int* out)
{
    std::istringstream in(text);
    int value = 0;
    if (!(in >> value)) {
        return false;
    }
    *out = value;
    return true;
}

// Text settings of a file saved with CR LF line ends would otherwise carry the CR.
std::string withoutCarriageReturn(const std::string& value)
{
    if (!value.empty() && value.back() == '\r') {
        return value.substr(0, value.size() - 1);
    }
    return value;
}

}

ServerConfig& ServerConfig::getInst()
{
    static ServerConfig inst;
    return inst;
}

std::optional<std::string> ServerConfig::getFileData(const std::string& path, const char* mode, long* length)
{
    if (m_preloadedData) {
        if (length) {
            *length = static_cast<long>(m_preloadedData->size());
        }
        return m_preloadedData;
    }
    if (length) {
        *length = 0;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), mode));
    if (!file) {
        return std::nullopt;
    }
    std::string data;
    char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        data.append(chunk, n);
    }
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    if (length) {
        *length = static_cast<long>(data.size());
    }
    return data;
}

std::map<std::string, std::string> ServerConfig::loadStringMapFromFile(const std::string& path)
{
    std::map<std::string, std::string> settings;
    ServerLog::log(LOGLEVEL_DEBUG, "test1");
    long length = 0;
    std::optional<std::string> content = getFileData(path, "r", &length);
    std::vector<std::string> lines = UtilityFuncsCPP::split(content.value_or(std::string()), '\n');
    ServerLog::log(LOGLEVEL_DEBUG, "test6");
    for (const std::string& line : lines) {
        ServerLog::log(LOGLEVEL_DEBUG, "test7");
        std::cout << "test8";
        std::vector<std::string> pieces = UtilityFuncsCPP::split(line, '=');
        if (pieces.size() >= 2) {
            // The admin token is a secret: the trace names the key but never shows its value.
            const bool secret = pieces[0] == "admin_token";
            std::cout << "test9" << pieces[0] << (secret ? std::string("********") : pieces[1]) << "test10";
            settings[pieces[0]] = pieces[1];
            std::cout << "test11";
        }
        std::cout << "test12";
    }
    std::cout << "test13";
    std::cout.flush();
    return settings;
}

ConfigLoadResult ServerConfig::load()
{
    ConfigLoadResult result;
    m_httpListenAddress = "127.0.0.1";
    m_adminToken.clear();
    m_maxConnections = 1024;
    m_turnTimeLimit = 25;
    m_discardTimeLimit = 60;
    m_timeLimitsAgainstComputer = false;
    m_sendAllCards = false;
    m_seatHoldSeconds = 120;
    m_botLevel = BotLevel::EXPERT;
    const std::string name = m_configFilePath.empty() ? std::string("serverconfig.conf") : m_configFilePath;
    long length = 0;
    if (!m_preloadedData && !getFileData(m_configFilePath, "r", &length)) {
        result.ok = false;
        result.error = name + ": cannot open or read the configuration file";
        return result;
    }
    std::map<std::string, std::string> settings = loadStringMapFromFile(m_configFilePath);

    struct Required {
        const char* key;
        int* field;
    };
    const Required required[] = {
        {"max_wait_time_for_opponent", &m_maxWaitTimeForOpponent},
        {"server_log_level", &m_serverLogLevel},
        {"game_server_port", &m_gameServerPort},
        {"http_listen_port", &m_httpListenPort},
    };
    for (const Required& r : required) {
        auto it = settings.find(r.key);
        if (it == settings.end()) {
            if (result.ok) {
                result.ok = false;
                result.error = name + ": missing key \"" + r.key + "\"";
            }
            continue;
        }
        if (!readStreamInt(it->second, r.field) && result.ok) {
            result.ok = false;
            result.error = name + ": key \"" + r.key + "\" is not a number: \"" + it->second + "\"";
        }
    }

    if (auto it = settings.find("http_listen_address"); it != settings.end()) {
        m_httpListenAddress = withoutCarriageReturn(it->second);
    }
    if (auto it = settings.find("admin_token"); it != settings.end()) {
        m_adminToken = withoutCarriageReturn(it->second);
    }
    // An optional number outside its range stops the server like a broken required one: a typo
    // must not silently leave a table without its limits.
    auto optional = [&](const char* key, int minimum, int maximum, const char* expected, int* field) {
        auto it = settings.find(key);
        if (it == settings.end()) {
            return;
        }
        int value = 0;
        if (readStreamInt(it->second, &value) && value >= minimum && value <= maximum) {
            *field = value;
        } else if (result.ok) {
            result.ok = false;
            result.error = name + ": key \"" + key + "\" is not " + expected + ": \"" + it->second + "\"";
        }
    };
    constexpr int most = std::numeric_limits<int>::max();
    optional("max_connections", 1, most, "a positive number", &m_maxConnections);
    optional("turn_time_limit", 0, most, "a number of seconds", &m_turnTimeLimit);
    optional("discard_time_limit", 0, most, "a number of seconds", &m_discardTimeLimit);
    optional("seat_hold_seconds", 0, most, "a number of seconds", &m_seatHoldSeconds);
    auto optionalFlag = [&](const char* key, bool* field) {
        int value = *field ? 1 : 0;
        optional(key, 0, 1, "0 or 1", &value);
        *field = value != 0;
    };
    optionalFlag("time_limits_against_computer", &m_timeLimitsAgainstComputer);
    optionalFlag("send_all_cards", &m_sendAllCards);
    if (auto it = settings.find("bot_level"); it != settings.end()) {
        const std::string text = withoutCarriageReturn(it->second);
        if (const std::optional<BotLevel> level = botLevelFromName(text)) {
            m_botLevel = *level;
        } else if (result.ok) {
            result.ok = false;
            result.error = name + ": key \"bot_level\" is not \"normal\", \"expert\" or \"master\": \"" + text + "\"";
        }
    }
    return result;
}
