/*
 * Holds the message codec to its wire format from both sides: records are encoded, cut out by the
 * framing, decoded and encoded again, and some are also compared with literal bytes. One list with
 * a filled-in record per type feeds both the round trip and the cut-short test. The other tests
 * check the table shared with the framing and what must not decode: short bytes, counts the
 * payload cannot back, and types the receiver or the connection does not accept.
 */
#include "model/HandIds.h"
#include "net/MessageCodec.h"
#include "util/WireBytes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The span only views the string. A temporary such as bytes + "tail" lives to the end of the full
// expression, long enough for the decode call, but a span kept beyond that would dangle.
std::span<const char> spanOf(const std::string& bytes)
{
    return std::span<const char>(bytes.data(), bytes.size());
}

// One filled-in record of every type of the table.
std::vector<RfbMessage> oneOfEach()
{
    RfbClientIdentityMsg identity;
    identity.client = RfbClientInfo(7, "Ann", "fb-ann", 3);
    RfbGameStateMsg state;
    state.state.createNewHandWithId(7, true, false);
    state.state.setGameStage(STAGE_PEGGING);
    RfbCardMovedMsg move;
    move.fromHandId = 7;
    move.toHandId = HAND_TABLE;
    move.cardId = 52;
    move.faceUpForAll = true;
    RfbRoomListMsg rooms;
    // Two rooms, so that a buffer one byte too small still has space for the first and the
    // round-trip test can see a partial list.
    rooms.rooms = {{1, 2, "one", ""}, {5, 0, "", "five"}};
    RfbRequestJoinRoomMsg join;
    join.mode = rfbJoinModeOpponent;
    join.roomId = 5;
    RfbClientListMsg list;
    list.list.addClient(RfbClientInfo(7, "Ann", "", 1));
    list.list.addClient(RfbClientInfo(66001, "Bot", "", 2));
    RfbChatMsg chat;
    chat.line.word1 = 4;
    chat.line.text = "hi";
    RfbReclaimSeatMsg reclaim;
    reclaim.token.fill(0xAB);
    RfbReclaimResultMsg result;
    result.result = RfbReclaimResult::StillConnected;
    RfbSeatTokenMsg token;
    token.token.fill(0x11);
    RfbCutAtPlaceMsg cut;
    cut.place = 17;
    RfbChatFromMsg from;
    from.word1 = 1;
    from.senderId = 7;
    from.senderName = "Ann";
    from.text = "well played";
    RfbTurnLimitMsg limits;
    limits.entries = {{7, 12, 30}, {8, 3, 20}};
    RfbFriendTableMsg friendTable;
    friendTable.action = RfbFriendTableAction::PlayComputer;
    RfbFriendCodeMsg code;
    code.state = RfbFriendCodeState::Open;
    code.secondsLeft = 600;
    code.code = "K7QZ2";
    RfbJoinByCodeMsg byCode;
    byCode.code = "K7QZ2";
    RfbJoinByCodeResultMsg byCodeResult;
    byCodeResult.result = RfbJoinByCodeResult::TooManyTries;
    byCodeResult.waitSeconds = 42;
    RfbRematchMsg rematch;
    rematch.again = false;
    RfbMatchStateMsg match;
    match.stage = RfbMatchStage::Asking;
    match.secondsLeft = 30;
    match.seats = {RfbMatchSeat{7, 2, true}, RfbMatchSeat{8, 1, false}};
    RfbKeyChallengeMsg challenge;
    challenge.challenge.fill(0x5A);
    RfbKeyProofMsg proof;
    proof.publicKey.fill(0x01);
    proof.signature.fill(0xFE);
    RfbKeyResultMsg keyResult;
    keyResult.result = RfbKeyResult::NoChallenge;
    RfbLeaderboardMsg board;
    board.own = {7, 1480, 120, 3, 1, "Ann"};
    board.entries = {{1, 1712, 60, 40, 31, "Best"}, {2, 1650, 80, 12, 9, "a sixteen-byte-n"}};
    RfbDealRecordedMsg recorded;
    recorded.gameNumber = 12345;
    recorded.dealNumber = 6;
    RfbGoToServerMsg goTo;
    goTo.ticket.fill(0x5A);
    goTo.port = 7001;
    goTo.host = "game-a.example.org";
    RfbPresentTicketMsg present;
    present.ticket.fill(0x5A);
    RfbTicketResultMsg ticketResult;
    ticketResult.result = RfbTicketResult::Unavailable;
    // A new message type has to be added here by hand before the round-trip and cut-short tests
    // run on it.
    return {RfbPingMsg{}, identity,   state,  move,         RfbOkMsg{}, RfbRequestRoomListMsg{}, rooms,
            join,         list,       chat,   reclaim,      result,     token,                   cut,
            from,         limits,     friendTable, code,    byCode,     byCodeResult,            rematch,
            match,        challenge,  proof,  keyResult,    RfbLeaderboardRequestMsg{}, board,    recorded,
            goTo,         present,    ticketResult};
}

} // namespace

