/*
 * Turns message records into bytes and back, with a write and a read overload for the record
 * types. The RfbMessage variant is the master list: the framing rows and the decoders are both
 * built from its alternatives in the same order, so one index serves both tables. Encoding picks
 * the writer by the alternative held, decoding picks the reader by the first byte. Offsets are
 * spelled out separately in a record's writer and reader, so the two must change together, and a
 * record added to the variant needs both overloads before this compiles.
 */
#include "net/MessageCodec.h"

#include "util/WireBytes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

using Out = std::span<char>;
using In = std::span<const char>;

// Builds the framing row from the record's own constants. The values go in by position, so their
// order must match MessageFrame. The two direction flags are each the denial of the opposite way,
// so a record that is neither ToClient nor ToServer gets both.
template <class T>
constexpr MessageFrame rowOf()
{
    return {T::kType,
            T::kName,
            T::kHeaderSize,
            T::kHasPayload,
            T::kMaxPayload,
            T::kWay != MessageWay::ToClient,
            T::kWay != MessageWay::ToServer,
            T::kExtension};
}

// Expands to one row for each alternative, in the variant's order, which makeDecoders repeats.
template <std::size_t... I>
constexpr std::array<MessageFrame, sizeof...(I)> makeRows(std::index_sequence<I...>)
{
    return {rowOf<std::variant_alternative_t<I, RfbMessage>>()...};
}

constexpr auto kRows = makeRows(std::make_index_sequence<std::variant_size_v<RfbMessage>>{});

// The records' own writers take an int length.
int size(Out out)
{
    // Capped before the cast, so that a very large span cannot turn into a negative length.
    return static_cast<int>(std::min<std::size_t>(out.size(), INT_MAX));
}

// A zeroed header of the record's size with the type byte set; false when it does not fit.
template <class T>
bool header(Out out, int payloadLength = 0)
{
    // Covers the fixed header only; a writer with a payload has to check the full length itself.
    if (out.size() < static_cast<std::size_t>(T::kHeaderSize)) {
        return false;
    }
    // Clearing everything first means that bytes no writer sets go out as zero instead of whatever
    // the buffer held.
    std::memset(out.data(), 0, static_cast<std::size_t>(T::kHeaderSize));
    out[0] = static_cast<char>(T::kType);
    if (T::kHasPayload) {
        WireBytes::putInt32(out.data() + rfbPayloadLengthOffset, payloadLength);
    }
    return true;
}

// Fills a fixed field and cuts by bytes. With a width of 4, "ab" is followed by two zeros, while
// "abcdef" goes out as "abcd" with no closing zero, which is why fieldText also stops at the
// width.
void putText(char* at, const std::string& text, std::size_t width)
{
    std::memset(at, 0, width);
    std::memcpy(at, text.data(), std::min(text.size(), width));
}

// A text of at most `width` bytes: up to its first zero or the end of the field.
std::string fieldText(const char* at, std::size_t width)
{
    return std::string(at, strnlen(at, width));
}

// Serves writers too, since a writable span converts to a read-only one. A negative count becomes
// a huge one in the cast and so fails.
bool holds(In in, int bytes)
{
    return in.size() >= static_cast<std::size_t>(bytes);
}

// --- writers: bytes written, or -1 ---

template <class T>
int writeBare(Out out)
{
    // For records without fields: the zeroed header with its type byte is the whole message.
    return header<T>(out) ? T::kHeaderSize : -1;
}

int write(const RfbPingMsg&, Out out) { return writeBare<RfbPingMsg>(out); }
int write(const RfbOkMsg&, Out out) { return writeBare<RfbOkMsg>(out); }
int write(const RfbRequestRoomListMsg&, Out out) { return writeBare<RfbRequestRoomListMsg>(out); }

int write(const RfbClientIdentityMsg& m, Out out)
{
    // The full size is tested before header runs, because header alone would accept a buffer with
    // no room for the identity, and would already have written to it.
    if (!holds(out, sz_rfbClientIdentityHeader + sz_rfbClientID) || !header<RfbClientIdentityMsg>(out, sz_rfbClientID)) {
        return -1;
    }
    m.client.getInBuff(out.data() + sz_rfbClientIdentityHeader, sz_rfbClientID);
    return sz_rfbClientIdentityHeader + sz_rfbClientID;
}

// The record's own writer trusts its buffer to be large enough, so its size is known first.
int encodedSize(const RFBGameStateClass& state)
{
    std::size_t total = RFBGameStateClass::HEADER_SIZE;
    for (const auto* list : {&state.hands, &state.oldHands, &state.scoreHands}) {
        for (const RFBHandClass& hand : *list) {
            // Counts the cards really held and not the hand's count field. A hand of six takes 15
            // + 4 x 6 = 39 bytes.
            total += RFBHandClass::HEADER_SIZE + RfbCardClass::ENCODED_SIZE * hand.cards.size();
        }
    }
    return static_cast<int>(std::min<std::size_t>(total, INT_MAX));
}

int write(const RfbGameStateMsg& m, Out out)
{
    // Must come before getInBuff, which is given the length but relies on the caller for the room.
    if (!holds(out, encodedSize(m.state))) {
        return -1;
    }
    return m.state.getInBuff(out.data(), size(out));
}

