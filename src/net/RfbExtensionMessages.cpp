/*
 * Encodes and decodes the extension's messages at fixed offsets. Each writer has header() zero the
 * fixed part and set the type byte, then fills in its fields, so the order matters. The two
 * variable-length writers test the buffer size before the first write, and their readers test the
 * lengths in the message before changing the caller's object. The fixed-size functions take no
 * length and rely on the caller for a whole message or a large enough buffer.
 */
#include "net/RfbExtensionMessages.h"

#include "net/MsgType.h"
#include "util/WireBytes.h"

#include <algorithm>
#include <cstring>

namespace {

// Clears all `size` bytes, so it has to run before any field inside them is written. Bytes beyond
// `size` are left as they were.
void header(char* out, MsgType type, int size)
{
    std::memset(out, 0, static_cast<std::size_t>(size));
    out[0] = static_cast<char>(type);
}

// Shared by both token messages, which differ only in their type byte. The token starts at offset
// 8, and bytes 1 to 7 stay zero.
int writeToken(char* out, MsgType type, const RfbSeatToken& token)
{
    header(out, type, 8 + sz_rfbSeatToken);
    std::memcpy(out + 8, token.data(), token.size());
    return 8 + sz_rfbSeatToken;
}

// Copies a fixed number of bytes from offset 8 without a check, so msg must hold the whole token
// message.
RfbSeatToken readToken(const char* msg)
{
    RfbSeatToken token;
    std::memcpy(token.data(), msg + 8, token.size());
    return token;
}

// A text of at most `width` bytes: up to its first zero or the end of the field.
std::string fieldText(const char* at, std::size_t width)
{
    // strnlen keeps the search inside the field, as a text that fills it has no terminating zero.
    return std::string(at, strnlen(at, width));
}

} // namespace

int RfbExtensionMessages::writeReclaimSeat(char* out, const RfbSeatToken& token)
{
    return writeToken(out, rfbReclaimSeat, token);
}

int RfbExtensionMessages::writeSeatToken(char* out, const RfbSeatToken& token)
{
    return writeToken(out, rfbSeatToken, token);
}

int RfbExtensionMessages::writeReclaimResult(char* out, RfbReclaimResult result)
{
    header(out, rfbReclaimResult, sz_rfbReclaimResultMsg);
    WireBytes::putInt32(out + 8, static_cast<int>(result));
    return sz_rfbReclaimResultMsg;
}

int RfbExtensionMessages::writeCutAtPlace(char* out, int place)
{
    header(out, rfbCutAtPlace, sz_rfbCutAtPlaceMsg);
    WireBytes::putInt32(out + 8, place);
    return sz_rfbCutAtPlaceMsg;
}

int RfbExtensionMessages::writeChatFrom(char* out, int length, const RfbChatFrom& line)
{
    // One byte of the largest payload is kept for the terminating zero. The cut comes before the
    // size test, so an overlong text is judged by what will really be sent.
    const std::size_t textLength = std::min<std::size_t>(line.text.size(), rfbMaxChatPayload - 1);
    const int total = sz_rfbChatFromHeader + static_cast<int>(textLength) + 1;
    if (length < total) {
        return -1;
    }
    header(out, rfbChatFrom, sz_rfbChatFromHeader);
    // The payload counts the text and its zero but not the sender fields, which belong to the
    // header.
    WireBytes::putInt32(out + 4, static_cast<int>(textLength) + 1);
    WireBytes::putInt32(out + 8, line.word1);
    WireBytes::putInt32(out + 12, line.word2);
    WireBytes::putInt32(out + 16, line.senderId);
    // A name shorter than the field is padded by the zeros from header(); one that fills it goes
    // out without a terminator, which fieldText() allows for when reading.
    std::memcpy(out + 20, line.senderName.data(), std::min<std::size_t>(line.senderName.size(), sz_rfbChatFromName));
    std::memcpy(out + sz_rfbChatFromHeader, line.text.data(), textLength);
    // This byte lies beyond the part header() cleared, so the zero has to be written here.
    out[total - 1] = 0;
    return total;
}

