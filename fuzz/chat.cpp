// Feeds arbitrary bytes to the chat-line parser: no read past the bytes given, no payload over
// 1000 bytes accepted, and an accepted line encodes back to the same line.
#include "net/RfbChatMsgClass.h"
#include "net/RfbProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> input(data, data + size);
    RfbChatMsgClass line;
    line.text = "kept";
    int read = line.parseFromBuff(input.data(), static_cast<int>(size));
    if (read == -1) {
        if (line.text != "kept" || line.word1 != 0) {
            std::abort();
        }
        return 0;
    }
    if (read < 16 || read > static_cast<int>(size) || read > 16 + rfbMaxChatPayload ||
        line.text.size() > static_cast<std::size_t>(read - 16)) {
        std::abort();
    }
    std::vector<char> wire(rfbMaxMessageSize);
    int written = line.getInBuff(wire.data(), rfbMaxMessageSize);
    RfbChatMsgClass back;
    if (written != static_cast<int>(line.text.size()) + 17 || back.parseFromBuff(wire.data(), written) != written ||
        back.text != line.text || back.word1 != line.word1 || back.word2 != line.word2) {
        std::abort();
    }
    return 0;
}
