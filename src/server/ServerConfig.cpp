/*
 * Reads key=value settings from a file, or from preloaded data, into the configuration object. One
 * table describes each setting: its key, fallback, flags, setter and getter. load first applies
 * the fallbacks, then splits the content into lines, finds each key in the table and lets its
 * setter check and store the value. Setters return nothing on success or the end of a sentence
 * saying what is wrong, which load completes with the file name, line number and key. Faults are
 * gathered rather than ending the load at the first one.
 */
#include "server/ServerConfig.h"

#include "server/ClusterSettings.h"
#include "util/ControlEscape.h"
#include "util/ServerLog.h"
#include "util/UtilityFuncsCPP.h"

#include <arpa/inet.h>
#include <climits>
#include <cstdio>
#include <memory>

namespace {

// Lets a unique_ptr close the file on each way out of getFileData. unique_ptr does not call its
// deleter for a null pointer, so a failed fopen does not reach fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// A text of the file quoted in a fault: short, and with no byte that could break the log line.
std::string quoted(const std::string& text)
{
    constexpr size_t kShown = 40;
    // The cut comes before the escaping, so the 40 counts bytes of the file and an escaped byte is
    // not split. A text of exactly 40 bytes gets no dots.
    return "\"" + escapeControls(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\"");
}

// A broken file (a binary one, say) is not worth a fault per line.
constexpr size_t kFaultsShown = 20;

// Setters and getters of the table below, one family per kind of value. Each is a template on the
// field, so the table stays plain data.
template <int ServerConfig::*field, long long minimum, long long maximum>
std::optional<std::string> setNumber(ServerConfig& config, const std::string& value)
{
    long long number = 0;
    // A refused value leaves the field as it was. With a range of 0 to 3 and the value 7, the
    // fault ends in: is not a whole number from 0 to 3: "7".
    if (!UtilityFuncsCPP::readWholeNumber(value, minimum, maximum, number)) {
        return "is not a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum) + ": " +
               quoted(value);
    }
    // The cast loses nothing as long as the bounds given in the table fit an int, which a new
    // entry must keep to.
    config.*field = static_cast<int>(number);
    return std::nullopt;
}

template <int ServerConfig::*field>
std::string getNumber(const ServerConfig& config)
{
    return std::to_string(config.*field);
}

template <bool ServerConfig::*field>
std::optional<std::string> setFlag(ServerConfig& config, const std::string& value)
{
    // The comparison is exact, so "true", "yes" and "01" are refused.
    if (value != "0" && value != "1") {
        return "is neither 0 nor 1: " + quoted(value);
    }
    config.*field = value == "1";
    return std::nullopt;
}

template <bool ServerConfig::*field>
std::string getFlag(const ServerConfig& config)
{
    return config.*field ? "1" : "0";
}

template <std::string ServerConfig::*field>
std::optional<std::string> setAddress(ServerConfig& config, const std::string& value)
{
    // Sixteen bytes hold an IPv6 address, the larger of the two kinds. The parsed bytes are
    // dropped: the call is a check, and the text itself is stored. Host names fail it, as
    // inet_pton does not look names up.
    unsigned char bytes[16];
    if (inet_pton(AF_INET, value.c_str(), bytes) != 1 && inet_pton(AF_INET6, value.c_str(), bytes) != 1) {
        return "is not an IPv4 or IPv6 address: " + quoted(value);
    }
    config.*field = value;
    return std::nullopt;
}

template <std::string ServerConfig::*field>
std::string getText(const ServerConfig& config)
{
    return config.*field;
}

// A path or a list of names: anything printable, spaces included.
template <std::string ServerConfig::*field>
std::optional<std::string> setText(ServerConfig& config, const std::string& value)
{
    for (const char c : value) {
        // Without the cast, a byte from 0x80 up would be negative where char is signed and count
        // as a control character, so UTF-8 paths would be refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return "holds a control character: " + quoted(value);
        }
    }
    config.*field = value;
    return std::nullopt;
}

