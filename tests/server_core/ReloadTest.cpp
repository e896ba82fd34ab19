#include "OnlineFixture.h"

#include "server/SettingsReload.h"

#include <cstdio>
#include <fstream>

namespace {

// The settings SIGHUP reads again reach a game in progress: both people stay seated, and the
// new turn limit decides when the computer cuts for the one the game waits on.
class Reload : public OnlineFixture {
protected:
    void TearDown() override
    {
        std::remove(path_.c_str());
        OnlineFixture::TearDown();
    }
    void writeFile(const std::string& extra)
    {
        std::ofstream(path_) << "max_wait_time_for_opponent=30\nserver_log_level=0\ngame_server_port=0\n"
                                "http_listen_port=0\n"
                             << extra;
    }
    std::string path_ = ::testing::TempDir() + "reload-test.conf";
};

TEST_F(Reload, ANewTurnLimitAndLogLevelReachAGameInProgress)
{
    ServerConfig& config = ServerConfig::getInst();
    config.m_turnTimeLimit = 60;
    config.m_configFilePath = path_;
    server_->useSettings(config);
    auto w = makeWitness();
    Player ann(port_, "Ann", false);
    Player bob(port_, "Bob", false);
    ann.join(rfbJoinModeOpponent);
    bob.join(rfbJoinModeOpponent);
    // Neither cuts: only the turn limit moves the game on.
    ann.skip = {STAGE_CUT};
    bob.skip = {STAGE_CUT};
    ASSERT_TRUE(playUntil({&ann, &bob}, *w, [&] { return ann.stage() == STAGE_CUT; }, 10));
    const auto someoneCut = [&] {
        return (ann.own() != nullptr && ann.own()->getNumCards() > 0) || (bob.own() != nullptr && bob.own()->getNumCards() > 0);
    };
    EXPECT_FALSE(playUntil({&ann, &bob}, *w, someoneCut, 10)) << "60 s to cut";

    writeFile("turn_time_limit=5\nserver_log_level=2\nsend_all_cards=1\n");
    testing::internal::CaptureStderr();
    SettingsReload::run(config, *server_, false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ServerLog::getLogLevel(), 2);
    EXPECT_EQ(config.m_turnTimeLimit, 5);
    EXPECT_FALSE(config.m_sendAllCards) << "waits for a restart";
    EXPECT_NE(log.find("reload: send_all_cards changed; it takes effect at the next start\n"), std::string::npos) << log;

    // Ten seconds into the turn, past the new limit: the computer cuts at the next check.
    EXPECT_TRUE(playUntil({&ann, &bob}, *w, someoneCut, 2));
    const int room = roomOf(ann.id);
    EXPECT_NE(room, 0);
    EXPECT_EQ(roomOf(bob.id), room) << "the game goes on with both";
    EXPECT_EQ(withRoom(room, [](GameRoom& r) { return static_cast<int>(r.m_players.size()); }), 2);
}

// A file with a fault changes nothing, the running game's settings included.
TEST_F(Reload, AFaultyFileChangesNothing)
{
    ServerConfig& config = ServerConfig::getInst();
    config.m_configFilePath = path_;
    config.m_turnTimeLimit = 60;
    writeFile("turn_time_limit=5\nmax_connections=lots\n");
    ServerLog::setLogLevel(LOGLEVEL_ERROR);
    testing::internal::CaptureStderr();
    SettingsReload::run(config, *server_, false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(config.m_turnTimeLimit, 60);
    EXPECT_NE(log.find("reload: the settings stay as they were"), std::string::npos) << log;
}

} // namespace