int write(const RfbCardMovedMsg& m, Out out)
{
    if (!header<RfbCardMovedMsg>(out)) {
        return -1;
    }
    WireBytes::putInt32(out.data() + 8, m.fromHandId);
    WireBytes::putInt32(out.data() + 12, m.toHandId);
    // One byte is enough for card ids 1-52. The two flags follow as a byte each, so the three
    // fields sit at 16, 17 and 18.
    out[16] = static_cast<char>(m.cardId & 0xFF);
    out[17] = m.faceUpForAll ? 1 : 0;
    out[18] = m.faceUpForOwner ? 1 : 0;
    return sz_rfbCardMovedToHandMsg;
}

int write(const RfbRoomListMsg& m, Out out)
{
    // Without this test the subtraction below could go negative and give a negative number of
    // entries.
    if (!holds(out, sz_rfbRoomListHeader)) {
        return -1;
    }
    // A list that is too long is shortened, not refused: with room for three and a half entries
    // and five rooms to send, three go out and the count says 3.
    const int fit = std::min((size(out) - sz_rfbRoomListHeader) / sz_rfbRoomEntry, rfbMaxRoomsInList);
    const int k = std::min(static_cast<int>(m.rooms.size()), fit);
    // The result can be ignored because the header's size was checked above. The payload length
    // covers the entries only; the count at 8 belongs to the header.
    header<RfbRoomListMsg>(out, k * sz_rfbRoomEntry);
    WireBytes::putInt32(out.data() + 8, k);
    char* at = out.data() + sz_rfbRoomListHeader;
    for (int i = 0; i < k; ++i, at += sz_rfbRoomEntry) {
        const RfbRoomEntry& room = m.rooms[static_cast<std::size_t>(i)];
        WireBytes::putInt32(at, room.roomId);
        WireBytes::putInt32(at + 4, room.numClients);
        putText(at + 8, room.text1, sz_rfbRoomText);
        putText(at + 8 + sz_rfbRoomText, room.text2, sz_rfbRoomText);
    }
    return sz_rfbRoomListHeader + k * sz_rfbRoomEntry;
}

int write(const RfbRequestJoinRoomMsg& m, Out out)
{
    if (!header<RfbRequestJoinRoomMsg>(out)) {
        return -1;
    }
    WireBytes::putInt32(out.data() + 8, m.mode);
    WireBytes::putInt32(out.data() + 12, m.roomId);
    return sz_rfbRequestJoinRoomMsg;
}

int write(const RfbClientListMsg& m, Out out)
{
    // The list lays out its message from the first byte, so no header is written here; the chat
    // line below does the same.
    return m.list.getInBuff(out.data(), size(out));
}

int write(const RfbChatMsg& m, Out out)
{
    return m.line.getInBuff(out.data(), size(out));
}

template <class T>
int writeToken(const RfbSeatToken& token, Out out)
{
    if (!header<T>(out)) {
        return -1;
    }
    // The token has a fixed size and sits right at 8 in both token messages; T only decides the
    // type byte and the header size.
    std::memcpy(out.data() + 8, token.data(), token.size());
    return T::kHeaderSize;
}

int write(const RfbReclaimSeatMsg& m, Out out) { return writeToken<RfbReclaimSeatMsg>(m.token, out); }
int write(const RfbSeatTokenMsg& m, Out out) { return writeToken<RfbSeatTokenMsg>(m.token, out); }

int write(const RfbReclaimResultMsg& m, Out out)
{
    if (!header<RfbReclaimResultMsg>(out)) {
        return -1;
    }
    // The enum travels as its number, so renumbering its values would change the messages and
    // break the reader's switch.
    WireBytes::putInt32(out.data() + 8, static_cast<int>(m.result));
    return sz_rfbReclaimResultMsg;
}

int write(const RfbCutAtPlaceMsg& m, Out out)
{
    if (!header<RfbCutAtPlaceMsg>(out)) {
        return -1;
    }
    WireBytes::putInt32(out.data() + 8, m.place);
    return sz_rfbCutAtPlaceMsg;
}

int write(const RfbChatFromMsg& m, Out out)
{
    // One byte of the payload limit is kept for the closing zero, and longer text is cut to fit.
    // For "hello" the text length is 5 and the payload length 6.
    const std::size_t textLength = std::min<std::size_t>(m.text.size(), rfbMaxChatPayload - 1);
    const int total = sz_rfbChatFromHeader + static_cast<int>(textLength) + 1;
    if (!holds(out, total)) {
        return -1;
    }
    header<RfbChatFromMsg>(out, static_cast<int>(textLength) + 1);
    WireBytes::putInt32(out.data() + 8, m.word1);
    WireBytes::putInt32(out.data() + 12, m.word2);
    WireBytes::putInt32(out.data() + 16, m.senderId);
    // Copies without filling: the rest of a short name is already zero because header cleared the
    // field. A name as long as the field has no closing zero.
    std::memcpy(out.data() + 20, m.senderName.data(), std::min<std::size_t>(m.senderName.size(), sz_rfbChatFromName));
    std::memcpy(out.data() + sz_rfbChatFromHeader, m.text.data(), textLength);
    // The payload lies beyond what header cleared, so the closing zero has to be written
    // explicitly.
    out[static_cast<std::size_t>(total - 1)] = 0;
    return total;
}