int RfbExtensionMessages::writeTurnLimit(char* out, int length, const std::vector<RfbTurnLimitEntry>& entries)
{
    const int k = static_cast<int>(entries.size());
    const int total = sz_rfbTurnLimitHeader + k * sz_rfbTurnLimitEntry;
    if (length < total) {
        return -1;
    }
    header(out, rfbTurnLimit, sz_rfbTurnLimitHeader);
    WireBytes::putInt32(out + 4, k * sz_rfbTurnLimitEntry);
    WireBytes::putInt32(out + 8, k);
    char* at = out + sz_rfbTurnLimitHeader;
    for (const RfbTurnLimitEntry& entry : entries) {
        WireBytes::putInt32(at, entry.seatId);
        WireBytes::putInt32(at + 4, entry.secondsLeft);
        WireBytes::putInt32(at + 8, entry.limitSeconds);
        at += sz_rfbTurnLimitEntry;
    }
    return total;
}

RfbSeatToken RfbExtensionMessages::readReclaimSeat(const char* msg)
{
    return readToken(msg);
}

RfbSeatToken RfbExtensionMessages::readSeatToken(const char* msg)
{
    return readToken(msg);
}

// Maps number by number instead of casting, so the result is one of the named values whatever
// arrives; 0 takes the default branch too.
RfbReclaimResult RfbExtensionMessages::readReclaimResult(const char* msg)
{
    switch (WireBytes::getInt32(msg + 8)) {
    case 1:
        return RfbReclaimResult::GivenBack;
    case 2:
        return RfbReclaimResult::StillConnected;
    case 3:
        return RfbReclaimResult::NotFromHere;
    default:
        return RfbReclaimResult::NotKept;
    }
}

int RfbExtensionMessages::readCutAtPlace(const char* msg)
{
    return WireBytes::getInt32(msg + 8);
}

bool RfbExtensionMessages::readChatFrom(const char* msg, int length, RfbChatFrom& line)
{
    if (length < sz_rfbChatFromHeader) {
        return false;
    }
    const int payload = WireBytes::getInt32(msg + 4);
    // A payload of 1 is an empty text with just its zero, hence the lower bound. Bytes left over
    // after the payload are accepted and ignored.
    if (payload < 1 || payload > length - sz_rfbChatFromHeader) {
        return false;
    }
    line.word1 = WireBytes::getInt32(msg + 8);
    line.word2 = WireBytes::getInt32(msg + 12);
    line.senderId = WireBytes::getInt32(msg + 16);
    line.senderName = fieldText(msg + 20, sz_rfbChatFromName);
    line.text = fieldText(msg + sz_rfbChatFromHeader, static_cast<std::size_t>(payload));
    return true;
}

bool RfbExtensionMessages::readTurnLimit(const char* msg, int length, std::vector<RfbTurnLimitEntry>& entries)
{
    if (length < sz_rfbTurnLimitHeader) {
        return false;
    }
    const int payload = WireBytes::getInt32(msg + 4);
    const int k = WireBytes::getInt32(msg + 8);
    // The order counts: k is first bounded by the entries the bytes can hold, which keeps the
    // multiplication in the last test from overflowing. That test then makes the payload length
    // and the count agree exactly.
    if (k < 0 || k > (length - sz_rfbTurnLimitHeader) / sz_rfbTurnLimitEntry || payload != k * sz_rfbTurnLimitEntry) {
        return false;
    }
    // Collected apart and moved over at the end, so entries from an earlier message are replaced
    // as a whole.
    std::vector<RfbTurnLimitEntry> read;
    const char* at = msg + sz_rfbTurnLimitHeader;
    for (int i = 0; i < k; ++i, at += sz_rfbTurnLimitEntry) {
        read.push_back({WireBytes::getInt32(at), WireBytes::getInt32(at + 4), WireBytes::getInt32(at + 8)});
    }
    entries = std::move(read);
    return true;
}
