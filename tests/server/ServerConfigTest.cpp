#include "server/ServerConfig.h"
#include "util/ServerLog.h"

#include <gtest/gtest.h>

#include <regex>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <random>

namespace {

class ServerConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("crib_cfg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        ServerConfig::getInst().m_preloadedData.reset();
    }
    void TearDown() override
    {
        ServerConfig::getInst().m_preloadedData.reset();
        ServerLog::setLogLevel(LOGLEVEL_ERROR);
        std::filesystem::remove_all(dir_);
    }
    std::string write(const std::string& content)
    {
        std::string path = (dir_ / "serverconfig.conf").string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    ConfigLoadResult loadFrom(const std::string& content)
    {
        ServerConfig::getInst().setConfigFilePath(write(content));
        return ServerConfig::getInst().load();
    }
    std::filesystem::path dir_;
};

}

const std::string kBase = "max_wait_time_for_opponent=30\nserver_log_level=2\ngame_server_port=5002\nhttp_listen_port=1\n";

TEST_F(ServerConfigTest, ReadsTheFourNumbersWithLfOrCrLf)
{
    for (const char* eol : {"\n", "\r\n"}) {
        std::string e = eol;
        ConfigLoadResult r = loadFrom("max_wait_time_for_opponent=0" + e + "server_log_level=2" + e +
                                      "game_server_port=5002" + e + "http_listen_port=8081" + e);
        ServerConfig& c = ServerConfig::getInst();
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(c.m_maxWaitTimeForOpponent, 0);
        EXPECT_EQ(c.m_serverLogLevel, 2);
        EXPECT_EQ(c.m_gameServerPort, 5002);
        EXPECT_EQ(c.m_httpListenPort, 8081);
    }
}

TEST_F(ServerConfigTest, SpacesCommentsAndEqualsSignsInValues)
{
    const ConfigLoadResult r = loadFrom("# the game server\n"
                                        "   # an indented comment\n"
                                        "\n"
                                        "  max_wait_time_for_opponent =  12 \r\n"
                                        "server_log_level\t=\t3\n"
                                        "game_server_port = 5002\n"
                                        "http_listen_port= 5003\n"
                                        "admin_token = Zm9vYmFy== \n"
                                        "bot_level=normal\n"
                                        "turn_time_limit=10\n"
                                        "turn_time_limit=40\n"
                                        "   \t\n");
    ASSERT_TRUE(r.ok) << r.error;
    ServerConfig& c = ServerConfig::getInst();
    EXPECT_EQ(c.m_maxWaitTimeForOpponent, 12);
    EXPECT_EQ(c.m_serverLogLevel, 3);
    EXPECT_EQ(c.m_gameServerPort, 5002);
    EXPECT_EQ(c.m_httpListenPort, 5003);
    EXPECT_EQ(c.m_adminToken, "Zm9vYmFy==");
    EXPECT_EQ(c.m_botLevel.load(), BotLevel::NORMAL);
    EXPECT_EQ(c.m_turnTimeLimit, 40) << "the later line wins";

    auto map = c.loadStringMapFromFile(write("game_server_port = 5003\nkey=1=2\n# comment line\nport=1\nport=2\n"));
    EXPECT_EQ(map["game_server_port"], "5003");
    EXPECT_EQ(map["key"], "1=2");
    EXPECT_EQ(map["port"], "2");
    EXPECT_EQ(map.size(), 3u);
}