int write(const RfbTurnLimitMsg& m, Out out)
{
    const int k = static_cast<int>(m.entries.size());
    // Unlike the room list, this goes out whole or not at all: too small a buffer gives -1 and no
    // entry is dropped.
    const int total = sz_rfbTurnLimitHeader + k * sz_rfbTurnLimitEntry;
    if (!holds(out, total)) {
        return -1;
    }
    header<RfbTurnLimitMsg>(out, k * sz_rfbTurnLimitEntry);
    WireBytes::putInt32(out.data() + 8, k);
    char* at = out.data() + sz_rfbTurnLimitHeader;
    for (const RfbTurnLimitEntry& entry : m.entries) {
        WireBytes::putInt32(at, entry.seatId);
        WireBytes::putInt32(at + 4, entry.secondsLeft);
        WireBytes::putInt32(at + 8, entry.limitSeconds);
        at += sz_rfbTurnLimitEntry;
    }
    return total;
}

int write(const RfbDealCommitmentMsg& m, Out out)
{
    if (!header<RfbDealCommitmentMsg>(out)) {
        return -1;
    }
    WireBytes::putInt32(out.data() + 8, m.roomId);
    WireBytes::putInt32(out.data() + 12, m.dealNumber);
    // The commitment is a fixed run of bytes after the two numbers, sent without a length because
    // both sides know its size.
    std::memcpy(out.data() + 16, m.commitment.data(), m.commitment.size());
    return sz_rfbDealCommitmentMsg;
}

int write(const RfbDealSeedMsg& m, Out out)
{
    const int k = static_cast<int>(m.cuts.size());
    const int total = sz_rfbDealSeedHeader + k * sz_rfbDealCutEntry;
    // Too many cuts fail the whole message, so a receiver does not get a list that was silently
    // shortened.
    if (k > rfbMaxDealCuts || !holds(out, total)) {
        return -1;
    }
    header<RfbDealSeedMsg>(out, k * sz_rfbDealCutEntry);
    WireBytes::putInt32(out.data() + 8, m.roomId);
    WireBytes::putInt32(out.data() + 12, m.dealNumber);
    std::memcpy(out.data() + 16, m.seed.data(), m.seed.size());
    // The count comes after the seed, so its place depends on sz_rfbDealBytes; the seed must be
    // exactly that long, or the two would overlap or leave a gap.
    WireBytes::putInt32(out.data() + 16 + sz_rfbDealBytes, k);
    char* at = out.data() + sz_rfbDealSeedHeader;
    for (const RfbDealCut& cut : m.cuts) {
        WireBytes::putInt32(at, cut.seatId);
        WireBytes::putInt32(at + 4, cut.place);
        at += sz_rfbDealCutEntry;
    }
    return total;
}

int write(const RfbKeyChallengeMsg& m, Out out)
{
    if (!header<RfbKeyChallengeMsg>(out)) {
        return -1;
    }
    std::memcpy(out.data() + 8, m.challenge.data(), m.challenge.size());
    return sz_rfbKeyChallengeMsg;
}

int write(const RfbKeyProofMsg& m, Out out)
{
    if (!header<RfbKeyProofMsg>(out)) {
        return -1;
    }
    std::memcpy(out.data() + 8, m.publicKey.data(), m.publicKey.size());
    // The signature's place is reckoned from the key's constant and not from the array, so the two
    // sizes must agree.
    std::memcpy(out.data() + 8 + sz_rfbPlayerKey, m.signature.data(), m.signature.size());
    return sz_rfbKeyProofMsg;
}

int write(const RfbKeyResultMsg& m, Out out)
{
    if (!header<RfbKeyResultMsg>(out)) {
        return -1;
    }
    WireBytes::putInt32(out.data() + 8, static_cast<int>(m.result));
    return sz_rfbKeyResultMsg;
}

int write(const RfbLeaderboardRequestMsg&, Out out) { return writeBare<RfbLeaderboardRequestMsg>(out); }

// Lays out one row of the leaderboard, used both for the player's own row in the header and for
// each row of the list. getEntry reads the same offsets.
void putEntry(char* at, const RfbLeaderboardEntry& entry)
{
    WireBytes::putInt32(at, entry.rank);
    WireBytes::putInt32(at + 4, entry.rating);
    WireBytes::putInt32(at + 8, entry.deviation);
    WireBytes::putInt32(at + 12, entry.games);
    WireBytes::putInt32(at + 16, entry.wins);
    putText(at + 20, entry.name, sz_rfbLeaderboardName);
}

RfbLeaderboardEntry getEntry(const char* at)
{
    // Filled by position, so the order here has to follow both putEntry's offsets and the order of
    // the record's members.
    return {WireBytes::getInt32(at),      WireBytes::getInt32(at + 4),  WireBytes::getInt32(at + 8),
            WireBytes::getInt32(at + 12), WireBytes::getInt32(at + 16), fieldText(at + 20, sz_rfbLeaderboardName)};
}

