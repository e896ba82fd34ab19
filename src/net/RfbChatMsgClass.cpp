/*
 * Converts one chat line to and from its message, checking the sizes in both directions before the
 * buffer or the fields are changed.
 */
#include "net/RfbChatMsgClass.h"

#include "net/MsgType.h"
#include "net/RfbProtocol.h"
#include "util/WireBytes.h"

#include <cstdint>
#include <cstring>

int RfbChatMsgClass::getInBuff(char* buffer, int length) const
{
    // The terminating zero counts as payload: the text "hi" has payload 3 and makes a message of
    // 19 bytes.
    std::int64_t payload = static_cast<std::int64_t>(text.size()) + 1;
    if (buffer == nullptr || sz_rfbChatHeader + payload > length) {
        return -1;
    }
    std::memset(buffer, 0, sz_rfbChatHeader);
    buffer[0] = static_cast<char>(rfbChat);
    WireBytes::putInt32(buffer + 4, static_cast<std::int32_t>(payload));
    WireBytes::putInt32(buffer + 8, word1);
    WireBytes::putInt32(buffer + 12, word2);
    std::memcpy(buffer + sz_rfbChatHeader, text.data(), text.size());
    buffer[sz_rfbChatHeader + text.size()] = 0;
    return static_cast<int>(sz_rfbChatHeader + payload);
}

int RfbChatMsgClass::parseFromBuff(const char* buffer, int length)
{
    if (buffer == nullptr || length < sz_rfbChatHeader) {
        return -1;
    }
    std::int32_t payload = WireBytes::getInt32(buffer + 4);
    // The header size is taken off length, which is known to be large enough, rather than added to
    // the untrusted payload, so the comparison cannot overflow.
    if (payload < 0 || payload > rfbMaxChatPayload || payload > length - sz_rfbChatHeader) {
        return -1;
    }
    word1 = WireBytes::getInt32(buffer + 8);
    word2 = WireBytes::getInt32(buffer + 12);
    const char* body = buffer + sz_rfbChatHeader;
    // The payload bounds the search for a zero, so a text without one ends with the payload, and
    // payload 0 gives an empty text.
    text.assign(body, ::strnlen(body, static_cast<std::size_t>(payload)));
    return sz_rfbChatHeader + payload;
}
