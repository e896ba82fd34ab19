#include "server/ServerConfig.h"
#include "util/ServerLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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

TEST_F(ServerConfigTest, KeysAreNotTrimmedLaterKeyWinsSecondEqualsEndsValue)
{
    auto map = ServerConfig::getInst().loadStringMapFromFile(
        write("game_server_port = 5003\nkey=1=2\n# comment line\nport=1\nport=2\n"));
    EXPECT_EQ(map.count("game_server_port"), 0u);
    EXPECT_EQ(map["game_server_port "], " 5003");
    EXPECT_EQ(map["key"], "1");
    EXPECT_EQ(map["port"], "2");
    EXPECT_EQ(map.size(), 3u);
}

TEST_F(ServerConfigTest, ErrorsNameTheFileAndTheKey)
{
    ServerConfig& c = ServerConfig::getInst();
    c.setConfigFilePath((dir_ / "absent.conf").string());
    ConfigLoadResult missing = c.load();
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("absent.conf"), std::string::npos);

    ConfigLoadResult lacking = loadFrom("max_wait_time_for_opponent=30\nserver_log_level=2\nhttp_listen_port=1\n");
    EXPECT_FALSE(lacking.ok);
    EXPECT_NE(lacking.error.find("serverconfig.conf"), std::string::npos);
    EXPECT_NE(lacking.error.find("\"game_server_port\""), std::string::npos);

    ConfigLoadResult spaced = loadFrom(
        "max_wait_time_for_opponent=30\nserver_log_level=2\ngame_server_port = 5002\nhttp_listen_port=1\n");
    EXPECT_FALSE(spaced.ok);
    EXPECT_NE(spaced.error.find("\"game_server_port\""), std::string::npos);

    ConfigLoadResult word = loadFrom(
        "max_wait_time_for_opponent=soon\nserver_log_level=2\ngame_server_port=5002\nhttp_listen_port=1\n");
    EXPECT_FALSE(word.ok);
    EXPECT_NE(word.error.find("\"max_wait_time_for_opponent\""), std::string::npos);
}

TEST_F(ServerConfigTest, OptionalSettingsHaveDefaults)
{
    const std::string base = "max_wait_time_for_opponent=30\nserver_log_level=2\ngame_server_port=5002\nhttp_listen_port=1\n";
    ASSERT_TRUE(loadFrom(base).ok);
    ServerConfig& c = ServerConfig::getInst();
    EXPECT_EQ(c.m_httpListenAddress, "127.0.0.1");
    EXPECT_EQ(c.m_adminToken, "");
    EXPECT_EQ(c.m_maxConnections, 1024);
    ASSERT_TRUE(loadFrom(base + "http_listen_address=0.0.0.0\r\nadmin_token=s3cret\r\nmax_connections=5000\r\n").ok);
    EXPECT_EQ(c.m_httpListenAddress, "0.0.0.0");
    EXPECT_EQ(c.m_adminToken, "s3cret");
    EXPECT_EQ(c.m_maxConnections, 5000);
    EXPECT_FALSE(loadFrom(base + "max_connections=lots\n").ok);
}