int write(const RfbLeaderboardMsg& m, Out out)
{
    // Entries beyond the limit are dropped from the end, but a buffer too small for those that
    // remain fails the call.
    const int k = std::min(static_cast<int>(m.entries.size()), rfbMaxLeaderboardEntries);
    const int total = sz_rfbLeaderboardHeader + k * sz_rfbLeaderboardEntry;
    if (!holds(out, total)) {
        return -1;
    }
    header<RfbLeaderboardMsg>(out, k * sz_rfbLeaderboardEntry);
    WireBytes::putInt32(out.data() + 8, k);
    // The own row is part of the header, so neither the count nor the payload length includes it.
    putEntry(out.data() + 12, m.own);
    char* at = out.data() + sz_rfbLeaderboardHeader;
    for (int i = 0; i < k; ++i, at += sz_rfbLeaderboardEntry) {
        putEntry(at, m.entries[static_cast<std::size_t>(i)]);
    }
    return total;
}

int write(const RfbDealRecordedMsg& m, Out out)
{
    if (!header<RfbDealRecordedMsg>(out)) {
        return -1;
    }
    WireBytes::putInt32(out.data() + 8, m.gameNumber);
    WireBytes::putInt32(out.data() + 12, m.dealNumber);
    return sz_rfbDealRecordedMsg;
}

int write(const RfbGoToServerMsg& m, Out out)
{
    const int hostLength = static_cast<int>(m.host.size());
    const int total = sz_rfbGoToServerHeader + hostLength;
    // The host is the payload, and its length in the header is the only thing that marks its end,
    // since no zero follows it. The size tests come before header so that a refused message leaves
    // the buffer untouched.
    if (hostLength > rfbMaxServerHostLength || !holds(out, total) || !header<RfbGoToServerMsg>(out, hostLength)) {
        return -1;
    }
    std::memcpy(out.data() + 8, m.ticket.data(), m.ticket.size());
    WireBytes::putInt32(out.data() + 8 + sz_rfbTicket, m.port);
    std::memcpy(out.data() + sz_rfbGoToServerHeader, m.host.data(), m.host.size());
    return total;
}

int write(const RfbPresentTicketMsg& m, Out out)
{
    if (!header<RfbPresentTicketMsg>(out)) {
        return -1;
    }
    std::memcpy(out.data() + 8, m.ticket.data(), m.ticket.size());
    return sz_rfbPresentTicketMsg;
}

int write(const RfbTicketResultMsg& m, Out out)
{
    if (!header<RfbTicketResultMsg>(out)) {
        return -1;
    }
    WireBytes::putInt32(out.data() + 8, static_cast<int>(m.result));
    return sz_rfbTicketResultMsg;
}

// --- readers: false, the record unchanged, when the bytes are not one whole message ---

bool read(In in, RfbPingMsg&) { return holds(in, sz_rfbPingMsg); }
// With no fields to take, a message counts as whole once its header is there; longer input passes
// too.
bool read(In in, RfbOkMsg&) { return holds(in, sz_rfbOkMsg); }
bool read(In in, RfbRequestRoomListMsg&) { return holds(in, sz_rfbRequestRoomListHeader); }

bool read(In in, RfbClientIdentityMsg& m)
{
    // The length test must come first, since otherwise the parser could be handed a negative
    // length.
    return holds(in, sz_rfbClientIdentityHeader) &&
           m.client.parseFromBuff(in.data() + sz_rfbClientIdentityHeader,
                                  static_cast<int>(in.size()) - sz_rfbClientIdentityHeader) >= 0;
}

bool read(In in, RfbGameStateMsg& m)
{
    // The record's parser takes a writable buffer but only reads it.
    return m.state.parseFromBuff(const_cast<char*>(in.data()), static_cast<int>(in.size())) > 0;
}

bool read(In in, RfbCardMovedMsg& m)
{
    if (!holds(in, sz_rfbCardMovedToHandMsg)) {
        return false;
    }
    m.fromHandId = WireBytes::getInt32(in.data() + 8);
    m.toHandId = WireBytes::getInt32(in.data() + 12);
    // Widened through unsigned char, so that a byte above 127 does not become a negative id where
    // char is signed.
    m.cardId = static_cast<unsigned char>(in[16]);
    m.faceUpForAll = in[17] != 0;
    m.faceUpForOwner = in[18] != 0;
    return true;
}

bool read(In in, RfbRoomListMsg& m)
{
    if (!holds(in, sz_rfbRoomListHeader)) {
        return false;
    }
    const int k = WireBytes::getInt32(in.data() + 8);
    // Dividing the bytes at hand, instead of multiplying the count, keeps a huge count from
    // overflowing. With room for three entries a count of 4 is refused, and so is a negative one.
    // The payload length is not compared here.
    if (k < 0 || k > (static_cast<int>(in.size()) - sz_rfbRoomListHeader) / sz_rfbRoomEntry) {
        return false;
    }
    // Gathered aside and moved in at the end, which replaces whatever rooms the record held
    // before.
    std::vector<RfbRoomEntry> rooms;
    const char* at = in.data() + sz_rfbRoomListHeader;
    for (int i = 0; i < k; ++i, at += sz_rfbRoomEntry) {
        rooms.push_back({WireBytes::getInt32(at), WireBytes::getInt32(at + 4), fieldText(at + 8, sz_rfbRoomText),
                         fieldText(at + 8 + sz_rfbRoomText, sz_rfbRoomText)});
    }
    m.rooms = std::move(rooms);
    return true;
}

