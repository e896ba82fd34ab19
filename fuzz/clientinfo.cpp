// Feeds arbitrary bytes to the client record parser and checks that what it reads survives a
// round trip through the wire encoding.
#include "net/RfbClientInfo.h"
#include "net/RfbProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> input(data, data + size);
    RfbClientInfo info(3);
    int length = static_cast<int>(size);
    int read = info.parseFromBuff(input.data(), length);
    if (read == -1) {
        if (info.clientId != 3 || info.name[0] != 0) {
            std::abort();
        }
        return 0;
    }
    if (read != sz_rfbClientID || std::strlen(info.name) > 16 || std::strlen(info.fbid) > 19) {
        std::abort();
    }
    char wire[sz_rfbClientID];
    info.getInBuff(wire, sizeof wire);
    RfbClientInfo back;
    if (back.parseFromBuff(wire, sizeof wire) != sz_rfbClientID || back.clientId != info.clientId ||
        std::strcmp(back.name, info.name) != 0 || std::strcmp(back.fbid, info.fbid) != 0 ||
        back.profilePicId != info.profilePicId) {
        std::abort();
    }
    return 0;
}
