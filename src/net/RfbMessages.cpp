/*
 * Turns single protocol messages into bytes in a caller's raw buffer and back. Most writers fill a
 * record and let MessageCodec encode it into a span laid over that buffer, while chat, client list
 * and game state go through the methods of their own classes. Nothing is kept between calls, so
 * they may come in any order.
 */
#include "net/RfbMessages.h"

#include "net/MessageCodec.h"
#include "util/WireBytes.h"

#include <cstring>

namespace {

// Fixed-size messages: the buffer holds the whole message, as every caller promises.
template <class T>
int writeFixed(char* out, const T& message)
{
    // The span's size comes from the record type, not from the caller, so a shorter buffer cannot
    // be noticed here.
    return MessageCodec::encode(message, std::span<char>(out, static_cast<std::size_t>(T::kHeaderSize)));
}


} // namespace

int RfbMessages::writePing(char* out)
{
    return writeFixed(out, RfbPingMsg{});
}

int RfbMessages::writeOk(char* out)
{
    return writeFixed(out, RfbOkMsg{});
}

int RfbMessages::writeClientIdentity(char* out, const RfbClientInfo& info)
{
    RfbClientIdentityMsg m;
    m.client = info;
    // The 8 header bytes and the 40-byte record make a span of 48.
    return MessageCodec::encode(m, std::span<char>(out, sz_rfbClientIdentityHeader + sz_rfbClientID));
}

int RfbMessages::writeRequestRoomList(char* out)
{
    return writeFixed(out, RfbRequestRoomListMsg{});
}

int RfbMessages::writeRequestJoinRoom(char* out, int mode, int roomId)
{
    RfbRequestJoinRoomMsg m;
    m.mode = mode;
    m.roomId = roomId;
    return writeFixed(out, m);
}

int RfbMessages::writeCardMoved(char* out, const RfbCardMove& move)
{
    return writeFixed(out, move);
}

int RfbMessages::writeRoomList(char* out, int length, const std::vector<RfbRoomEntry>& rooms)
{
    RfbRoomListMsg m;
    m.rooms = rooms;
    // A negative length cast to size_t would become a huge span; raised to 0 it gives an empty
    // one.
    return MessageCodec::encode(m, std::span<char>(out, static_cast<std::size_t>(std::max(length, 0))));
}

int RfbMessages::writeHeader(char* out, int type, int size, int payloadLength)
{
    // Zeroing has to come first, or it would wipe the type and the length. The length takes bytes
    // 4 to 7, so `size` must be at least 8.
    std::memset(out, 0, static_cast<std::size_t>(size));
    out[0] = static_cast<char>(type);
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
    std::optional<RfbClientIdentityMsg> m = MessageCodec::decodeAs<RfbClientIdentityMsg>(msg, length);
    if (!m) {
        return false;
    }
    info = m->client;
    return true;
}

bool RfbMessages::readChat(const char* msg, int length, RfbChatMsgClass& line)
{
    // A result of zero counts as failure, just like a negative one.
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
    // A failed decode is not reported: the caller gets a record with its default values.
    return MessageCodec::decodeAs<RfbCardMovedMsg>(msg, sz_rfbCardMovedToHandMsg).value_or(RfbCardMovedMsg{});
}

RfbJoinRequest RfbMessages::readRequestJoinRoom(const char* msg)
{
    return MessageCodec::decodeAs<RfbRequestJoinRoomMsg>(msg, sz_rfbRequestJoinRoomMsg).value_or(RfbRequestJoinRoomMsg{});
}
