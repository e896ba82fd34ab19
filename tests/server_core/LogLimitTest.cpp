/*
 * Checks that repeated log lines shrink to one line and a count, first on the limiter alone and
 * then through a running server. The first test moves a manual clock and compares the exact stderr
 * text. The second has one client and one address repeat the same offences 40 times and bounds
 * what the log gains.
 */
#include "ServerFixture.h"

#include "server/LogAllowance.h"
#include "server/LogLines.h"

#include <memory>

namespace {

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // Searching on from one past each hit counts overlapping hits too: "aa" is found twice in
    // "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(LogAllowance, WritesALineThenACountOnceAMinute)
{
    Clock::setManual(1000);
    ServerLog::setLogLevel(LOGLEVEL_INFO);
    ServerLog::setTimestamps(false);
    testing::internal::CaptureStderr();
    LogAllowance allowance;
    allowance.log(LOGLEVEL_INFO, "first", Clock::now());
    for (int i = 0; i < 5; ++i) {
        allowance.log(LOGLEVEL_INFO, "again", Clock::now());
    }
    // Lines the level hides are neither written nor counted.
    allowance.log(LOGLEVEL_DEBUG, "trace", Clock::now());
    // One short of the interval, so even an error line is held: five "again" and this one make the
    // 6 in the expected text.
    Clock::advance(LogAllowance::kInterval - 1);
    allowance.log(LOGLEVEL_ERROR, "still within", Clock::now());
    Clock::advance(1);
    allowance.log(LOGLEVEL_INFO, "a minute on", Clock::now());
    allowance.log(LOGLEVEL_INFO, "held", Clock::now());
    allowance.flush("client 7");
    // The first flush wrote the count and cleared it, so this one must write nothing.
    allowance.flush("client 7");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "<6>first\n<6>a minute on (6 more held back since the last line)\n<6>1 more log lines about client 7 held back\n");
    ServerLog::setLogLevel(0);
    // Level and clock are process-wide and would carry over into later tests.
    Clock::useSystem();
}

class LogLimit : public ServerFixture {};

TEST_F(LogLimit, OneClientsFloodsCostALineEach)
{
    ServerLog::setLogLevel(LOGLEVEL_INFO);
    // Reclaim guesses and repeated identities on one connection.
    TestClient guesser(port_);
    ASSERT_TRUE(guesser.handshakeExtended());
    testing::internal::CaptureStderr();
    guesser.sendIdentity("Eve");
    guesser.sendIdentity("Eve");
    // Fewer than the room-answer allowance, which would close the guesser before its lines run out.
    for (int i = 0; i < 40; ++i) {
        RfbSeatToken guess{};
        guess[0] = static_cast<unsigned char>(i + 1);
        guess[1] = static_cast<unsigned char>(i >> 8);
        guesser.sendReclaim(guess);
        guesser.sendIdentity("Eve");
    }
    // A result for each guess shows the server has handled them all before the capture ends.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(guesser.expect(rfbReclaimResult)) << i;
    }
    // Short connections from one address that never get through their handshake.
    for (int i = 0; i < 40; ++i) {
        TestClient bad(port_);
        bad.handshake("RFB 000.000\n");
        bad.close();
    }
    TestClient last(port_, 0, "127.0.0.5");
    last.joinAs("late", rfbJoinModeNoSeat);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_LE(countOf(out, "unknown or expired seat token"), 1u) << out;
    EXPECT_LE(countOf(out, LogLines::kSecondIdentity), 1u) << out;
    EXPECT_LE(countOf(out, "ended by the peer"), 1u) << out;
    // Catches a flood of some other wording: about 120 offences at even 20 bytes each would pass
    // 2000.
    EXPECT_LT(out.size(), 2000u) << out;

    // Its end writes how many were held back.
    testing::internal::CaptureStderr();
    guesser.close();
    // Only `last` is still connected then.
    EXPECT_TRUE(eventually([&] { return server_->openConnections() == 1; }));
    out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("more log lines about client "), std::string::npos) << out;
    ServerLog::setLogLevel(0);
}

} // namespace