bool read(In in, RfbRequestJoinRoomMsg& m)
{
    if (!holds(in, sz_rfbRequestJoinRoomMsg)) {
        return false;
    }
    m.mode = WireBytes::getInt32(in.data() + 8);
    m.roomId = WireBytes::getInt32(in.data() + 12);
    return true;
}

bool read(In in, RfbClientListMsg& m)
{
    return m.list.parseFromBuff(in.data(), static_cast<int>(in.size())) > 0;
}

bool read(In in, RfbChatMsg& m)
{
    return m.line.parseFromBuff(in.data(), static_cast<int>(in.size())) > 0;
}

bool readToken(In in, int size, RfbSeatToken& token)
{
    // The size passed in is that of the whole message, header and token together, so the copy from
    // 8 stays inside the input.
    if (!holds(in, size)) {
        return false;
    }
    std::memcpy(token.data(), in.data() + 8, token.size());
    return true;
}

bool read(In in, RfbReclaimSeatMsg& m) { return readToken(in, sz_rfbReclaimSeatMsg, m.token); }
bool read(In in, RfbSeatTokenMsg& m) { return readToken(in, sz_rfbSeatTokenMsg, m.token); }

bool read(In in, RfbReclaimResultMsg& m)
{
    if (!holds(in, sz_rfbReclaimResultMsg)) {
        return false;
    }
    // An unknown number does not fail the message: a 9, say, is read as NotKept.
    switch (WireBytes::getInt32(in.data() + 8)) {
    case 1:
        m.result = RfbReclaimResult::GivenBack;
        break;
    case 2:
        m.result = RfbReclaimResult::StillConnected;
        break;
    case 3:
        m.result = RfbReclaimResult::NotFromHere;
        break;
    default:
        m.result = RfbReclaimResult::NotKept;
        break;
    }
    return true;
}

bool read(In in, RfbCutAtPlaceMsg& m)
{
    if (!holds(in, sz_rfbCutAtPlaceMsg)) {
        return false;
    }
    m.place = WireBytes::getInt32(in.data() + 8);
    return true;
}

bool read(In in, RfbChatFromMsg& m)
{
    if (!holds(in, sz_rfbChatFromHeader)) {
        return false;
    }
    const int payload = WireBytes::getInt32(in.data() + 4);
    // At least 1, because the closing zero is counted even for an empty text, and no more than the
    // bytes that really follow the header.
    if (payload < 1 || payload > static_cast<int>(in.size()) - sz_rfbChatFromHeader) {
        return false;
    }
    m.word1 = WireBytes::getInt32(in.data() + 8);
    m.word2 = WireBytes::getInt32(in.data() + 12);
    m.senderId = WireBytes::getInt32(in.data() + 16);
    m.senderName = fieldText(in.data() + 20, sz_rfbChatFromName);
    // Stops at the closing zero, so a payload of 6 holding "hello" gives five characters. If the
    // zero is absent, the text ends with the payload.
    m.text = fieldText(in.data() + sz_rfbChatFromHeader, static_cast<std::size_t>(payload));
    return true;
}

bool read(In in, RfbTurnLimitMsg& m)
{
    if (!holds(in, sz_rfbTurnLimitHeader)) {
        return false;
    }
    const int payload = WireBytes::getInt32(in.data() + 4);
    const int k = WireBytes::getInt32(in.data() + 8);
    // The count is held to the bytes present before it is multiplied, so the product cannot
    // overflow. The payload length must then match exactly: two entries with the payload length of
    // three are refused.
    if (k < 0 || k > (static_cast<int>(in.size()) - sz_rfbTurnLimitHeader) / sz_rfbTurnLimitEntry ||
        payload != k * sz_rfbTurnLimitEntry) {
        return false;
    }
    std::vector<RfbTurnLimitEntry> entries;
    const char* at = in.data() + sz_rfbTurnLimitHeader;
    for (int i = 0; i < k; ++i, at += sz_rfbTurnLimitEntry) {
        entries.push_back({WireBytes::getInt32(at), WireBytes::getInt32(at + 4), WireBytes::getInt32(at + 8)});
    }
    m.entries = std::move(entries);
    return true;
}

bool read(In in, RfbDealCommitmentMsg& m)
{
    if (!holds(in, sz_rfbDealCommitmentMsg)) {
        return false;
    }
    m.roomId = WireBytes::getInt32(in.data() + 8);
    m.dealNumber = WireBytes::getInt32(in.data() + 12);
    std::memcpy(m.commitment.data(), in.data() + 16, m.commitment.size());
    return true;
}

