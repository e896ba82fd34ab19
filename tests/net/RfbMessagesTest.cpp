/*
 * These tests pin the wire format of the messages that RfbMessages writes and reads, byte by byte.
 * Each one writes a message into a char buffer, compares the bytes with a literal list and, where
 * a reader exists, reads the same buffer back. The buffers start out filled with 0x55, so a byte
 * that a writer leaves untouched shows up as a difference instead of passing for a zero.
 */
#include "net/MsgType.h"
#include "net/RfbClientInfo.h"
#include "net/RfbMessages.h"
#include "net/RfbProtocol.h"
#include "util/WireBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes ints so that a list can mix values such as 0x50 and -61; each is cut to one char, and -61
// stands for the byte 0xC3.
std::vector<char> bytes(std::initializer_list<int> values)
{
    std::vector<char> v;
    for (int x : values) {
        v.push_back(static_cast<char>(x));
    }
    return v;
}

// Keeps as many bytes as the writer says it wrote, so the comparison checks the returned length
// along with the content. The writer must return a count from 0 to 64.
std::vector<char> written(int (*write)(char*))
{
    std::vector<char> b(64, '\x55');
    b.resize(static_cast<std::size_t>(write(b.data())));
    return b;
}

} // namespace

TEST(RfbMessages, FixedMessagesHaveTheirExactBytes)
{
    EXPECT_EQ(written(RfbMessages::writePing), bytes({11, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(written(RfbMessages::writeOk), bytes({16, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(written(RfbMessages::writeRequestRoomList), bytes({17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    std::vector<char> b(64, '\x55');
    // Integers travel low byte first: room 300 is 1 * 256 + 44, hence 44, 1, 0, 0 at the end.
    ASSERT_EQ(RfbMessages::writeRequestJoinRoom(b.data(), 2, 300), 16);
    EXPECT_EQ(std::vector<char>(b.begin(), b.begin() + 16),
              bytes({19, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 44, 1, 0, 0}));
    RfbJoinRequest join = RfbMessages::readRequestJoinRoom(b.data());
    EXPECT_EQ(join.mode, 2);
    EXPECT_EQ(join.roomId, 300);

    RfbCardMove move;
    move.fromHandId = 4;
    move.toHandId = -8;
    // The card id has a single byte on the wire, so 308 arrives as 308 - 256 = 52 and is read back
    // as 52.
    move.cardId = 52 + 256;
    move.faceUpForOwner = true;
    ASSERT_EQ(RfbMessages::writeCardMoved(b.data(), move), 19);
    EXPECT_EQ(std::vector<char>(b.begin(), b.begin() + 19),
              bytes({15, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, -8, -1, -1, -1, 52, 0, 1}));
    RfbCardMove back = RfbMessages::readCardMoved(b.data());
    EXPECT_EQ(back.fromHandId, 4);
    EXPECT_EQ(back.toHandId, -8);
    EXPECT_EQ(back.cardId, 52);
    EXPECT_FALSE(back.faceUpForAll);
    EXPECT_TRUE(back.faceUpForOwner);
}

TEST(RfbMessages, ClientIdentityIsTheHeaderAndTheRecord)
{
    testing::internal::CaptureStdout();
    RfbClientInfo me(5, "Al", "fbid", 3);
    testing::internal::GetCapturedStdout();
    std::vector<char> b(64, '\x55');
    // 48 bytes are the 8-byte header and the 40-byte record; the header's length at offset 4
    // counts the record alone.
    ASSERT_EQ(RfbMessages::writeClientIdentity(b.data(), me), 48);
    EXPECT_EQ(std::vector<char>(b.begin(), b.begin() + 8), bytes({12, 0, 0, 0, 40, 0, 0, 0}));
    std::vector<char> record(40);
    me.getInBuff(record.data(), 40);
    EXPECT_EQ(std::vector<char>(b.begin() + 8, b.begin() + 48), record);

    RfbClientInfo back;
    ASSERT_TRUE(RfbMessages::readClientIdentity(b.data(), 48, back));
    EXPECT_EQ(back.clientId, 5);
    EXPECT_STREQ(back.name, "Al");
    // A record cut short is refused and leaves the target as it was.
    RfbClientInfo untouched;
    // Nothing at all, a header one byte short, a header without its record, and a record missing
    // its last byte.
    for (int length : {0, 7, 8, 47}) {
        EXPECT_FALSE(RfbMessages::readClientIdentity(b.data(), length, untouched)) << length;
        EXPECT_EQ(untouched.clientId, 0) << length;
    }
}

// The header writer exists to send lengths no peer should; everything but type and length is zero.
TEST(RfbMessages, HeaderCarriesAnyTypeAndLength)
{
    std::vector<char> b(64, '\x55');
    ASSERT_EQ(RfbMessages::writeHeader(b.data(), rfbChat, 16, 50000), 16);
    // 50000 is 0xC350, so the low byte 0x50 comes first and 0xC3 follows, which is -61 as a signed
    // char.
    EXPECT_EQ(std::vector<char>(b.begin(), b.begin() + 16), bytes({23, 0, 0, 0, 0x50, -61, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(RfbMessages::readPayloadLength(b.data()), 50000);
    ASSERT_EQ(RfbMessages::writeHeader(b.data(), rfbClientIdentity, 8, -1), 8);
    EXPECT_EQ(RfbMessages::readPayloadLength(b.data()), -1);
}

TEST(RfbMessages, RoomListHoldsAtMost37EntriesOf264Bytes)
{
    std::vector<char> b(rfbMaxMessageSize, '\x55');
    ASSERT_EQ(RfbMessages::writeRoomList(b.data(), rfbMaxMessageSize, {}), 12);
    EXPECT_EQ(std::vector<char>(b.begin(), b.begin() + 12), bytes({18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    std::vector<RfbRoomEntry> rooms(40);
    for (int i = 0; i < 40; ++i) {
        rooms[static_cast<std::size_t>(i)].roomId = i + 1;
        rooms[static_cast<std::size_t>(i)].numClients = i % 3;
    }
    rooms[0].text1 = std::string(200, 't');
    // Forty rooms are offered and 37 written: 12 + 37 * 264 = 9780 bytes.
    ASSERT_EQ(RfbMessages::writeRoomList(b.data(), rfbMaxMessageSize, rooms), 12 + 37 * 264);
    EXPECT_EQ(WireBytes::getInt32(&b[4]), 37 * 264);
    EXPECT_EQ(WireBytes::getInt32(&b[8]), 37);
    const char* first = &b[12];
    EXPECT_EQ(WireBytes::getInt32(first), 1);
    EXPECT_EQ(std::string(first + 8, 128), std::string(128, 't')) << "cut to its field";
    EXPECT_EQ(std::string(first + 136, 128), std::string(128, '\0'));
    const char* last = &b[12 + 36 * 264];
    EXPECT_EQ(WireBytes::getInt32(last), 37);
    EXPECT_EQ(WireBytes::getInt32(last + 4), 36 % 3);

    // The buffer is one byte too small for a third entry, so two whole entries are written and
    // none in part.
    EXPECT_EQ(RfbMessages::writeRoomList(b.data(), 12 + 2 * 264 + 263, rooms), 12 + 2 * 264)
        << "only what fits the buffer";
    // Even an empty list needs 12 bytes; with 11 the writer reports -1.
    EXPECT_EQ(RfbMessages::writeRoomList(b.data(), 11, rooms), -1);
}
