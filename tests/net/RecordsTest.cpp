/*
 * Pins the wire form of the client record, the client list and the chat line, and the version
 * text. getInBuff writes a message and returns its length, or -1 when it does not fit;
 * parseFromBuff returns the bytes it used, or -1 with the object left as it was. The list is a
 * 12-byte header followed by the same 40-byte records that a single client encodes to. A record's
 * socket belongs to the local connection, so the tests also follow what parsing, copying and
 * assigning do to it.
 */
#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/RfbProtocol.h"
#include "util/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The buffer starts as 0x55 so that a byte the encoder forgets to write shows up instead of
// passing for a zero. The length is checked on every use.
std::vector<char> encode(const RfbClientInfo& c)
{
    std::vector<char> b(sz_rfbClientID, '\x55');
    EXPECT_EQ(c.getInBuff(b.data(), static_cast<int>(b.size())), sz_rfbClientID);
    return b;
}

// The text constructor prints the name, so the output is captured and thrown away. GoogleTest
// allows one stdout capture at a time, so this must not be called while another is open.
RfbClientInfo quiet(int id, const char* name, const char* fbid, int pic)
{
    testing::internal::CaptureStdout();
    RfbClientInfo c(id, name, fbid, pic);
    testing::internal::GetCapturedStdout();
    return c;
}

} // namespace

TEST(RfbClientInfo, EncodesTheFortyByteRecordExactly)
{
    testing::internal::CaptureStdout();
    RfbClientInfo c(7, "Al", "fbid", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "RfbClientInfo::Name = Al\n");

    std::vector<char> b = encode(c);
    // The id is at offset 0, the name at 4 to 19, the second text at 20 to 38 and the picture
    // number in the single byte 39. Everything unused must be zero.
    std::vector<char> want(40, 0);
    want[0] = 7;
    want[4] = 'A';
    want[5] = 'l';
    std::memcpy(&want[20], "fbid", 4);
    want[39] = 3;
    EXPECT_EQ(b, want);
}

TEST(RfbClientInfo, WireTextsAreCutToTheirFieldsAndReadBackToTheFirstZero)
{
    struct Case {
        std::string name;
        std::string fbid;
        std::string nameBack;
        std::string fbidBack;
    };
    // A 16-byte name leaves no room for a zero, so a reader must stop at the field's end as well.
    // The second text is cut at 19 bytes because the next byte is the picture number.
    const std::vector<Case> cases = {
        {"", "", "", ""},
        {"ABCDEFGHIJKLMNOP", "fbid", "ABCDEFGHIJKLMNOP", "fbid"},           // 16 bytes, no zero
        {"ABCDEFGHIJKLMNOPQRST", "fbid", "ABCDEFGHIJKLMNOP", "fbid"},       // 20 bytes -> 16
        {"Bo", "0123456789012345678", "Bo", "0123456789012345678"},         // 19-byte second text
        {"Bo", "01234567890123456789XYZ", "Bo", "0123456789012345678"},     // longer -> 19
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name + "/" + k.fbid);
        // A negative id shows that the sign survives. 300 is 0x12C, of which the one-byte field
        // keeps 0x2C, so 44 is read back.
        RfbClientInfo c = quiet(-3, k.name.c_str(), k.fbid.c_str(), 300);
        std::vector<char> b = encode(c);
        EXPECT_EQ(std::string(&b[4], k.nameBack.size()), k.nameBack);
        EXPECT_EQ(std::string(&b[20], k.fbidBack.size()), k.fbidBack);
        for (std::size_t i = k.nameBack.size(); i < 16; ++i) {
            EXPECT_EQ(b[4 + i], 0) << "name byte " << i;
        }
        for (std::size_t i = k.fbidBack.size(); i < 19; ++i) {
            EXPECT_EQ(b[20 + i], 0) << "fbid byte " << i;
        }
        EXPECT_EQ(static_cast<unsigned char>(b[39]), 300 & 0xFF);
        RfbClientInfo back;
        back.socket = 42;
        ASSERT_EQ(back.parseFromBuff(b.data(), 40), 40);
        EXPECT_EQ(back.clientId, -3);
        EXPECT_EQ(std::string(back.name), k.nameBack);
        EXPECT_EQ(std::string(back.fbid), k.fbidBack);
        EXPECT_EQ(back.profilePicId, 300 & 0xFF);
        EXPECT_EQ(back.socket, 42) << "parsing leaves the connection descriptor alone";
    }
}