TEST_F(ServerConfigTest, TableLimitsAndCardSettingsHaveDefaultsAndRefuseNonsense)
{
    const std::string base = "max_wait_time_for_opponent=30\nserver_log_level=2\ngame_server_port=5002\nhttp_listen_port=1\n";
    ServerConfig& c = ServerConfig::getInst();
    ASSERT_TRUE(loadFrom(base).ok);
    EXPECT_EQ(c.m_turnTimeLimit, 25);
    EXPECT_EQ(c.m_discardTimeLimit, 60);
    EXPECT_FALSE(c.m_timeLimitsAgainstComputer);
    EXPECT_FALSE(c.m_sendAllCards);
    EXPECT_EQ(c.m_seatHoldSeconds, 120);

    ASSERT_TRUE(loadFrom(base + "turn_time_limit=40\r\ndiscard_time_limit=0\r\ntime_limits_against_computer=1\r\n"
                                "send_all_cards=1\r\nseat_hold_seconds=300\r\n")
                    .ok);
    EXPECT_EQ(c.m_turnTimeLimit, 40);
    EXPECT_EQ(c.m_discardTimeLimit, 0);
    EXPECT_TRUE(c.m_timeLimitsAgainstComputer);
    EXPECT_TRUE(c.m_sendAllCards);
    EXPECT_EQ(c.m_seatHoldSeconds, 300);

    // A later load without the keys is back on the defaults.
    ASSERT_TRUE(loadFrom(base).ok);
    EXPECT_EQ(c.m_turnTimeLimit, 25);
    EXPECT_FALSE(c.m_timeLimitsAgainstComputer);
    EXPECT_FALSE(c.m_sendAllCards);

    for (const char* line : {"turn_time_limit=-1", "discard_time_limit=soon", "send_all_cards=2", "seat_hold_seconds=-5",
                             "time_limits_against_computer=yes"}) {
        const ConfigLoadResult r = loadFrom(base + line + "\n");
        EXPECT_FALSE(r.ok) << line;
        const std::string key = std::string(line).substr(0, std::string(line).find('='));
        EXPECT_NE(r.error.find("\"" + key + "\""), std::string::npos) << r.error;
    }
}

TEST_F(ServerConfigTest, BotLevelDefaultsToExpertAndRefusesOtherWords)
{
    const std::string base = "max_wait_time_for_opponent=30\nserver_log_level=2\ngame_server_port=5002\nhttp_listen_port=1\n";
    ServerConfig& c = ServerConfig::getInst();
    ASSERT_TRUE(loadFrom(base + "bot_level=normal\r\n").ok);
    EXPECT_EQ(c.m_botLevel.load(), BotLevel::NORMAL);
    ASSERT_TRUE(loadFrom(base + "bot_level=master\n").ok);
    EXPECT_EQ(c.m_botLevel.load(), BotLevel::MASTER);
    ASSERT_TRUE(loadFrom(base).ok);
    EXPECT_EQ(c.m_botLevel.load(), BotLevel::EXPERT);
    const ConfigLoadResult bad = loadFrom(base + "bot_level=hard\n");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("\"bot_level\""), std::string::npos);
    EXPECT_NE(bad.error.find("\"hard\""), std::string::npos);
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

TEST_F(ServerConfigTest, TraceMarkersAppearWhateverTheLevelAndHideTheToken)
{
    ServerLog::setLogLevel(0);
    std::string path = write("a=1\nnoequals\nadmin_token=hush\n");
    ::testing::internal::CaptureStdout();
    ServerConfig::getInst().loadStringMapFromFile(path);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "test8test9a1test10test11test12test8test12test8test9admin_token********test10test11test12test13");

    ServerLog::setLogLevel(3);
    ::testing::internal::CaptureStdout();
    ServerConfig::getInst().loadStringMapFromFile(write("a=1\n"));
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "test1\ntest6\ntest7\ntest8test9a1test10test11test12test13");
}

TEST_F(ServerConfigTest, AnyContentIsSurvived)
{
    std::mt19937 gen(7);
    std::string binary;
    for (int i = 0; i < 200000; ++i) {
        binary.push_back(static_cast<char>(gen()));
    }
    for (const std::string& content : {std::string(), binary, std::string(1 << 20, 'k') + "=" + std::string(1 << 20, '9')}) {
        ConfigLoadResult r = loadFrom(content);
        EXPECT_FALSE(r.ok);
    }
}

TEST(ServerLogTest, LevelFilters)
{
    struct Case {
        int configured;
        const char* expected;
    } cases[] = {{0, ""}, {1, "e\n"}, {2, "e\ni\n"}, {3, "e\ni\nd\n"}};
    for (const Case& c : cases) {
        ServerLog::setLogLevel(c.configured);
        ::testing::internal::CaptureStdout();
        ServerLog::log(LOGLEVEL_ERROR, "e");
        ServerLog::log(LOGLEVEL_INFO, "i");
        ServerLog::log(LOGLEVEL_DEBUG, "d");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected) << c.configured;
    }
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
}
