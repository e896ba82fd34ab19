/*
 * Pins the byte layout of the extension's wire messages and checks that each reads back to what
 * was written. A writer fills the caller's buffer and returns the length. The writers of
 * variable-length messages also take the buffer's size and return -1 when the message does not
 * fit, and their readers take a length and leave the target alone when they refuse. Numbers are
 * four bytes, low byte first, behind a type byte at offset 0. Written chat and turn-limit messages
 * also go through MessageFraming::cut, so the writer's length and the framer's must agree.
 */
#include "net/MessageFraming.h"
#include "net/MsgType.h"
#include "net/RfbExtensionMessages.h"
#include "net/RfbProtocol.h"
#include "util/WireBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every byte gets a different value, so a token that is shifted, cut or overlapped on the wire
// cannot compare equal.
RfbSeatToken sampleToken()
{
    RfbSeatToken token;
    for (std::size_t i = 0; i < token.size(); ++i) {
        token[i] = static_cast<unsigned char>(0xA0 + i);
    }
    return token;
}

// The explicit length keeps zero bytes in the result; building the string from the pointer alone
// would stop at the first one.
std::string bytesOf(const char* at, int length)
{
    return std::string(at, static_cast<std::size_t>(length));
}

} // namespace

TEST(ExtensionVersion, ServerOffersNineAndBothTextsAreTold)
{
    EXPECT_EQ(RfbProtocol::extendedVersionMessage(), std::string("RFB 003.009\n"));
    EXPECT_EQ(RfbProtocol::versionOf("RFB 003.008\n"), ProtocolVersion::Base);
    EXPECT_EQ(RfbProtocol::versionOf("RFB 003.009\n"), ProtocolVersion::Extended);
    // Near misses: an older and a newer number, a wrong line end and wrong letter case. Only an
    // exact match of the whole text counts as a known version.
    for (const char* other : {"RFB 003.007\n", "RFB 003.010\n", "RFB 003.009\r", "rfb 003.009\n"}) {
        EXPECT_EQ(RfbProtocol::versionOf(other), ProtocolVersion::Other) << other;
    }
    // A base client compares against its own text only: the offer is a mismatch it logs and ignores.
    EXPECT_FALSE(RfbProtocol::isSameVersion(RfbProtocol::extendedVersionMessage().data()));
}