bool read(In in, RfbDealSeedMsg& m)
{
    if (!holds(in, sz_rfbDealSeedHeader)) {
        return false;
    }
    const int payload = WireBytes::getInt32(in.data() + 4);
    // The count is read from behind the seed, where the writer puts it, and must pass the same
    // double check as the turn limits.
    const int k = WireBytes::getInt32(in.data() + 16 + sz_rfbDealBytes);
    if (k < 0 || k > (static_cast<int>(in.size()) - sz_rfbDealSeedHeader) / sz_rfbDealCutEntry ||
        payload != k * sz_rfbDealCutEntry) {
        return false;
    }
    std::vector<RfbDealCut> cuts;
    const char* at = in.data() + sz_rfbDealSeedHeader;
    for (int i = 0; i < k; ++i, at += sz_rfbDealCutEntry) {
        cuts.push_back({WireBytes::getInt32(at), WireBytes::getInt32(at + 4)});
    }
    // Nothing is stored until the checks are over, so a refused message leaves the record as it
    // was.
    m.roomId = WireBytes::getInt32(in.data() + 8);
    m.dealNumber = WireBytes::getInt32(in.data() + 12);
    std::memcpy(m.seed.data(), in.data() + 16, m.seed.size());
    m.cuts = std::move(cuts);
    return true;
}

bool read(In in, RfbGoToServerMsg& m)
{
    if (!holds(in, sz_rfbGoToServerHeader)) {
        return false;
    }
    const int hostLength = WireBytes::getInt32(in.data() + 4);
    // An empty host is refused, as is one above the limit or one claiming more bytes than arrived.
    // Only after this may the length be used to copy.
    if (hostLength < 1 || hostLength > rfbMaxServerHostLength ||
        hostLength > static_cast<int>(in.size()) - sz_rfbGoToServerHeader) {
        return false;
    }
    std::memcpy(m.ticket.data(), in.data() + 8, m.ticket.size());
    m.port = WireBytes::getInt32(in.data() + 8 + sz_rfbTicket);
    // Takes exactly the stated number of bytes and does not stop at a zero, unlike the fixed text
    // fields.
    m.host.assign(in.data() + sz_rfbGoToServerHeader, static_cast<std::size_t>(hostLength));
    return true;
}

bool read(In in, RfbPresentTicketMsg& m)
{
    if (!holds(in, sz_rfbPresentTicketMsg)) {
        return false;
    }
    std::memcpy(m.ticket.data(), in.data() + 8, m.ticket.size());
    return true;
}

bool read(In in, RfbTicketResultMsg& m)
{
    if (!holds(in, sz_rfbTicketResultMsg)) {
        return false;
    }
    const int result = WireBytes::getInt32(in.data() + 8);
    // The range is tested before the cast so that the enum holds only known values; 0 or 4 becomes
    // Refused.
    m.result = result >= 1 && result <= 3 ? static_cast<RfbTicketResult>(result) : RfbTicketResult::Refused;
    return true;
}

// --- the friend tables and the rematch ---

template <class T>
bool writeInt(Out out, int value)
{
    // Writes the header and one number at 8. Since the header check covers the record's full fixed
    // size, callers can go on to write their remaining fields, from 12 on, without another check.
    if (!header<T>(out)) {
        return false;
    }
    WireBytes::putInt32(out.data() + 8, value);
    return true;
}

int write(const RfbFriendTableMsg& m, Out out)
{
    return writeInt<RfbFriendTableMsg>(out, static_cast<int>(m.action)) ? sz_rfbFriendTableMsg : -1;
}

int write(const RfbFriendCodeMsg& m, Out out)
{
    if (!writeInt<RfbFriendCodeMsg>(out, static_cast<int>(m.state))) {
        return -1;
    }
    WireBytes::putInt32(out.data() + 12, m.secondsLeft);
    // The code has a fixed field: a shorter one is filled up with zeros, which fieldText drops
    // again on reading.
    putText(out.data() + 16, m.code, sz_rfbFriendCodeField);
    return sz_rfbFriendCodeMsg;
}

int write(const RfbJoinByCodeMsg& m, Out out)
{
    if (!header<RfbJoinByCodeMsg>(out)) {
        return -1;
    }
    putText(out.data() + 8, m.code, sz_rfbFriendCodeField);
    return sz_rfbJoinByCodeMsg;
}

int write(const RfbJoinByCodeResultMsg& m, Out out)
{
    if (!writeInt<RfbJoinByCodeResultMsg>(out, static_cast<int>(m.result))) {
        return -1;
    }
    // Sent whatever the result is; the reader likewise takes it without looking at the result.
    WireBytes::putInt32(out.data() + 12, m.waitSeconds);
    return sz_rfbJoinByCodeResultMsg;
}

int write(const RfbRematchMsg& m, Out out)
{
    return writeInt<RfbRematchMsg>(out, m.again ? 1 : 0) ? sz_rfbRematchMsg : -1;
}