// HOST:PORT, or empty for none.
template <std::string ServerConfig::*field>
std::optional<std::string> setHostAndPort(ServerConfig& config, const std::string& value)
{
    // An empty value skips the parser, so the fallback of the cluster keys passes its own setter.
    if (!value.empty() && !HostAndPort::parse(value)) {
        return "is not HOST:PORT with a port from 1 to 65535: " + quoted(value);
    }
    config.*field = value;
    return std::nullopt;
}

// The token is a secret: a refusal never repeats it.
std::optional<std::string> setToken(ServerConfig& config, const std::string& value)
{
    for (const char c : value) {
        // The bound is 0x21 and not 0x20 as in setText, so a space is refused here too. An empty
        // token has no byte to refuse and is accepted.
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) {
            return std::string("holds a space or a control character");
        }
    }
    config.m_adminToken = value;
    return std::nullopt;
}

std::string getToken(const ServerConfig& config)
{
    return config.m_adminToken;
}

std::optional<std::string> setBotLevel(ServerConfig& config, const std::string& value)
{
    // The name is turned into a level before anything is stored, so an unknown name leaves the
    // level unchanged.
    const std::optional<BotLevel> level = botLevelFromName(value);
    if (!level) {
        return "is not \"normal\", \"expert\" or \"master\": " + quoted(value);
    }
    config.m_botLevel = *level;
    return std::nullopt;
}

std::string getBotLevel(const ServerConfig& config)
{
    return botLevelName(config.m_botLevel.load());
}

using C = ServerConfig;

// key, default, required, applied on reload, secret, setter, getter
const ServerSetting kSettings[] = {
    {"max_wait_time_for_opponent", "30", true, true, false, setNumber<&C::m_maxWaitTimeForOpponent, 0, INT_MAX>,
     getNumber<&C::m_maxWaitTimeForOpponent>},
    {"server_log_level", "2", true, true, false, setNumber<&C::m_serverLogLevel, 0, 3>, getNumber<&C::m_serverLogLevel>},
    {"game_server_port", "5002", true, false, false, setNumber<&C::m_gameServerPort, 0, 65535>,
     getNumber<&C::m_gameServerPort>},
    {"http_listen_port", "5003", true, false, false, setNumber<&C::m_httpListenPort, 0, 65535>,
     getNumber<&C::m_httpListenPort>},
    {"game_listen_address", "::", false, false, false, setAddress<&C::m_gameListenAddress>,
     getText<&C::m_gameListenAddress>},
    {"http_listen_address", "127.0.0.1", false, false, false, setAddress<&C::m_httpListenAddress>,
     getText<&C::m_httpListenAddress>},
    {"admin_token", "", false, false, true, setToken, getToken},
    {"max_connections", "1024", false, true, false, setNumber<&C::m_maxConnections, 1, INT_MAX>,
     getNumber<&C::m_maxConnections>},
    {"max_connections_per_address", "8", false, true, false, setNumber<&C::m_maxConnectionsPerAddress, 0, INT_MAX>,
     getNumber<&C::m_maxConnectionsPerAddress>},
    {"turn_time_limit", "25", false, true, false, setNumber<&C::m_turnTimeLimit, 0, INT_MAX>, getNumber<&C::m_turnTimeLimit>},
    {"discard_time_limit", "60", false, true, false, setNumber<&C::m_discardTimeLimit, 0, INT_MAX>,
     getNumber<&C::m_discardTimeLimit>},
    {"show_time_limit", "20", false, true, false, setNumber<&C::m_showTimeLimit, 0, INT_MAX>, getNumber<&C::m_showTimeLimit>},
    {"time_limits_against_computer", "0", false, true, false, setFlag<&C::m_timeLimitsAgainstComputer>,
     getFlag<&C::m_timeLimitsAgainstComputer>},
    {"seat_hold_seconds", "120", false, true, false, setNumber<&C::m_seatHoldSeconds, 0, INT_MAX>,
     getNumber<&C::m_seatHoldSeconds>},
    {"friend_code_seconds", "600", false, false, false, setNumber<&C::m_friendCodeSeconds, 1, INT_MAX>,
     getNumber<&C::m_friendCodeSeconds>},
    {"send_all_cards", "0", false, false, false, setFlag<&C::m_sendAllCards>, getFlag<&C::m_sendAllCards>},
    {"bot_level", "expert", false, true, false, setBotLevel, getBotLevel},
    {"computer_workers", "-1", false, false, false, setNumber<&C::m_computerWorkers, -1, 64>,
     getNumber<&C::m_computerWorkers>},
    {"web_listen_port", "0", false, false, false, setNumber<&C::m_webListenPort, 0, 65535>, getNumber<&C::m_webListenPort>},
    {"web_listen_address", "0.0.0.0", false, false, false, setAddress<&C::m_webListenAddress>,
     getText<&C::m_webListenAddress>},
    {"web_root", "", false, false, false, setText<&C::m_webRoot>, getText<&C::m_webRoot>},
    {"web_allowed_origins", "", false, false, false, setText<&C::m_webAllowedOrigins>, getText<&C::m_webAllowedOrigins>},
    {"records_database", "cribbage.sqlite", false, false, false, setText<&C::m_recordsDatabase>,
     getText<&C::m_recordsDatabase>},
    {"snapshot_database", "cribbage-rooms.sqlite", false, false, false, setText<&C::m_snapshotDatabase>,
     getText<&C::m_snapshotDatabase>},
    {"cluster_redis", "", false, false, false, setHostAndPort<&C::m_clusterRedis>, getText<&C::m_clusterRedis>},
    {"cluster_address", "", false, false, false, setHostAndPort<&C::m_clusterAddress>, getText<&C::m_clusterAddress>},
    {"cluster_lease_seconds", "5", false, false, false, setNumber<&C::m_clusterLeaseSeconds, 2, 3600>,
     getNumber<&C::m_clusterLeaseSeconds>},
};