TEST(ExtensionMessages, FixedMessagesHaveTheirBytesAndReadBack)
{
    char buf[64];
    const RfbSeatToken token = sampleToken();

    ASSERT_EQ(RfbExtensionMessages::writeReclaimSeat(buf, token), 40);
    // 0x1e is type 30, and the number at offset 4 is zero. The token follows at offset 8, so its
    // 32 bytes end at offset 39 and the message is 40 long.
    EXPECT_EQ(bytesOf(buf, 8), std::string("\x1e\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(static_cast<unsigned char>(buf[8]), 0xA0);
    EXPECT_EQ(static_cast<unsigned char>(buf[39]), 0xA0 + 31);
    EXPECT_EQ(RfbExtensionMessages::readReclaimSeat(buf), token);

    ASSERT_EQ(RfbExtensionMessages::writeSeatToken(buf, token), 40);
    EXPECT_EQ(buf[0], 32);
    EXPECT_EQ(WireBytes::getInt32(buf + 4), 0);
    EXPECT_EQ(RfbExtensionMessages::readSeatToken(buf), token);

    ASSERT_EQ(RfbExtensionMessages::writeCutAtPlace(buf, 51), 12);
    // 0x21 is type 33, and 0x33 at offset 8 is the place 51. The length 12 is passed because the
    // literal contains zeros.
    EXPECT_EQ(bytesOf(buf, 12), std::string("\x21\0\0\0\0\0\0\0\x33\0\0\0", 12));
    // The place travels as a full signed number: -1 and a million come back unchanged, so no range
    // is enforced here.
    for (int place : {0, 51, -1, 1000000}) {
        RfbExtensionMessages::writeCutAtPlace(buf, place);
        EXPECT_EQ(RfbExtensionMessages::readCutAtPlace(buf), place);
    }

    struct Result {
        RfbReclaimResult result;
        int wire;
    };
    // Ties each enumerator to its wire number, so reordering the enum cannot silently change what
    // the peer reads.
    for (const Result& r : {Result{RfbReclaimResult::NotKept, 0}, Result{RfbReclaimResult::GivenBack, 1},
                            Result{RfbReclaimResult::StillConnected, 2}, Result{RfbReclaimResult::NotFromHere, 3}}) {
        ASSERT_EQ(RfbExtensionMessages::writeReclaimResult(buf, r.result), 12);
        EXPECT_EQ(buf[0], 31);
        EXPECT_EQ(WireBytes::getInt32(buf + 8), r.wire);
        EXPECT_EQ(RfbExtensionMessages::readReclaimResult(buf), r.result);
    }
    // A number this side does not know is no seat given back.
    WireBytes::putInt32(buf + 8, 7);
    EXPECT_EQ(RfbExtensionMessages::readReclaimResult(buf), RfbReclaimResult::NotKept);
}

TEST(ExtensionMessages, ChatFromCarriesItsSenderAndFramesAsItSays)
{
    char buf[rfbMaxMessageSize];
    RfbChatFrom line;
    line.word1 = 4;
    line.word2 = 4;
    line.senderId = 9;
    line.senderName = "Ann";
    line.text = "hi";
    // 36 header bytes plus a payload of 3: "hi" and its closing zero. The sender's id is at offset
    // 16, the name fills offsets 20 to 35 padded with zeros, and the text starts at 36.
    ASSERT_EQ(RfbExtensionMessages::writeChatFrom(buf, sizeof buf, line), 39);
    EXPECT_EQ(buf[0], 34);
    EXPECT_EQ(WireBytes::getInt32(buf + 4), 3);
    EXPECT_EQ(WireBytes::getInt32(buf + 16), 9);
    EXPECT_EQ(bytesOf(buf + 20, 16), std::string("Ann\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(bytesOf(buf + 36, 3), std::string("hi\0", 3));
    // The last argument admits extension types; without it this type would be cut as unknown.
    const FrameCut cut = MessageFraming::cut(FrameReceiver::Client, buf, 39, true);
    EXPECT_EQ(cut.kind, FrameCut::Message);
    EXPECT_EQ(cut.length, 39);

    RfbChatFrom back;
    ASSERT_TRUE(RfbExtensionMessages::readChatFrom(buf, 39, back));
    EXPECT_EQ(back.word1, 4);
    EXPECT_EQ(back.word2, 4);
    EXPECT_EQ(back.senderId, 9);
    EXPECT_EQ(back.senderName, "Ann");
    EXPECT_EQ(back.text, "hi");

    // A 16-byte name fills its field without a zero; a longer one is cut; the operator has none.
    line.senderName = "ABCDEFGHIJKLMNOPQRST";
    line.senderId = rfbChatFromOperator;
    RfbExtensionMessages::writeChatFrom(buf, sizeof buf, line);
    ASSERT_TRUE(RfbExtensionMessages::readChatFrom(buf, 39, back));
    EXPECT_EQ(back.senderName, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(back.senderId, -1);

    // Longer than a reader accepts: cut to 999 bytes and its zero, never dropped on the way.
    line.text = std::string(5000, 'x');
    const int length = RfbExtensionMessages::writeChatFrom(buf, sizeof buf, line);
    ASSERT_EQ(length, 36 + 1000);
    EXPECT_EQ(MessageFraming::cut(FrameReceiver::Client, buf, static_cast<std::size_t>(length), true).kind,
              FrameCut::Message);
    ASSERT_TRUE(RfbExtensionMessages::readChatFrom(buf, length, back));
    EXPECT_EQ(back.text.size(), 999u);
    // The shortened message still needs 1036 bytes. With room for only 100 the writer refuses
    // instead of cutting the text further.
    EXPECT_EQ(RfbExtensionMessages::writeChatFrom(buf, 100, line), -1);
}

TEST(ExtensionMessages, BrokenChatFromAndTurnLimitLeaveTheTargetAlone)
{
    char buf[256] = {};
    RfbChatFrom line;
    line.text = "kept";
    buf[0] = 34;
    struct Case {
        const char* what;
        int payload;
        int length;
    };
    // The header alone is 36 bytes, so 20 is too short, and a payload of 10 needs 46 where 40 are
    // given. A zero payload is refused too, since even an empty text has its closing zero. The
    // negative row supplies 60 bytes, so only the sign can be at fault.
    for (const Case& k : {Case{"shorter than the header", 1, 20}, Case{"payload past the bytes", 10, 40},
                          Case{"empty payload", 0, 36}, Case{"negative payload", -3, 60}}) {
        SCOPED_TRACE(k.what);
        WireBytes::putInt32(buf + 4, k.payload);
        EXPECT_FALSE(RfbExtensionMessages::readChatFrom(buf, k.length, line));
        EXPECT_EQ(line.text, "kept");
    }

    std::vector<RfbTurnLimitEntry> entries{{1, 2, 3}};
    const std::vector<RfbTurnLimitEntry> before = entries;
    buf[0] = 35;
    struct Limit {
        const char* what;
        int payload;
        int count;
        int length;
    };
    // An entry takes 12 bytes, so a count of 2 needs 12 + 24 = 36 bytes. In the negative row,
    // length and count agree (-1 x 12 = -12) and there are bytes enough, so the sign itself has to
    // be checked.
    for (const Limit& k : {Limit{"count past the bytes", 24, 2, 24}, Limit{"length and count disagree", 12, 2, 36},
                           Limit{"negative count", -12, -1, 36}, Limit{"no header", 0, 0, 8}}) {
        SCOPED_TRACE(k.what);
        WireBytes::putInt32(buf + 4, k.payload);
        WireBytes::putInt32(buf + 8, k.count);
        EXPECT_FALSE(RfbExtensionMessages::readTurnLimit(buf, k.length, entries));
        EXPECT_EQ(entries, before);
    }
}

TEST(ExtensionMessages, TurnLimitListsEverySeatWaitedOn)
{
    char buf[128];
    // 66012 does not fit in 16 bits, so the read back below fails if a seat number is narrowed on
    // the way.
    const std::vector<RfbTurnLimitEntry> two{{7, 42, 60}, {66012, 0, 60}};
    ASSERT_EQ(RfbExtensionMessages::writeTurnLimit(buf, sizeof buf, two), 36);
    EXPECT_EQ(buf[0], 35);
    EXPECT_EQ(WireBytes::getInt32(buf + 4), 24);
    EXPECT_EQ(WireBytes::getInt32(buf + 8), 2);
    EXPECT_EQ(WireBytes::getInt32(buf + 12), 7);
    EXPECT_EQ(WireBytes::getInt32(buf + 16), 42);
    EXPECT_EQ(WireBytes::getInt32(buf + 20), 60);
    EXPECT_EQ(MessageFraming::cut(FrameReceiver::Client, buf, 36, true).length, 36);
    std::vector<RfbTurnLimitEntry> back;
    ASSERT_TRUE(RfbExtensionMessages::readTurnLimit(buf, 36, back));
    EXPECT_EQ(back, two);

    // No limit running: the empty list.
    ASSERT_EQ(RfbExtensionMessages::writeTurnLimit(buf, sizeof buf, {}), 12);
    ASSERT_TRUE(RfbExtensionMessages::readTurnLimit(buf, 12, back));
    // The vector still held two entries from the read above: a successful read replaces the list
    // and does not add to it.
    EXPECT_TRUE(back.empty());
    EXPECT_EQ(RfbExtensionMessages::writeTurnLimit(buf, 20, two), -1);
}