int write(const RfbMatchStateMsg& m, Out out)
{
    if (!writeInt<RfbMatchStateMsg>(out, static_cast<int>(m.stage))) {
        return -1;
    }
    WireBytes::putInt32(out.data() + 12, m.secondsLeft);
    // Seats follow from 16 on at 12 bytes each, so the second starts at 28. No count is sent, so
    // both sides must hold the same number of seats, and the message size must allow for them.
    char* at = out.data() + 16;
    for (const RfbMatchSeat& seat : m.seats) {
        WireBytes::putInt32(at, seat.seatId);
        WireBytes::putInt32(at + 4, seat.gamesWon);
        WireBytes::putInt32(at + 8, seat.asked ? 1 : 0);
        at += 12;
    }
    return sz_rfbMatchStateMsg;
}

bool read(In in, RfbFriendTableMsg& m)
{
    if (!holds(in, sz_rfbFriendTableMsg)) {
        return false;
    }
    // Any other number asks for a table, as 1 does.
    switch (WireBytes::getInt32(in.data() + 8)) {
    case 2:
        m.action = RfbFriendTableAction::Cancel;
        break;
    case 3:
        m.action = RfbFriendTableAction::PlayComputer;
        break;
    default:
        m.action = RfbFriendTableAction::Open;
        break;
    }
    return true;
}

bool read(In in, RfbFriendCodeMsg& m)
{
    if (!holds(in, sz_rfbFriendCodeMsg)) {
        return false;
    }
    const int state = WireBytes::getInt32(in.data() + 8);
    // Numbers outside 1 to 3 are read as Closed, so a state this side does not know shows no open
    // table.
    m.state = state >= 1 && state <= 3 ? static_cast<RfbFriendCodeState>(state) : RfbFriendCodeState::Closed;
    m.secondsLeft = WireBytes::getInt32(in.data() + 12);
    m.code = fieldText(in.data() + 16, sz_rfbFriendCodeField);
    return true;
}

bool read(In in, RfbJoinByCodeMsg& m)
{
    if (!holds(in, sz_rfbJoinByCodeMsg)) {
        return false;
    }
    m.code = fieldText(in.data() + 8, sz_rfbFriendCodeField);
    return true;
}

bool read(In in, RfbJoinByCodeResultMsg& m)
{
    if (!holds(in, sz_rfbJoinByCodeResultMsg)) {
        return false;
    }
    const int result = WireBytes::getInt32(in.data() + 8);
    // Anything outside 1 to 6 counts as Wrong; the message itself is still accepted.
    m.result = result >= 1 && result <= 6 ? static_cast<RfbJoinByCodeResult>(result) : RfbJoinByCodeResult::Wrong;
    m.waitSeconds = WireBytes::getInt32(in.data() + 12);
    return true;
}

bool read(In in, RfbRematchMsg& m)
{
    if (!holds(in, sz_rfbRematchMsg)) {
        return false;
    }
    // Any number but 0 means yes, although the writer sends only 0 or 1.
    m.again = WireBytes::getInt32(in.data() + 8) != 0;
    return true;
}

bool read(In in, RfbMatchStateMsg& m)
{
    if (!holds(in, sz_rfbMatchStateMsg)) {
        return false;
    }
    const int stage = WireBytes::getInt32(in.data() + 8);
    // Only 1 and 2 are cast; every other number means Playing.
    m.stage = stage == 1 || stage == 2 ? static_cast<RfbMatchStage>(stage) : RfbMatchStage::Playing;
    m.secondsLeft = WireBytes::getInt32(in.data() + 12);
    const char* at = in.data() + 16;
    for (RfbMatchSeat& seat : m.seats) {
        // Overwrites the seats in place, in the order sent, so their position carries over as well
        // as their id.
        seat = {WireBytes::getInt32(at), WireBytes::getInt32(at + 4), WireBytes::getInt32(at + 8) != 0};
        at += 12;
    }
    return true;
}

bool read(In in, RfbKeyChallengeMsg& m)
{
    if (!holds(in, sz_rfbKeyChallengeMsg)) {
        return false;
    }
    std::memcpy(m.challenge.data(), in.data() + 8, m.challenge.size());
    return true;
}

bool read(In in, RfbKeyProofMsg& m)
{
    if (!holds(in, sz_rfbKeyProofMsg)) {
        return false;
    }
    std::memcpy(m.publicKey.data(), in.data() + 8, m.publicKey.size());
    // Skips the key by the same constant the writer uses to place the signature.
    std::memcpy(m.signature.data(), in.data() + 8 + sz_rfbPlayerKey, m.signature.size());
    return true;
}

bool read(In in, RfbKeyResultMsg& m)
{
    if (!holds(in, sz_rfbKeyResultMsg)) {
        return false;
    }
    const int result = WireBytes::getInt32(in.data() + 8);
    // Numbers outside 1 to 4 become WrongProof, so an unknown answer is not taken for success.
    m.result = result >= 1 && result <= 4 ? static_cast<RfbKeyResult>(result) : RfbKeyResult::WrongProof;
    return true;
}

bool read(In in, RfbLeaderboardRequestMsg&) { return holds(in, sz_rfbLeaderboardRequestMsg); }

