/*
 * Writes and reads the base protocol's messages. Writers first let header() zero the fixed part
 * and set the type byte, then put the fields at their offsets. Chat lines, client lists and game
 * states are passed to their own classes, whose integer results the readers here turn into true or
 * false. Readers without a length parameter access fixed offsets directly, so they need a message
 * already known to be whole.
 */
#include "net/RfbMessages.h"

#include "model/RFBGameStateClass.h"
#include "net/MsgType.h"
#include "net/RFBClientListClass.h"
#include "net/RfbChatMsgClass.h"
#include "net/RfbClientInfo.h"
#include "net/RfbProtocol.h"
#include "util/WireBytes.h"

#include <algorithm>
#include <cstring>

namespace {

// A zeroed header of `size` bytes with the type byte set.
void header(char* out, MsgType type, int size)
{
    // Because this clears the whole header, including the payload length, fields are stored only
    // after the call.
    std::memset(out, 0, static_cast<std::size_t>(size));
    out[0] = static_cast<char>(type);
}

void putText(char* at, const std::string& text)
{
    // Clearing first pads a short text with zeros. A text of 128 bytes or more fills the field and
    // leaves no terminator.
    std::memset(at, 0, sz_rfbRoomText);
    std::memcpy(at, text.data(), std::min<std::size_t>(text.size(), sz_rfbRoomText));
}

} // namespace

int RfbMessages::writePing(char* out)
{
    header(out, rfbPing, sz_rfbPingMsg);
    return sz_rfbPingMsg;
}

int RfbMessages::writeOk(char* out)
{
    header(out, rfbOk, sz_rfbOkMsg);
    return sz_rfbOkMsg;
}

int RfbMessages::writeClientIdentity(char* out, const RfbClientInfo& info)
{
    header(out, rfbClientIdentity, sz_rfbClientIdentityHeader);
    WireBytes::putInt32(out + rfbPayloadLengthOffset, sz_rfbClientID);
    // The buffer must already have room for header and record together, as neither this function
    // nor the record's writer checks it.
    info.getInBuff(out + sz_rfbClientIdentityHeader, sz_rfbClientID);
    return sz_rfbClientIdentityHeader + sz_rfbClientID;
}

int RfbMessages::writeRequestRoomList(char* out)
{
    header(out, rfbRequestRoomList, sz_rfbRequestRoomListHeader);
    return sz_rfbRequestRoomListHeader;
}

// A fixed-size message: bytes 4 to 7 stay zero and the fields start at offset 8.
int RfbMessages::writeRequestJoinRoom(char* out, int mode, int roomId)
{
    header(out, rfbRequestJoinRoom, sz_rfbRequestJoinRoomMsg);
    WireBytes::putInt32(out + 8, mode);
    WireBytes::putInt32(out + 12, roomId);
    return sz_rfbRequestJoinRoomMsg;
}

int RfbMessages::writeCardMoved(char* out, const RfbCardMove& move)
{
    header(out, rfbCardMovedToHand, sz_rfbCardMovedToHandMsg);
    WireBytes::putInt32(out + 8, move.fromHandId);
    WireBytes::putInt32(out + 12, move.toHandId);
    // A card id of 300 would go out as 44, so only ids from 0 to 255 survive the trip.
    out[16] = static_cast<char>(move.cardId & 0xFF);
    out[17] = move.faceUpForAll ? 1 : 0;
    out[18] = move.faceUpForOwner ? 1 : 0;
    return sz_rfbCardMovedToHandMsg;
}