// Gives a pointer into the static table, which stays valid for the whole run, or null for an
// unknown key. Keys must match exactly, including case.
const ServerSetting* findSetting(const std::string& key)
{
    for (const ServerSetting& s : kSettings) {
        if (key == s.key) {
            return &s;
        }
    }
    return nullptr;
}

std::string trimmed(const std::string& text)
{
    // The carriage return is in the set, so a file with Windows line ends reads the same. The
    // newline is not needed, as settingLines has already split on it.
    const char* space = " \t\r\f\v";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return std::string();
    }
    // Both positions are inclusive, hence the + 1: for "  ab " they are 2 and 3, which gives a
    // length of 2.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// One line of the file, as far as it could be read.
struct SettingLine {
    int number = 0;
    std::string key;
    std::string value;
    // Why the line is not a setting at all; empty when it is one.
    std::string fault;
};

// The settings lines of the content, skipping blank lines and comments, each with its line number.
std::vector<SettingLine> settingLines(const std::string& content)
{
    std::vector<SettingLine> lines;
    int number = 0;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        // A last line without a newline ends at the end of the content; start then moves past the
        // size and the loop stops.
        if (end == std::string::npos) {
            end = content.size();
        }
        // Counted before blank lines and comments are skipped, so the number in a fault matches
        // the one an editor shows.
        ++number;
        const std::string line = trimmed(content.substr(start, end - start));
        start = end + 1;
        // A '#' starts a comment just at the beginning of a line. In "bot_level=master # strong"
        // it belongs to the value, which the setter then refuses.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        SettingLine setting;
        setting.number = number;
        // The line is split at its first '=', so a value may hold more of them: "a=b=c" gives the
        // key "a" and the value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            setting.fault = quoted(line) + " is neither a key=value setting nor a comment";
        } else {
            setting.key = trimmed(line.substr(0, equals));
            setting.value = trimmed(line.substr(equals + 1));
            // An empty value is no fault here; whether it is allowed is for the key's setter to
            // say.
            if (setting.key.empty()) {
                setting.fault = quoted(line) + " has no key before '='";
            }
        }
        lines.push_back(std::move(setting));
    }
    return lines;
}

} // namespace

ServerConfig& ServerConfig::getInst()
{
    // Built on the first call and shared by later ones; the language makes that first construction
    // happen once even when threads race for it.
    static ServerConfig inst;
    return inst;
}

