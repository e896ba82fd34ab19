// Feeds arbitrary bytes to the client-list parser: it must never read past the bytes given, and
// what it accepts must encode back to the same records.
#include "net/RFBClientListClass.h"
#include "net/RfbProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so reading one byte too far is an AddressSanitizer report.
    std::vector<char> input(data, data + size);
    RFBClientListClass list;
    list.addClient(RfbClientInfo(1));
    int read = list.parseFromBuff(input.data(), static_cast<int>(size));
    if (read == -1) {
        if (list.count != 1 || list.clients.size() != 1) {
            std::abort();
        }
        return 0;
    }
    if (list.count != static_cast<int>(list.clients.size()) || read != 12 + 40 * list.count ||
        read > static_cast<int>(size)) {
        std::abort();
    }
    std::vector<char> wire(rfbMaxMessageSize);
    int written = list.getInBuff(wire.data(), rfbMaxMessageSize);
    if (written == -1) {
        return 0;
    }
    RFBClientListClass back;
    if (written != read || back.parseFromBuff(wire.data(), written) != written || back.count != list.count) {
        std::abort();
    }
    for (int i = 0; i < list.count; ++i) {
        const RfbClientInfo& a = list.clients[static_cast<std::size_t>(i)];
        const RfbClientInfo& b = back.clients[static_cast<std::size_t>(i)];
        if (a.clientId != b.clientId || std::strcmp(a.name, b.name) != 0) {
            std::abort();
        }
    }
    return 0;
}