// Each faulty file names the file, the line and the key (or the text of a line that has none).
TEST_F(ServerConfigTest, EveryFaultNamesTheFileTheLineAndTheKey)
{
    struct Case {
        std::string text;
        std::string expected; // after "PATH"
    };
    const std::vector<Case> cases = {
        {"game_server_port=70000\n", ":3: key \"game_server_port\" is not a whole number from 0 to 65535: \"70000\""},
        {"game_server_port=-5\n", ":3: key \"game_server_port\" is not a whole number from 0 to 65535: \"-5\""},
        {"game_server_port=6002x\n", ":3: key \"game_server_port\" is not a whole number"},
        {"game_server_port=+5002\n", ":3: key \"game_server_port\" is not a whole number"},
        {"game_server_port=50 02\n", ":3: key \"game_server_port\" is not a whole number"},
        {"game_server_port=\n", ":3: key \"game_server_port\" is not a whole number"},
        {"http_listen_port=99999999999999999999\n", ":4: key \"http_listen_port\" is not a whole number"},
        {"max_wait_time_for_opponent=soon\n", ":1: key \"max_wait_time_for_opponent\" is not a whole number"},
        {"server_log_level=4\n", ":2: key \"server_log_level\" is not a whole number from 0 to 3"},
        {"max_connections=10abc\n", ":5: key \"max_connections\" is not a whole number from 1 to"},
        {"max_connections=0\n", ":5: key \"max_connections\" is not a whole number"},
        {"turn_time_limit=-1\n", ":5: key \"turn_time_limit\""},
        {"discard_time_limit=1.5\n", ":5: key \"discard_time_limit\""},
        {"seat_hold_seconds=-5\n", ":5: key \"seat_hold_seconds\""},
        {"send_all_cards=2\n", ":5: key \"send_all_cards\" is neither 0 nor 1: \"2\""},
        {"time_limits_against_computer=yes\n", ":5: key \"time_limits_against_computer\" is neither 0 nor 1"},
        {"bot_level=hard\n", ":5: key \"bot_level\" is not \"normal\", \"expert\" or \"master\": \"hard\""},
        {"http_listen_address=localhost\n", ":5: key \"http_listen_address\" is not an IPv4 or IPv6 address"},
        {"admin_token=two words\n", ":5: key \"admin_token\" holds a space or a control character"},
        {"max_conections=10\n", ":5: unknown key \"max_conections\""},
        {"max_connections 5000\n", ":5: \"max_connections 5000\" is neither a key=value setting nor a comment"},
        {"=5002\n", ":5: \"=5002\" has no key before '='"},
    };
    for (const Case& c : cases) {
        // A faulty required key takes the place of the base's line; any other line comes fifth.
        std::string text = kBase;
        const std::string key = c.text.substr(0, c.text.find_first_of("= "));
        const size_t at = ("\n" + text).find("\n" + key + "=");
        if (!key.empty() && at != std::string::npos) {
            text.replace(at, text.find('\n', at) + 1 - at, c.text);
        } else {
            text += c.text;
        }
        const std::string path = write(text);
        ServerConfig::getInst().setConfigFilePath(path);
        const ConfigLoadResult r = ServerConfig::getInst().load();
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(path + c.expected), std::string::npos) << c.text << "gave: " << r.error;
        ASSERT_EQ(r.faults.size(), 1u) << r.error;
    }
}

TEST_F(ServerConfigTest, MissingFileOrKeysAreFaultsAndTheSecretIsNeverRepeated)
{
    ServerConfig& c = ServerConfig::getInst();
    c.setConfigFilePath((dir_ / "absent.conf").string());
    ConfigLoadResult missing = c.load();
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("absent.conf: cannot open or read"), std::string::npos) << missing.error;

    ConfigLoadResult lacking = loadFrom("max_wait_time_for_opponent=30\nserver_log_level=2\n");
    EXPECT_FALSE(lacking.ok);
    EXPECT_EQ(lacking.faults.size(), 2u);
    EXPECT_NE(lacking.error.find("serverconfig.conf: missing key \"game_server_port\""), std::string::npos);
    EXPECT_NE(lacking.error.find("serverconfig.conf: missing key \"http_listen_port\""), std::string::npos);

    const ConfigLoadResult secret = loadFrom(kBase + "admin_token=hush\x01hush\n");
    EXPECT_FALSE(secret.ok);
    EXPECT_EQ(secret.error.find("hush"), std::string::npos) << secret.error;
    EXPECT_EQ(c.m_adminToken, "") << "a refused token is not half kept";
}