std::span<const ServerSetting> ServerConfig::settings()
{
    return kSettings;
}

// Preloaded data, once set, is returned whatever path is asked for, and the disk is not touched.
// Otherwise the file is read in chunks, so its size need not be known beforehand. Nothing is
// returned when it cannot be opened or read; length, when given, is then 0.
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
    // fread gives 0 both at the end of the file and on an error, so the two are told apart here. A
    // file read in part is dropped, as its missing lines would pass for settings left out.
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    if (length) {
        *length = static_cast<long>(data.size());
    }
    return data;
}

// Gives the raw texts without checking them: values are not passed to the setters and unknown keys
// are kept. Lines at fault are skipped, a file that cannot be read gives an empty map, and the
// last of several lines with one key wins.
std::map<std::string, std::string> ServerConfig::loadStringMapFromFile(const std::string& path)
{
    std::map<std::string, std::string> settings;
    ServerLog::log(LOGLEVEL_DEBUG, "test1");
    const std::optional<std::string> content = getFileData(path, "r", nullptr);
    ServerLog::log(LOGLEVEL_DEBUG, "test6");
    for (const SettingLine& line : settingLines(content.value_or(std::string()))) {
        if (!line.fault.empty()) {
            continue;
        }
        const ServerSetting* setting = findSetting(line.key);
        // The value of a setting marked secret is masked in the log line, while the returned map
        // holds it as written.
        ServerLog::log(LOGLEVEL_DEBUG, "test9" + line.key + (setting != nullptr && setting->secret ? "********" : line.value));
        settings[line.key] = line.value;
    }
    ServerLog::log(LOGLEVEL_DEBUG, "test13");
    return settings;
}

// Can be called again on the same object, since each call starts from the fallbacks. When it
// reports a fault, the values that were accepted stay in place; nothing is rolled back.
ConfigLoadResult ServerConfig::load()
{
    ConfigLoadResult result;
    const std::string name = m_configFilePath.empty() ? std::string("serverconfig.conf") : m_configFilePath;
    size_t faults = 0;
    auto fault = [&](const std::string& text) {
        result.ok = false;
        // Faults past the limit are still counted, so the total is right for the closing line.
        if (++faults > kFaultsShown) {
            return;
        }
        result.faults.push_back(name + text);
        result.error += (result.error.empty() ? "" : "\n") + name + text;
    };
    for (const ServerSetting& s : kSettings) {
        // Every field is reset before the file is read, so a key removed from the file goes back
        // to its fallback instead of keeping the value of an earlier load.
        s.set(*this, s.fallback);
    }
    const std::optional<std::string> content = getFileData(m_configFilePath, "r", nullptr);
    if (!content) {
        fault(": cannot open or read the configuration file");
        return result;
    }

    std::map<std::string, bool> seen;
    for (const SettingLine& line : settingLines(*content)) {
        const std::string where = ":" + std::to_string(line.number) + ": ";
        if (!line.fault.empty()) {
            fault(where + line.fault);
            continue;
        }
        const ServerSetting* setting = findSetting(line.key);
        if (setting == nullptr) {
            fault(where + "unknown key " + quoted(line.key));
            continue;
        }
        // Marked before the value is checked, so a required key with a bad value is reported once,
        // for its value, and not as missing too.
        seen[line.key] = true;
        // A key given twice is set twice, and the later accepted value stands. After a refusal the
        // field keeps its fallback or the earlier accepted value.
        if (const std::optional<std::string> refused = setting->set(*this, line.value)) {
            fault(where + "key " + quoted(line.key) + " " + *refused);
        }
    }
    for (const ServerSetting& s : kSettings) {
        if (s.required && !seen.count(s.key)) {
            fault(std::string(": missing key \"") + s.key + "\"");
        }
    }
    // With 25 faults, 20 are listed and this line adds that there are 5 more.
    if (faults > kFaultsShown) {
        const std::string more = name + ": " + std::to_string(faults - kFaultsShown) + " more faults";
        result.faults.push_back(more);
        result.error += "\n" + more;
    }
    return result;
}