TEST(MessageCodec, TheTableHasOneRowPerTypeAndNamesThemAsTheLogDoes)
{
    std::set<int> types;
    std::set<std::string> names;
    for (const MessageFrame& row : MessageCodec::rows()) {
        // insert reports false in second for a value already in the set, so a type or name used
        // twice fails at its own row.
        EXPECT_TRUE(types.insert(row.type).second) << row.name;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Addresses are compared, not contents: both lookups must return this very row, not a copy
        // of it.
        EXPECT_EQ(MessageCodec::row(row.type), &row);
        EXPECT_EQ(MessageFraming::frameFor(row.type), &row) << "framing reads the same table";
        EXPECT_STREQ(MessageCodec::nameOf(row.type), row.name);
    }
    // The types were found to be distinct above, so equal counts mean that a record added to the
    // variant without a table row, or a row without a record, shows up here.
    EXPECT_EQ(types.size(), std::variant_size_v<RfbMessage>);
    EXPECT_EQ(MessageCodec::row(rfbSocketDisconnected), nullptr) << "never on the wire";
    EXPECT_STREQ(MessageCodec::nameOf(99), "other");
    EXPECT_STREQ(MessageCodec::nameOf(rfbTurnLimit), "rfbTurnLimit");
}

TEST(MessageCodec, EveryRecordGoesThroughItsFramingAndComesBackAsItWent)
{
    for (const RfbMessage& message : oneOfEach()) {
        const MsgType type = typeOf(message);
        SCOPED_TRACE(MessageCodec::nameOf(type));
        const std::string bytes = MessageCodec::encoded(message);
        ASSERT_FALSE(bytes.empty());
        // Read as unsigned, since a plain char may be signed and a type above 127 would turn
        // negative.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), type);
        EXPECT_EQ(bytes.substr(1, 3), std::string(3, '\0'));

        const MessageFrame& row = *MessageCodec::row(type);
        // A type that travels both ways is framed as the server receives it; the client's side is
        // used only for types the server does not accept.
        const FrameReceiver receiver = row.toServer ? FrameReceiver::Server : FrameReceiver::Client;
        // The extra "tail" stands for the start of a following message: it must neither end up in
        // the record nor count in the cut's length. The extension is on, or its types would be cut
        // as unknown.
        const MessageCodec::Decoded decoded = MessageCodec::decodeFirst(receiver, spanOf(bytes + "tail"), true);
        ASSERT_EQ(decoded.cut.kind, FrameCut::Message);
        EXPECT_EQ(decoded.cut.length, static_cast<int>(bytes.size())) << "the next message starts after it";
        ASSERT_TRUE(decoded.message.has_value());
        EXPECT_EQ(decoded.message->index(), message.index());
        // Comparing a second encoding covers each field that reaches the wire without comparing
        // the records member by member.
        EXPECT_EQ(MessageCodec::encoded(*decoded.message), bytes);

        // A buffer one byte short takes nothing; a room list, the entries that fit.
        std::string small(bytes.size() - 1, '\0');
        // The return value is the number of bytes written, or -1 if the record does not fit. A
        // room list shrinks to whole entries instead: of the two rooms one is left, so the header
        // and a single entry are written.
        const int shortBy = MessageCodec::encode(message, std::span<char>(small.data(), small.size()));
        EXPECT_EQ(shortBy, type == rfbRoomList ? sz_rfbRoomListHeader + sz_rfbRoomEntry : -1);
    }
}