bool read(In in, RfbLeaderboardMsg& m)
{
    if (!holds(in, sz_rfbLeaderboardHeader)) {
        return false;
    }
    const int payload = WireBytes::getInt32(in.data() + 4);
    const int k = WireBytes::getInt32(in.data() + 8);
    // Applies the limit the writer cuts to, then the bytes present, then the payload length. The
    // order matters, since the product is formed only for a count already known to be small.
    if (k < 0 || k > rfbMaxLeaderboardEntries ||
        k > (static_cast<int>(in.size()) - sz_rfbLeaderboardHeader) / sz_rfbLeaderboardEntry ||
        payload != k * sz_rfbLeaderboardEntry) {
        return false;
    }
    std::vector<RfbLeaderboardEntry> entries;
    const char* at = in.data() + sz_rfbLeaderboardHeader;
    for (int i = 0; i < k; ++i, at += sz_rfbLeaderboardEntry) {
        entries.push_back(getEntry(at));
    }
    // Comes from inside the header, so it is there even when the list is empty.
    m.own = getEntry(in.data() + 12);
    m.entries = std::move(entries);
    return true;
}

bool read(In in, RfbDealRecordedMsg& m)
{
    if (!holds(in, sz_rfbDealRecordedMsg)) {
        return false;
    }
    m.gameNumber = WireBytes::getInt32(in.data() + 8);
    m.dealNumber = WireBytes::getInt32(in.data() + 12);
    return true;
}

using DecodeFn = std::optional<RfbMessage> (*)(In);

// A record to decode into. A game state made from nothing deals itself a shuffled deck, drawing
// from the process's one source of chance; the decoder replaces every pile anyway, so it starts
// from a copy of one made once.
template <class T>
T blank()
{
    if constexpr (std::is_same_v<T, RfbGameStateMsg>) {
        // Made when the first game state is decoded and kept from then on; the language runs this
        // once even if several threads arrive together. Being const, it can be copied by later
        // calls without a lock.
        static const RFBGameStateClass prototype;
        return RfbGameStateMsg{prototype};
    } else {
        return T{};
    }
}

template <class T>
std::optional<RfbMessage> decodeAs(In in)
{
    // Each instance has the same signature whatever its record type, which lets them all stand in
    // one array of pointers.
    T m = blank<T>();
    if (!read(in, m)) {
        return std::nullopt;
    }
    // Names the alternative outright and moves the record in, so its lists are not copied again.
    return RfbMessage(std::in_place_type<T>, std::move(m));
}

template <std::size_t... I>
constexpr std::array<DecodeFn, sizeof...(I)> makeDecoders(std::index_sequence<I...>)
{
    return {&decodeAs<std::variant_alternative_t<I, RfbMessage>>...};
}

// Entry i decodes the type in kRows[i]; both tables must go on being built from the variant's own
// order.
constexpr auto kDecoders = makeDecoders(std::make_index_sequence<std::variant_size_v<RfbMessage>>{});

} // namespace

int MessageCodec::encode(const RfbMessage& message, std::span<char> out)
{
    // The overload is chosen at compile time for every alternative, so a record without a writer
    // is a build error and not a failure at run time. The result is the bytes written, or -1.
    return std::visit([out](const auto& m) { return write(m, out); }, message);
}

std::string MessageCodec::encoded(const RfbMessage& message)
{
    // Starts at the largest message size and is shrunk to what was written. A message that could
    // not be encoded gives an empty string, so callers have to test for that.
    std::string bytes(rfbMaxMessageSize, '\0');
    const int length = encode(message, std::span<char>(bytes.data(), bytes.size()));
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return bytes;
}

std::optional<RfbMessage> MessageCodec::decode(std::span<const char> message)
{
    if (message.empty()) {
        return std::nullopt;
    }
    // Read as unsigned, so that a type above 127 can still match its row.
    const int type = static_cast<unsigned char>(message[0]);
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        // The first match wins, so two records sharing a type byte would leave the later one out
        // of reach.
        if (kRows[i].type == type) {
            // The reader gets the whole span and may accept extra bytes after the message, so
            // input holding several messages has to be cut first, as decodeFirst does.
            return kDecoders[i](message);
        }
    }
    return std::nullopt;
}

MessageCodec::Decoded MessageCodec::decodeFirst(FrameReceiver receiver, std::span<const char> input, bool extension)
{
    // Framing alone decides where the first message ends; the message starts out empty and stays
    // so unless a whole one was cut.
    Decoded decoded{MessageFraming::cut(receiver, input.data(), input.size(), extension), std::nullopt};
    if (decoded.cut.kind == FrameCut::Message) {
        // The message can still be empty after this, when the type is unknown or its reader
        // refuses the contents, so callers must check it as well as the kind of cut.
        decoded.message = decode(input.first(static_cast<std::size_t>(decoded.cut.length)));
    }
    return decoded;
}

const MessageFrame* MessageCodec::row(int type)
{
    // Has to stay a reference: the address returned is that of the table's own row, which lasts as
    // long as the program, and a copy's would not.
    for (const MessageFrame& r : kRows) {
        if (r.type == type) {
            return &r;
        }
    }
    return nullptr;
}

std::span<const MessageFrame> MessageCodec::rows()
{
    return kRows;
}

const char* MessageCodec::nameOf(int type)
{
    const MessageFrame* r = row(type);
    // Unknown types get a fixed word, so the caller need not handle a null row.
    return r != nullptr ? r->name : "other";
}