TEST(RfbClientInfo, TextConstructorCutsTextsThatWouldOverrunTheirFields)
{
    // In memory each text holds 127 bytes and a closing zero, far more than its wire field; the
    // cut to 16 or 19 bytes happens only on encoding.
    std::string huge(500, 'x');
    RfbClientInfo c = quiet(1, huge.c_str(), huge.c_str(), 0);
    EXPECT_EQ(std::strlen(c.name), 127u);
    EXPECT_EQ(std::strlen(c.fbid), 127u);
    RfbClientInfo none = quiet(2, nullptr, nullptr, 0);
    EXPECT_STREQ(none.name, "");
    EXPECT_STREQ(none.fbid, "");
}

TEST(RfbClientInfo, CopiesNeverCarryTheConnectionDescriptor)
{
    RfbClientInfo server = quiet(9, "Cy", "fbid", 4);
    server.socket = 9;

    RfbClientInfo copy(server);
    EXPECT_EQ(copy.clientId, 9);
    EXPECT_STREQ(copy.name, "Cy");
    EXPECT_STREQ(copy.fbid, "fbid");
    EXPECT_EQ(copy.profilePicId, 4);
    EXPECT_EQ(copy.socket, -1);

    // Assignment differs from copy construction: a new copy starts with -1, while an assigned
    // record takes over the data but keeps the socket it had.
    RfbClientInfo assigned(11);
    assigned.socket = 11;
    assigned = server;
    EXPECT_EQ(assigned.clientId, 9);
    EXPECT_STREQ(assigned.name, "Cy");
    EXPECT_EQ(assigned.socket, 11) << "an assigned record keeps its own connection";
}

TEST(RfbClientInfo, ShortBufferIsRejectedAndTheRecordUnchanged)
{
    RfbClientInfo c = quiet(5, "Di", "fbid", 1);
    std::vector<char> b = encode(quiet(8, "Ed", "x", 2));
    // One byte short of a record. The refusal has to come before any field is stored, as the
    // checks below expect the old values.
    EXPECT_EQ(c.parseFromBuff(b.data(), 39), -1);
    EXPECT_EQ(c.parseFromBuff(nullptr, 40), -1);
    EXPECT_EQ(c.clientId, 5);
    EXPECT_STREQ(c.name, "Di");
    EXPECT_EQ(c.profilePicId, 1);
}

namespace {

// Builds n records with ids from 100, names from P0 and picture numbers from 0, so a record's
// position can be told from its contents. One capture spans the whole loop, because each
// constructor prints.
RFBClientListClass listOf(int n)
{
    RFBClientListClass list;
    testing::internal::CaptureStdout();
    for (int i = 0; i < n; ++i) {
        list.addClient(RfbClientInfo(100 + i, ("P" + std::to_string(i)).c_str(), "fbid", i));
    }
    testing::internal::GetCapturedStdout();
    return list;
}

} // namespace