TEST_F(ServerConfigTest, AFaultyKeyKeepsItsDefaultAndTheOthersAreRead)
{
    // Inside the app a faulty file is logged and played with, so what load() leaves must be usable.
    ServerConfig& c = ServerConfig::getInst();
    const ConfigLoadResult r = loadFrom("max_wait_time_for_opponent=7\nserver_log_level=9\ngame_server_port=5002x\n"
                                        "turn_time_limit=abc\nseat_hold_seconds=30\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.faults.size(), 4u) << r.error;
    EXPECT_EQ(c.m_maxWaitTimeForOpponent, 7);
    EXPECT_EQ(c.m_serverLogLevel, 2);
    EXPECT_EQ(c.m_gameServerPort, 5002);
    EXPECT_EQ(c.m_httpListenPort, 5003);
    EXPECT_EQ(c.m_turnTimeLimit, 25);
    EXPECT_EQ(c.m_seatHoldSeconds, 30);
}

TEST_F(ServerConfigTest, OptionalSettingsHaveDefaultsAndALaterLoadGoesBackToThem)
{
    ServerConfig& c = ServerConfig::getInst();
    ASSERT_TRUE(loadFrom(kBase + "http_listen_address=::1\r\nadmin_token=s3cret\r\nmax_connections=5000\r\n"
                                 "turn_time_limit=40\r\ndiscard_time_limit=0\r\ntime_limits_against_computer=1\r\n"
                                 "send_all_cards=1\r\nseat_hold_seconds=300\r\nbot_level=normal\r\n")
                    .ok);
    EXPECT_EQ(c.m_httpListenAddress, "::1");
    EXPECT_EQ(c.m_adminToken, "s3cret");
    EXPECT_EQ(c.m_maxConnections, 5000);
    EXPECT_EQ(c.m_turnTimeLimit, 40);
    EXPECT_EQ(c.m_discardTimeLimit, 0);
    EXPECT_TRUE(c.m_timeLimitsAgainstComputer);
    EXPECT_TRUE(c.m_sendAllCards);
    EXPECT_EQ(c.m_seatHoldSeconds, 300);
    EXPECT_EQ(c.m_botLevel.load(), BotLevel::NORMAL);

    ASSERT_TRUE(loadFrom(kBase).ok);
    EXPECT_EQ(c.m_httpListenAddress, "127.0.0.1");
    EXPECT_EQ(c.m_adminToken, "");
    EXPECT_EQ(c.m_maxConnections, 1024);
    EXPECT_EQ(c.m_turnTimeLimit, 25);
    EXPECT_EQ(c.m_discardTimeLimit, 60);
    EXPECT_FALSE(c.m_timeLimitsAgainstComputer);
    EXPECT_FALSE(c.m_sendAllCards);
    EXPECT_EQ(c.m_seatHoldSeconds, 120);
    EXPECT_EQ(c.m_botLevel.load(), BotLevel::EXPERT);
}

// The file shipped with the server and the app documents every key with its default: set where the
// server needs it, commented out where the default serves.
TEST_F(ServerConfigTest, TheShippedFileListsEveryKeyWithItsDefault)
{
    std::ifstream in(CRIB_SHIPPED_CONFIG);
    ASSERT_TRUE(in) << CRIB_SHIPPED_CONFIG;
    std::map<std::string, std::string> listed;
    std::string line;
    while (std::getline(in, line)) {
        const std::string setting = line.rfind('#', 0) == 0 ? line.substr(1) : line;
        const size_t equals = setting.find('=');
        if (equals != std::string::npos && setting.find(' ') == std::string::npos) {
            listed[setting.substr(0, equals)] = setting.substr(equals + 1);
            EXPECT_TRUE(line[0] == '#' || ServerConfig::settings().end() !=
                                              std::find_if(ServerConfig::settings().begin(),
                                                           ServerConfig::settings().end(),
                                                           [&](const ServerSetting& s) {
                                                               return s.required && s.key == setting.substr(0, equals);
                                                           }))
                << "only required keys are set: " << line;
        }
    }
    for (const ServerSetting& s : ServerConfig::settings()) {
        ASSERT_TRUE(listed.count(s.key)) << s.key;
        EXPECT_EQ(listed[s.key], s.fallback) << s.key;
    }
    EXPECT_EQ(listed.size(), ServerConfig::settings().size());
    ServerConfig::getInst().setConfigFilePath(CRIB_SHIPPED_CONFIG);
    const ConfigLoadResult r = ServerConfig::getInst().load();
    EXPECT_TRUE(r.ok) << r.error;
}

// Every load starts from the defaults through the same setters, so a default a setter refused
// would silently keep whatever an earlier load left.
TEST_F(ServerConfigTest, EveryDefaultIsAValueItsKeyAccepts)
{
    for (const ServerSetting& s : ServerConfig::settings()) {
        const std::optional<std::string> refused = s.set(ServerConfig::getInst(), s.fallback);
        EXPECT_FALSE(refused.has_value()) << s.key << ": " << refused.value_or("");
        EXPECT_EQ(s.get(ServerConfig::getInst()), s.fallback) << s.key;
    }
}

TEST_F(ServerConfigTest, PreloadedContentIsUsedInsteadOfTheFile)
{
    ServerConfig& c = ServerConfig::getInst();
    c.setConfigFilePath((dir_ / "not-there.conf").string());
    c.setPreloadedData("max_wait_time_for_opponent=7\nserver_log_level=0\ngame_server_port=5002\nhttp_listen_port=9\n");
    ConfigLoadResult r = c.load();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(c.m_maxWaitTimeForOpponent, 7);
    long length = 0;
    EXPECT_TRUE(c.getFileData("whatever", "r", &length).has_value());
    EXPECT_GT(length, 0);
}

TEST_F(ServerConfigTest, TheTraceIsOnlyAtTheDebugLevelAndHidesTheToken)
{
    const std::string path = write("a=1\n# note\nadmin_token=hush\n");
    ServerLog::setLogLevel(LOGLEVEL_INFO);
    ServerLog::setTimestamps(false);
    ::testing::internal::CaptureStderr();
    ServerConfig::getInst().loadStringMapFromFile(path);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ServerLog::setLogLevel(LOGLEVEL_DEBUG);
    ::testing::internal::CaptureStderr();
    ServerConfig::getInst().loadStringMapFromFile(path);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "<7>test1\n<7>test6\n<7>test9a1\n<7>test9admin_token********\n<7>test13\n");
}

