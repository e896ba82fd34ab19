/*
 * Pins how a byte stream is divided into messages, from the table of types up to reading from a
 * source. A small helper builds raw messages; the tests then ask for a type's frame, for the next
 * step while a message is still arriving, for the first message in bytes already held, and for
 * whole messages read one after another from memory. The stepwise and the held-bytes tests expect
 * the same limits: a payload length that is negative or overfills the buffer is bad, an overlong
 * chat is consumed but not delivered, and a type the receiver does not accept costs one byte.
 */
#include "net/MemoryByteSource.h"
#include "net/MessageFraming.h"
#include "net/MessageReader.h"
#include "net/RfbProtocol.h"
#include "net/SendException.h"
#include "util/WireBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// A message of the given type: `header` bytes (zero but the type and, if given, the payload
// length at offset 4), then `payload` bytes of 'p'.
std::vector<char> message(int type, int header, std::optional<int> payloadLength = {}, int payloadBytes = 0)
{
    // payloadLength is what the header claims and payloadBytes is what really follows, so a test
    // can let them disagree: message(rfbChat, 16, 3, 2) claims three payload bytes and holds two,
    // which is an unfinished message.
    std::vector<char> m(static_cast<std::size_t>(header + payloadBytes), 'p');
    std::fill(m.begin(), m.begin() + header, 0);
    m[0] = static_cast<char>(type);
    if (payloadLength) {
        // The length takes bytes 4 to 7, so a caller that gives one needs a header of at least 8
        // bytes. message(rfbPing, 1) gives none and is just the type byte.
        WireBytes::putInt32(&m[4], *payloadLength);
    }
    return m;
}

void append(std::vector<char>& stream, const std::vector<char>& m)
{
    stream.insert(stream.end(), m.begin(), m.end());
}

} // namespace

// The extension's types are in the same table, framed only for a connection that negotiated it.
TEST(MessageFraming, TableHoldsEveryWireTypeWithItsHeaderAndDirections)
{
    struct Row {
        int type;
        int header;
        bool payload;
        bool toServer;
        bool toClient;
        bool extension;
    };
    const Row rows[] = {
        {11, 8, false, true, true, false},   {12, 8, true, true, true, false},
        {13, 23, true, false, true, false},  {15, 19, false, true, false, false},
        {16, 8, false, true, false, false},  {17, 12, true, true, false, false},
        {18, 12, true, false, true, false},  {19, 16, false, true, false, false},
        {22, 12, true, false, true, false},  {23, 16, true, true, true, false},
        {rfbReclaimSeat, 40, false, true, false, true}, {rfbReclaimResult, 12, false, false, true, true},
        {rfbSeatToken, 40, false, false, true, true},   {rfbCutAtPlace, 12, false, true, false, true},
        {rfbChatFrom, 36, true, false, true, true},     {rfbTurnLimit, 12, true, false, true, true},
        {rfbFriendTable, 12, false, true, false, true}, {rfbFriendCode, 24, false, false, true, true},
        {rfbJoinByCode, 16, false, true, false, true},  {rfbJoinByCodeResult, 16, false, false, true, true},
        {rfbRematch, 12, false, true, false, true},     {rfbMatchState, 40, false, false, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        const MessageFrame* f = MessageFraming::frameFor(r.type);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->headerSize, r.header);
        EXPECT_EQ(f->hasPayload, r.payload);
        EXPECT_EQ(f->extension, r.extension);
        for (FrameReceiver who : {FrameReceiver::Server, FrameReceiver::Client}) {
            const bool allowed = who == FrameReceiver::Server ? r.toServer : r.toClient;
            // The last argument says whether the connection negotiated the extension. A base type
            // is found either way in its allowed directions, an extension type only with true.
            EXPECT_EQ(MessageFraming::frameFor(who, r.type, true) != nullptr, allowed);
            EXPECT_EQ(MessageFraming::frameFor(who, r.type, false) != nullptr, allowed && !r.extension);
            if (!r.extension) {
                continue;
            }
            // The zeroed header also means a payload length of 0, so it is a whole message even
            // for types with a payload, such as rfbChatFrom.
            std::vector<char> msg(static_cast<std::size_t>(r.header), 0);
            msg[0] = static_cast<char>(r.type);
            // Without the extra argument the extension counts as not negotiated, so its types are
            // unknown even in their proper direction.
            EXPECT_EQ(MessageFraming::next(who, msg.data(), 1).action, FrameStep::UnknownType);
            EXPECT_EQ(MessageFraming::cut(who, msg.data(), msg.size()).kind, FrameCut::UnknownType);
            if (allowed) {
                EXPECT_EQ(MessageFraming::cut(who, msg.data(), msg.size(), true).kind, FrameCut::Message);
            }
        }
    }
    // 256 + 11 would pass for a ping if the lookup narrowed its argument to a byte, so the whole
    // int has to be compared.
    for (int t : {0, 10, 14, 20, 21, 24, 29, 56, 255, -1, 256 + 11}) {
        EXPECT_EQ(MessageFraming::frameFor(t), nullptr) << t;
        EXPECT_EQ(MessageFraming::frameFor(FrameReceiver::Server, t, true), nullptr) << t;
        EXPECT_EQ(MessageFraming::frameFor(FrameReceiver::Client, t, true), nullptr) << t;
    }
    EXPECT_STREQ(MessageFraming::frameFor(rfbCardMovedToHand)->name, "rfbCardMovedToHand");
}