TEST(MessageCodec, TheBytesOfTheBaseMessagesStayAsTheyWere)
{
    RfbRequestJoinRoomMsg join;
    join.mode = 2;
    join.roomId = 300;
    // The explicit 16 is needed because the literal contains zero bytes, at which a plain C string
    // would end. Numbers lie low byte first: 300 is 0x012c and is written as 2c 01.
    EXPECT_EQ(MessageCodec::encoded(join), std::string("\x13\0\0\0\0\0\0\0\x02\0\0\0\x2c\x01\0\0", 16));
    EXPECT_EQ(MessageCodec::encoded(RfbPingMsg{}), std::string("\x0b\0\0\0\0\0\0\0", 8));
    RfbChatMsg chat;
    chat.line.text = "hi";
    // 16 header bytes and a payload of 3 for the two letters.
    EXPECT_EQ(MessageCodec::encoded(chat).size(), 19u);
    RfbRoomListMsg empty;
    EXPECT_EQ(MessageCodec::encoded(empty), std::string(1, '\x12') + std::string(11, '\0'));
}

// The friend tables' messages byte for byte, as docs/protocol.md lays them out.
TEST(MessageCodec, TheFriendTableMessagesLieAsDocumented)
{
    RfbFriendTableMsg open;
    EXPECT_EQ(MessageCodec::encoded(open), std::string("\x24\0\0\0\0\0\0\0\x01\0\0\0", 12));
    RfbFriendCodeMsg code;
    code.secondsLeft = 600;
    code.code = "AB3CD";
    // 600 seconds is 0x0258, so 58 02. The code has a field of 8 bytes, five letters and three
    // zeros, which brings the message to 8 + 4 + 4 + 8 = 24.
    EXPECT_EQ(MessageCodec::encoded(code),
              std::string("\x25\0\0\0\0\0\0\0\x01\0\0\0\x58\x02\0\0AB3CD\0\0\0", 24));
    RfbJoinByCodeMsg join;
    join.code = "AB3CD";
    EXPECT_EQ(MessageCodec::encoded(join), std::string("\x26\0\0\0\0\0\0\0AB3CD\0\0\0", 16));
    RfbJoinByCodeResultMsg result;
    result.result = RfbJoinByCodeResult::Expired;
    EXPECT_EQ(MessageCodec::encoded(result), std::string("\x27\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(MessageCodec::encoded(RfbRematchMsg{}), std::string("\x28\0\0\0\0\0\0\0\x01\0\0\0", 12));
    RfbMatchStateMsg match;
    match.stage = RfbMatchStage::Ended;
    // Each seat takes 12 bytes from offset 16 on, so the second starts at 28 and the message ends
    // at 40. The flag is the last number of a seat, at 24 and at 36.
    match.seats = {RfbMatchSeat{9, 1, true}, RfbMatchSeat{66001, 0, false}};
    const std::string bytes = MessageCodec::encoded(match);
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(WireBytes::getInt32(bytes.data() + 8), 2);
    EXPECT_EQ(WireBytes::getInt32(bytes.data() + 16), 9);
    EXPECT_EQ(WireBytes::getInt32(bytes.data() + 20), 1);
    EXPECT_EQ(WireBytes::getInt32(bytes.data() + 24), 1);
    EXPECT_EQ(WireBytes::getInt32(bytes.data() + 28), 66001);
    EXPECT_EQ(WireBytes::getInt32(bytes.data() + 36), 0);

    // Numbers nobody defined read as the safe answer of each field.
    std::string odd = MessageCodec::encoded(result);
    // Offset 8 is the first field after the type and payload length. An undefined number there
    // does not make decoding fail: 77 still gives a record, with Wrong as its result, and -1 below
    // gives Closed.
    WireBytes::putInt32(odd.data() + 8, 77);
    EXPECT_EQ(MessageCodec::decodeAs<RfbJoinByCodeResultMsg>(odd.data(), 16)->result, RfbJoinByCodeResult::Wrong);
    odd = MessageCodec::encoded(code);
    WireBytes::putInt32(odd.data() + 8, -1);
    EXPECT_EQ(MessageCodec::decodeAs<RfbFriendCodeMsg>(odd.data(), 24)->state, RfbFriendCodeState::Closed);
}

TEST(MessageCodec, BrokenMessagesDecodeToNothing)
{
    // Tells whether the message still decodes after losing its last drop bytes, so false is the
    // wanted answer.
    const auto cutShort = [](const RfbMessage& m, std::size_t drop) {
        std::string bytes = MessageCodec::encoded(m);
        bytes.resize(bytes.size() - drop);
        return MessageCodec::decode(spanOf(bytes)).has_value();
    };
    for (const RfbMessage& message : oneOfEach()) {
        SCOPED_TRACE(MessageCodec::nameOf(typeOf(message)));
        if (typeOf(message) == rfbRequestRoomList) {
            continue; // nothing after its header is read
        }
        EXPECT_FALSE(cutShort(message, 1));
    }
    // Counts that run past the bytes given.
    RfbClientListMsg list;
    // One client is encoded and the count at offset 8 is then raised to 2, so the second entry
    // would lie past the end.
    list.list.addClient(RfbClientInfo(1));
    std::string bytes = MessageCodec::encoded(list);
    WireBytes::putInt32(bytes.data() + 8, 2);
    EXPECT_FALSE(MessageCodec::decode(spanOf(bytes)).has_value());
    RfbTurnLimitMsg limits;
    limits.entries = {{1, 2, 3}};
    bytes = MessageCodec::encoded(limits);
    // A negative count must be refused too, not taken for an empty list.
    WireBytes::putInt32(bytes.data() + 8, -1);
    EXPECT_FALSE(MessageCodec::decode(spanOf(bytes)).has_value());
    RfbLeaderboardMsg board;
    board.entries.resize(2);
    bytes = MessageCodec::encoded(board);
    WireBytes::putInt32(bytes.data() + 8, 3);
    EXPECT_FALSE(MessageCodec::decode(spanOf(bytes)).has_value()) << "a count past the payload";
    // 0x63 is 99, a type without a table row.
    EXPECT_FALSE(MessageCodec::decode(spanOf(std::string(8, '\x63'))).has_value());
    EXPECT_FALSE(MessageCodec::decode({}).has_value());
}

TEST(MessageCodec, DecodingAtTheEdgeFramesByReceiverAndExtension)
{
    struct Case {
        const char* what;
        std::string input;
        FrameReceiver receiver;
        bool extension;
        FrameCut::Kind kind;
    };
    std::string badLength = MessageCodec::encoded(RfbRequestRoomListMsg{});
    // Offset 4 is the payload length, which the framing checks before anything is decoded.
    WireBytes::putInt32(badLength.data() + 4, -5);
    const std::string reclaim = MessageCodec::encoded(RfbReclaimSeatMsg{});
    const std::string chat = MessageCodec::encoded(RfbChatMsg{});
    // Half a message is 10 bytes of chat, less than its 16-byte header. The two rows with the same
    // reclaim bytes differ only in the extension flag, which alone turns UnknownType into Message.
    const Case cases[] = {
        {"half a message", chat.substr(0, 10), FrameReceiver::Server, false, FrameCut::Incomplete},
        {"a server's message sent to the server", MessageCodec::encoded(RfbRoomListMsg{}), FrameReceiver::Server,
         false, FrameCut::UnknownType},
        {"the extension without it", reclaim, FrameReceiver::Server, false, FrameCut::UnknownType},
        {"the extension with it", reclaim, FrameReceiver::Server, true, FrameCut::Message},
        {"a negative length", badLength, FrameReceiver::Server, false, FrameCut::BadLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MessageCodec::Decoded d = MessageCodec::decodeFirst(c.receiver, spanOf(c.input), c.extension);
        EXPECT_EQ(d.cut.kind, c.kind);
        // A record comes back exactly when the framing cut out a whole message; with any other
        // kind the cut alone tells the caller what happened.
        EXPECT_EQ(d.message.has_value(), c.kind == FrameCut::Message);
    }
    // A chat line over its payload limit is consumed whole and never decoded.
    RfbChatMsg longLine;
    // 1500 characters are well over the 1000 payload bytes a chat may have. The encoder still
    // writes the line, and it is the framing on the receiving side that drops it.
    longLine.line.text = std::string(1500, 'x');
    const std::string tooLong = MessageCodec::encoded(longLine);
    const MessageCodec::Decoded d = MessageCodec::decodeFirst(FrameReceiver::Server, spanOf(tooLong), false);
    EXPECT_EQ(d.cut.kind, FrameCut::Dropped);
    EXPECT_EQ(d.cut.length, static_cast<int>(tooLong.size()));
    EXPECT_FALSE(d.message.has_value());
}
