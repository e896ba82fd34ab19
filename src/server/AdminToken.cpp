/*
 * Draws sixteen bytes from the system's random source and spells each as two hex digits, high half
 * first; a failed draw yields no token.
 */
#include "server/AdminToken.h"

#include "util/SystemRandom.h"

namespace {

constexpr std::size_t kTokenBytes = 16;

} // namespace

std::optional<std::string> AdminToken::make()
{
    unsigned char bytes[kTokenBytes];
    if (!SystemRandom::fill(bytes, kTokenBytes)) {
        return std::nullopt;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 0xf];
    }
    return token;
}