TEST(MessageFraming, NextStepFollowsHeaderAndPayloadLength)
{
    struct Case {
        const char* what;
        FrameReceiver who;
        std::vector<char> bytes;
        // How many bytes next is told it has, which may be more than the vector holds: "game state
        // whole" says 291 over 23 bytes. These rows need the step to be decided from the header
        // alone.
        int have;
        FrameStep::Action action;
        // Its meaning follows the action: bytes still to read for ReadMore, the full length for
        // Complete, payload bytes to consume for Discard, 1 for UnknownType and 0 for BadLength.
        int count;
    };
    const FrameReceiver S = FrameReceiver::Server;
    const FrameReceiver C = FrameReceiver::Client;
    // A whole message may fill 10000 bytes: after a 12-byte header 9988 payload bytes pass and
    // 9989 do not. Chat has a tighter payload limit of 1000, so 1001 is discarded, but 9985 after
    // its 16-byte header makes 10001 and is a bad length instead.
    const Case cases[] = {
        {"ping type byte", S, message(11, 8), 1, FrameStep::ReadMore, 7},
        {"ping whole", S, message(11, 8), 8, FrameStep::Complete, 8},
        {"card move type byte", S, message(15, 19), 1, FrameStep::ReadMore, 18},
        {"card move whole, offset 4 ignored", S, message(15, 19, 999), 19, FrameStep::Complete, 19},
        {"identity header", S, message(12, 8, 40), 8, FrameStep::ReadMore, 40},
        {"identity whole", S, message(12, 8, 40), 48, FrameStep::Complete, 48},
        {"room list request, empty payload", S, message(17, 12, 0), 12, FrameStep::Complete, 12},
        {"game state to the client", C, message(13, 23, 268), 23, FrameStep::ReadMore, 268},
        {"game state whole", C, message(13, 23, 268), 291, FrameStep::Complete, 291},
        {"room list filling the buffer", C, message(18, 12, 9988), 12, FrameStep::ReadMore, 9988},
        {"room list one byte too long", C, message(18, 12, 9989), 12, FrameStep::BadLength, 0},
        {"negative payload length", S, message(12, 8, -1), 8, FrameStep::BadLength, 0},
        {"most negative payload length", C, message(22, 12, INT32_MIN), 12, FrameStep::BadLength, 0},
        {"chat of 1000 bytes", S, message(23, 16, 1000), 16, FrameStep::ReadMore, 1000},
        {"chat of 1001 bytes is consumed and dropped", C, message(23, 16, 1001), 16,
         FrameStep::Discard, 1001},
        {"chat too long for the buffer", S, message(23, 16, 9985), 16, FrameStep::BadLength, 0},
        {"game state to the server", S, message(13, 23, 0), 1, FrameStep::UnknownType, 1},
        {"card move to the client", C, message(15, 19), 1, FrameStep::UnknownType, 1},
        {"unassigned type", S, message(14, 8), 1, FrameStep::UnknownType, 1},
        {"internal type 10", C, message(10, 8), 1, FrameStep::UnknownType, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FrameStep step = MessageFraming::next(k.who, k.bytes.data(), k.have);
        EXPECT_EQ(step.action, k.action);
        EXPECT_EQ(step.count, k.count);
    }
}

TEST(MessageReader, ReadsAStreamOfWholeMessagesFromMemory)
{
    std::vector<char> stream;
    append(stream, message(12, 8, 40, 40));
    append(stream, message(15, 19));
    append(stream, message(23, 16, 1001, 1001));
    append(stream, message(17, 12, 3, 3));
    append(stream, message(11, 8));
    // A game state goes only to clients, so for the server this one ends the run with an unknown
    // type.
    append(stream, message(13, 23, 0));

    MemoryByteSource source(stream.data(), stream.size());
    std::vector<char> buffer(rfbMaxMessageSize);
    struct Want {
        FrameCut::Kind kind;
        int length;
    };
    // Lengths count header and payload: 8 + 40, 19, 16 + 1001, 12 + 3 and 8. The dropped chat is
    // still consumed in full, or the next read would start inside its text.
    const Want wants[] = {
        {FrameCut::Message, 48}, {FrameCut::Message, 19}, {FrameCut::Dropped, 1017},
        {FrameCut::Message, 15}, {FrameCut::Message, 8},  {FrameCut::UnknownType, 1},
    };
    for (const Want& w : wants) {
        FrameCut r = MessageReader::readOne(FrameReceiver::Server, source, buffer.data());
        EXPECT_EQ(r.kind, w.kind);
        EXPECT_EQ(r.length, w.length);
    }
    // Of the 23 bytes of the game state only the type byte was taken.
    EXPECT_EQ(source.remaining(), 22u) << "nothing is read past an unknown type byte";
}

TEST(MessageReader, ClientSkipsAByteOfAnUnknownTypeAndGoesOn)
{
    // Type 15 goes only to the server and 20 has no row, so both are unknown to a client. Each
    // costs one byte, which puts the third read exactly at the start of the client list.
    std::vector<char> stream = {15, 20};
    append(stream, message(22, 12, 40, 40));
    MemoryByteSource source(stream.data(), stream.size());
    std::vector<char> buffer(rfbMaxMessageSize);
    EXPECT_EQ(MessageReader::readOne(FrameReceiver::Client, source, buffer.data()).kind, FrameCut::UnknownType);
    EXPECT_EQ(MessageReader::readOne(FrameReceiver::Client, source, buffer.data()).kind, FrameCut::UnknownType);
    FrameCut r = MessageReader::readOne(FrameReceiver::Client, source, buffer.data());
    EXPECT_EQ(r.kind, FrameCut::Message);
    EXPECT_EQ(r.length, 52);
    EXPECT_EQ(r.frame->type, rfbClientList);
}

TEST(MessageReader, AStreamThatEndsInsideAMessageThrows)
{
    // These end before any type byte, five bytes into an 8-byte ping, and one byte into a 40-byte
    // payload.
    const std::vector<std::vector<char>> cut = {
        {},
        {11, 0, 0, 0, 0},
        {12, 0, 0, 0, 40, 0, 0, 0, 'x'},
    };
    std::vector<char> buffer(rfbMaxMessageSize);
    for (const auto& bytes : cut) {
        MemoryByteSource source(bytes.data(), bytes.size());
        EXPECT_THROW(MessageReader::readOne(FrameReceiver::Server, source, buffer.data()), SendException);
    }
}

// The server cuts messages out of the bytes it holds, however they arrived: each row is the first
// bytes held and where the first message ends.
TEST(MessageFraming, CutFindsTheFirstMessageOfWhatIsHeld)
{
    std::vector<char> twoPings = message(rfbPing, 8);
    append(twoPings, message(rfbPing, 8));
    // 19 bytes of chat and 8 of OK are held, and the cut must stop at 19.
    std::vector<char> chatAndMore = message(rfbChat, 16, 3, 3);
    append(chatAndMore, message(rfbOk, 8));
    struct Row {
        const char* what;
        std::vector<char> held;
        FrameCut::Kind kind;
        // Where the first message ends, or 0 while bytes are missing. A bad length reports only
        // the header size, 8 or 12, since the claimed payload cannot be counted.
        int length;
    };
    // The row "one byte too long" holds nothing but its header: 8 + 9993 is over 10000, so it is
    // refused at once instead of waiting as Incomplete.
    const Row rows[] = {
        {"one type byte", message(rfbPing, 1), FrameCut::Incomplete, 0},
        {"a whole ping and the next", twoPings, FrameCut::Message, 8},
        {"header without its payload", message(rfbChat, 16, 3, 2), FrameCut::Incomplete, 0},
        {"a chat, then an OK", chatAndMore, FrameCut::Message, 19},
        {"the largest message", message(rfbClientIdentity, 8, 9992, 9992), FrameCut::Message, 10000},
        {"one byte too long", message(rfbClientIdentity, 8, 9993), FrameCut::BadLength, 8},
        {"negative length", message(rfbRequestRoomList, 12, -1), FrameCut::BadLength, 12},
        {"chat over its limit", message(rfbChat, 16, 1001, 1001), FrameCut::Dropped, 1017},
        {"a type only servers send", message(rfbGameState, 23, 0), FrameCut::UnknownType, 1},
        {"an unassigned type", message(14, 8), FrameCut::UnknownType, 1},
    };
    for (const Row& r : rows) {
        const FrameCut cut = MessageFraming::cut(FrameReceiver::Server, r.held.data(), r.held.size());
        EXPECT_EQ(cut.kind, r.kind) << r.what;
        EXPECT_EQ(cut.length, r.length) << r.what;
    }
}
