#pragma once

#include <string>

// One chat line. Its encoding is the whole rfbChat message: type 23, payload length (text bytes
// and the terminating zero) at offset 4, word1 at 8, word2 at 12, then the text and a zero byte.
class RfbChatMsgClass {
public:
    // Writes the whole message and returns the text length + 17. Returns -1 and writes nothing
    // when that would not fit `length` bytes.
    int getInBuff(char* buffer, int length) const;
    // Reads the words and the text (the payload up to its first zero) and returns payload
    // length + 16. A message that is cut short, a negative payload length or a payload over 1000
    // bytes: returns -1 and changes nothing.
    int parseFromBuff(const char* buffer, int length);

    // Carried, never interpreted.
    int word1 = 0;
    int word2 = 0;
    std::string text;
};