TEST(RFBClientListClass, EncodesTheWholeClientListMessage)
{
    RFBClientListClass three = listOf(3);
    three.clients[1].socket = 77;
    std::vector<char> b(rfbMaxMessageSize, '\x55');
    // 12 + 3 x 40 = 132. The number at offset 4 counts the record bytes (120) and the one at
    // offset 8 the records.
    ASSERT_EQ(three.getInBuff(b.data(), rfbMaxMessageSize), 132);
    EXPECT_EQ(b[0], 22);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(WireBytes::getInt32(&b[4]), 120);
    EXPECT_EQ(WireBytes::getInt32(&b[8]), 3);
    for (int i = 0; i < 3; ++i) {
        std::vector<char> rec(b.begin() + 12 + 40 * i, b.begin() + 52 + 40 * i);
        EXPECT_EQ(rec, encode(three.clients[static_cast<std::size_t>(i)]));
    }

    RFBClientListClass empty;
    std::vector<char> e(rfbMaxMessageSize, '\x55');
    ASSERT_EQ(empty.getInBuff(e.data(), rfbMaxMessageSize), 12);
    EXPECT_EQ(std::vector<char>(e.begin(), e.begin() + 12),
              std::vector<char>({22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RFBClientListClass, ParsingReplacesTheRecordsHeld)
{
    std::vector<char> b(rfbMaxMessageSize);
    RFBClientListClass two = listOf(2);
    ASSERT_EQ(two.getInBuff(b.data(), rfbMaxMessageSize), 92);

    RFBClientListClass target = listOf(5);
    // Five records were held and two arrive: parsing replaces the list, and the count and the
    // vector's size must stay equal.
    ASSERT_EQ(target.parseFromBuff(b.data(), 92), 92);
    ASSERT_EQ(target.count, 2);
    ASSERT_EQ(target.clients.size(), 2u);
    EXPECT_EQ(target.clients[0].clientId, 100);
    EXPECT_STREQ(target.clients[1].name, "P1");

    RFBClientListClass empty;
    ASSERT_EQ(empty.getInBuff(b.data(), rfbMaxMessageSize), 12);
    // An empty list is a valid message and clears the target; it is not treated as a failure.
    ASSERT_EQ(target.parseFromBuff(b.data(), 12), 12);
    EXPECT_EQ(target.count, 0);
    EXPECT_TRUE(target.clients.empty());

    RFBClientListClass copy = listOf(1);
    copy = two;
    EXPECT_EQ(copy.count, 2);
    EXPECT_EQ(copy.clients[1].clientId, 101);
}

TEST(RFBClientListClass, AssignedRecordsNeverKeepAConnectionDescriptor)
{
    RFBClientListClass server = listOf(2);
    server.clients[0].socket = 7;
    RFBClientListClass target = listOf(3);
    for (RfbClientInfo& c : target.clients) {
        // Assigning a record keeps the target's socket, so copying the list element by element
        // over these records would leave 77 in them. The list has to end up with -1 in every
        // record all the same.
        c.socket = 77;
    }
    target = server;
    ASSERT_EQ(target.count, 2);
    ASSERT_EQ(target.clients.size(), 2u);
    for (const RfbClientInfo& c : target.clients) {
        EXPECT_EQ(c.socket, -1) << "record " << c.clientId;
    }
    EXPECT_STREQ(target.clients[1].name, "P1");
    RFBClientListClass copied(server);
    EXPECT_EQ(copied.clients[0].socket, -1);
}

TEST(RFBClientListClass, ListsThatRunPastTheBytesGivenAreRejected)
{
    std::vector<char> b(rfbMaxMessageSize);
    RFBClientListClass three = listOf(3);
    ASSERT_EQ(three.getInBuff(b.data(), rfbMaxMessageSize), 132);

    struct Case {
        const char* what;
        int count;
        int length;
    };
    // A count of 4 needs 172 bytes where 132 are given. 0x7FFFFFFF x 40 wraps to -40 in 32 bits,
    // which would slip past a plain "too long" comparison, so the count has to be checked without
    // that overflow.
    const Case cases[] = {
        {"last record cut short", 3, 131},
        {"header cut short", 3, 11},
        {"count beyond the records", 4, 132},
        {"negative count", -1, 132},
        {"count that overflows 40 x count", 0x7FFFFFFF, 132},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Only the count is overwritten; the length at offset 4 still says 120.
        WireBytes::putInt32(&b[8], k.count);
        RFBClientListClass target = listOf(2);
        EXPECT_EQ(target.parseFromBuff(b.data(), k.length), -1);
        EXPECT_EQ(target.count, 2);
        EXPECT_EQ(target.clients.size(), 2u);
        EXPECT_EQ(target.clients[0].clientId, 100);
    }
}

TEST(RFBClientListClass, EncodingRefusesAListThatDoesNotFitTheBuffer)
{
    std::vector<char> b(rfbMaxMessageSize);
    // 249 records take 9972 bytes and fit; 250 would take 10012 and are refused whole, not
    // shortened.
    EXPECT_EQ(listOf(249).getInBuff(b.data(), rfbMaxMessageSize), 12 + 40 * 249);
    std::vector<char> untouched(16, '\x55');
    EXPECT_EQ(listOf(250).getInBuff(b.data(), rfbMaxMessageSize), -1);
    // One record needs 52 bytes and 16 are offered. The room is checked before the first write, so
    // the buffer keeps its filler.
    EXPECT_EQ(listOf(1).getInBuff(untouched.data(), 16), -1);
    EXPECT_EQ(untouched, std::vector<char>(16, '\x55'));
}

TEST(RfbChatMsgClass, EncodesTheWholeChatMessage)
{
    RfbChatMsgClass hi;
    hi.word1 = 6;
    hi.word2 = -2;
    hi.text = "hi";
    std::vector<char> b(rfbMaxMessageSize, '\x55');
    // 16 header bytes, two letters and a zero. The payload length 3 includes that zero, and -2 is
    // written low byte first as FE FF FF FF.
    ASSERT_EQ(hi.getInBuff(b.data(), rfbMaxMessageSize), 19);
    std::vector<char> want = {23, 0, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0, -2, -1, -1, -1, 'h', 'i', 0};
    EXPECT_EQ(std::vector<char>(b.begin(), b.begin() + 19), want);

    RfbChatMsgClass empty;
    // An empty text still has a payload of one byte, its zero.
    ASSERT_EQ(empty.getInBuff(b.data(), rfbMaxMessageSize), 17);
    EXPECT_EQ(WireBytes::getInt32(&b[4]), 1);
    EXPECT_EQ(b[16], 0);

    RfbChatMsgClass back;
    back.text = "old";
    ASSERT_EQ(back.parseFromBuff(b.data(), 17), 17);
    EXPECT_EQ(back.text, "");
}

TEST(RfbChatMsgClass, AcceptsPayloadsUpToOneThousandBytes)
{
    std::vector<char> b(rfbMaxMessageSize);
    RfbChatMsgClass line;
    line.word1 = 12;
    line.word2 = 34;
    // 999 letters and the zero make exactly the 1000 payload bytes allowed, 1016 with the header.
    line.text = std::string(999, 'a');
    ASSERT_EQ(line.getInBuff(b.data(), rfbMaxMessageSize), 1016);

    RfbChatMsgClass back;
    ASSERT_EQ(back.parseFromBuff(b.data(), 1016), 1016);
    EXPECT_EQ(back.text, line.text);
    EXPECT_EQ(back.word1, 12);
    EXPECT_EQ(back.word2, 34);

    // One letter more makes 1001. The encoder still writes the message, and it is the parser that
    // refuses it, so a sender learns nothing from getInBuff.
    line.text.push_back('b');
    ASSERT_EQ(line.getInBuff(b.data(), rfbMaxMessageSize), 1017);
    RfbChatMsgClass refused;
    refused.text = "kept";
    EXPECT_EQ(refused.parseFromBuff(b.data(), 1017), -1);
    EXPECT_EQ(refused.text, "kept");
}

TEST(RfbChatMsgClass, BrokenMessagesAreRejectedAndTheLineUnchanged)
{
    std::vector<char> b(rfbMaxMessageSize);
    RfbChatMsgClass line;
    line.word1 = 1;
    line.text = "hello";
    ASSERT_EQ(line.getInBuff(b.data(), rfbMaxMessageSize), 22);

    struct Case {
        const char* what;
        int payload;
        int length;
    };
    // The message needs 16 + 6 = 22 bytes, so 21 is too few, and a payload of 7 would end at 23.
    // With 15 bytes not even the header is there.
    const Case cases[] = {
        {"text cut short", 6, 21},
        {"header cut short", 6, 15},
        {"negative payload length", -1, 22},
        {"payload length past the bytes", 7, 22},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WireBytes::putInt32(&b[4], k.payload);
        RfbChatMsgClass target;
        // Both a number and the text are marked, so a parser that stored the header before
        // checking the payload would be caught.
        target.word1 = 9;
        target.text = "kept";
        EXPECT_EQ(target.parseFromBuff(b.data(), k.length), -1);
        EXPECT_EQ(target.word1, 9);
        EXPECT_EQ(target.text, "kept");
    }
}

TEST(RfbChatMsgClass, TextEndsAtTheFirstZeroOfThePayload)
{
    const char msg[] = {23, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 'c', 'd', 0};
    RfbChatMsgClass line;
    // All 22 bytes count as used although the text ends after two letters; the rest of the payload
    // is skipped and not left for the next message.
    ASSERT_EQ(line.parseFromBuff(msg, sizeof msg), 22);
    EXPECT_EQ(line.text, "ab");

    // A payload without any zero byte still yields its bytes and nothing beyond them.
    const char unterminated[] = {23, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'x', 'y', 'z'};
    // 19 bytes are given but the payload is 2, so 18 are used and the 'z' is left alone.
    ASSERT_EQ(line.parseFromBuff(unterminated, sizeof unterminated), 18);
    EXPECT_EQ(line.text, "xy");
}

TEST(RfbProtocol, VersionMessageIsTwelveBytesWithoutATerminator)
{
    // The text is sent as exactly 12 bytes ending in the newline, so the string must not count a
    // closing zero.
    std::string v = RfbProtocol::versionMessage();
    EXPECT_EQ(v, std::string("RFB 003.008\n"));
    EXPECT_EQ(v.size(), 12u);
    EXPECT_TRUE(RfbProtocol::isSameVersion("RFB 003.008\n"));
    EXPECT_FALSE(RfbProtocol::isSameVersion("RFB 003.007\n"));
}