TEST_F(ServerConfigTest, AnyContentIsSurvivedWithAShortReport)
{
    std::mt19937 gen(7);
    std::string binary;
    for (int i = 0; i < 200000; ++i) {
        binary.push_back(static_cast<char>(gen()));
    }
    for (const std::string& content : {std::string(), binary, std::string(1 << 20, 'k') + "=" + std::string(1 << 20, '9')}) {
        ConfigLoadResult r = loadFrom(content);
        EXPECT_FALSE(r.ok);
        EXPECT_LE(r.faults.size(), 21u);
        EXPECT_LT(r.error.size(), 10000u);
    }
}

TEST(ServerLogTest, LevelFilters)
{
    struct Case {
        int configured;
        const char* expected;
    } cases[] = {{0, ""}, {1, "<3>e\n"}, {2, "<3>e\n<6>i\n"}, {3, "<3>e\n<6>i\n<7>d\n"}};
    ServerLog::setTimestamps(false);
    for (const Case& c : cases) {
        ServerLog::setLogLevel(c.configured);
        ::testing::internal::CaptureStderr();
        ServerLog::log(LOGLEVEL_ERROR, "e");
        ServerLog::log(LOGLEVEL_INFO, "i");
        ServerLog::log(LOGLEVEL_DEBUG, "d");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected) << c.configured;
    }
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
}

// Each line of a text gets the priority and, off the journal, the time; the text follows unchanged.
TEST(ServerLogTest, EveryLineCarriesItsPriorityAndTheTimeGoesBeforeTheText)
{
    EXPECT_EQ(ServerLog::formatted(LOGLEVEL_DEBUG, "\n Thread created successfully\n", ""),
              "<7>\n<7> Thread created successfully\n<7>\n");
    EXPECT_EQ(ServerLog::formatted(LOGLEVEL_INFO, "a b", "2027-01-03T02:40:00.123Z"), "<6>2027-01-03T02:40:00.123Z a b\n");
    EXPECT_EQ(ServerLog::formatted(LOGLEVEL_ERROR, "", ""), "<3>\n");

    ServerLog::setLogLevel(LOGLEVEL_INFO);
    ServerLog::setTimestamps(true);
    ::testing::internal::CaptureStderr();
    ServerLog::log(LOGLEVEL_INFO, "started");
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(<6>20\d\d-\d\d-\d\dT\d\d:\d\d:\d\d\.\d\d\dZ started\n)"))) << out;
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
}

TEST_F(ServerConfigTest, TheWebPortIsOffUnlessSet)
{
    ServerConfig& c = ServerConfig::getInst();
    ASSERT_TRUE(loadFrom(kBase + "web_listen_port=8080\nweb_root=/srv/site\n").ok);
    EXPECT_EQ(c.m_webListenPort, 8080);
    EXPECT_EQ(c.m_webRoot, "/srv/site");
    ASSERT_TRUE(loadFrom(kBase).ok);
    EXPECT_EQ(c.m_webListenPort, 0);
    EXPECT_EQ(c.m_webListenAddress, "0.0.0.0");
    EXPECT_EQ(c.m_webRoot, "");
    EXPECT_EQ(c.m_webAllowedOrigins, "");
    ASSERT_TRUE(loadFrom(kBase + "web_listen_address=127.0.0.1\r\nweb_allowed_origins=https://a.example, https://b.example\r\n").ok);
    EXPECT_EQ(c.m_webListenAddress, "127.0.0.1");
    EXPECT_EQ(c.m_webAllowedOrigins, "https://a.example, https://b.example");
    EXPECT_FALSE(loadFrom(kBase + "web_listen_port=70000\n").ok);
    EXPECT_FALSE(loadFrom(kBase + "web_listen_port=web\n").ok);
}

TEST_F(ServerConfigTest, EveryComputerLevelParses)
{
    ServerConfig& c = ServerConfig::getInst();
    for (const BotLevel level : allBotLevels()) {
        ASSERT_TRUE(loadFrom(kBase + "bot_level=" + botLevelName(level) + "\n").ok) << botLevelName(level);
        EXPECT_EQ(c.m_botLevel.load(), level);
    }
    const ConfigLoadResult bad = loadFrom(kBase + "bot_level=hard\n");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("\"bot_level\""), std::string::npos);
    EXPECT_NE(bad.error.find("\"hard\""), std::string::npos);
}
