// Parses arbitrary bytes as a hand; an accepted hand must re-encode to bytes that parse back to it.

#include "model/RFBHandClass.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> input(data, data + size);
    RFBHandClass hand;
    const int used = hand.parseFromBuff(input.data(), static_cast<int>(input.size()));
    if (used < 0)
        return 0;
    if (used > static_cast<int>(size) || hand.count != static_cast<int>(hand.cards.size()))
        std::abort();
    if (15 + 4 * static_cast<std::size_t>(hand.count) > 10000)
        return 0;
    std::vector<char> buf(10000);
    const int written = hand.getInBuff(buf.data(), static_cast<int>(buf.size()));
    RFBHandClass again;
    if (again.parseFromBuff(buf.data(), written) != written || !(again == hand))
        std::abort();
    return 0;
}