int RfbMessages::writeRoomList(char* out, int length, const std::vector<RfbRoomEntry>& rooms)
{
    // Tested before the subtraction below, which would otherwise go negative and give a
    // meaningless number of entries.
    if (length < sz_rfbRoomListHeader) {
        return -1;
    }
    // Whole entries only, so a partial one is never started. Given 40 rooms and ample space, 37
    // are written, with a payload of 37 x 264 = 9768 bytes.
    int fit = std::min((length - sz_rfbRoomListHeader) / sz_rfbRoomEntry, rfbMaxRoomsInList);
    int k = std::min(static_cast<int>(rooms.size()), fit);
    header(out, rfbRoomList, sz_rfbRoomListHeader);
    // Length and count both come from k, not from rooms.size(), so they describe what was written
    // even when rooms were left out.
    WireBytes::putInt32(out + rfbPayloadLengthOffset, k * sz_rfbRoomEntry);
    WireBytes::putInt32(out + 8, k);
    char* at = out + sz_rfbRoomListHeader;
    for (int i = 0; i < k; ++i, at += sz_rfbRoomEntry) {
        const RfbRoomEntry& room = rooms[static_cast<std::size_t>(i)];
        WireBytes::putInt32(at, room.roomId);
        WireBytes::putInt32(at + 4, room.numClients);
        putText(at + 8, room.text1);
        // The second text starts at 8 + 128 = 136 and ends the entry at 264.
        putText(at + 8 + sz_rfbRoomText, room.text2);
    }
    return sz_rfbRoomListHeader + k * sz_rfbRoomEntry;
}

// payloadLength is stored as given, with no check against size or any limit. The size must cover
// the type byte and the length field, at least 8 bytes.
int RfbMessages::writeHeader(char* out, int type, int size, int payloadLength)
{
    header(out, static_cast<MsgType>(type), size);
    WireBytes::putInt32(out + rfbPayloadLengthOffset, payloadLength);
    return size;
}

int RfbMessages::writeChat(char* out, int length, const RfbChatMsgClass& line)
{
    return line.getInBuff(out, length);
}

int RfbMessages::writeClientList(char* out, int length, const RFBClientListClass& list)
{
    return list.getInBuff(out, length);
}

int RfbMessages::writeGameState(char* out, int length, const RFBGameStateClass& state)
{
    return state.getInBuff(out, length);
}

int RfbMessages::readPayloadLength(const char* msg)
{
    return WireBytes::getInt32(msg + rfbPayloadLengthOffset);
}

bool RfbMessages::readClientIdentity(const char* msg, int length, RfbClientInfo& info)
{
    // The length test comes first, so the remainder handed to the record's parser is never
    // negative; that parser then refuses fewer than 40 bytes.
    return length >= sz_rfbClientIdentityHeader &&
           info.parseFromBuff(msg + sz_rfbClientIdentityHeader, length - sz_rfbClientIdentityHeader) >= 0;
}

bool RfbMessages::readChat(const char* msg, int length, RfbChatMsgClass& line)
{
    // The parser returns the message size, at least the header's 16 bytes, or -1 on failure, so a
    // positive result means success.
    return line.parseFromBuff(msg, length) > 0;
}

bool RfbMessages::readClientList(const char* msg, int length, RFBClientListClass& list)
{
    return list.parseFromBuff(msg, length) > 0;
}

bool RfbMessages::readGameState(const char* msg, int length, RFBGameStateClass& state)
{
    return state.parseFromBuff(const_cast<char*>(msg), length) > 0;
}

RfbCardMove RfbMessages::readCardMoved(const char* msg)
{
    RfbCardMove move;
    move.fromHandId = WireBytes::getInt32(msg + 8);
    move.toHandId = WireBytes::getInt32(msg + 12);
    // Going through unsigned char keeps ids above 127 positive where plain char is signed: byte
    // 0xC8 reads as 200, not -56.
    move.cardId = static_cast<unsigned char>(msg[16]);
    // Any nonzero byte counts as true, although the writer sends just 0 or 1.
    move.faceUpForAll = msg[17] != 0;
    move.faceUpForOwner = msg[18] != 0;
    return move;
}

// Returns mode and room id exactly as sent, with no range check, so judging them is left to the
// caller.
RfbJoinRequest RfbMessages::readRequestJoinRoom(const char* msg)
{
    RfbJoinRequest join;
    join.mode = WireBytes::getInt32(msg + 8);
    join.roomId = WireBytes::getInt32(msg + 12);
    return join;
}
