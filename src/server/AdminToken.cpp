#include "server/AdminToken.h"

#include <sys/random.h>

#include <cerrno>
#include <fstream>

namespace {

constexpr std::size_t kTokenBytes = 16;

bool fillFromSystem(unsigned char* bytes, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got == count) {
        return true;
    }
    // A kernel without getrandom still has the device.
    std::ifstream device("/dev/urandom", std::ios::binary);
    device.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    return device.gcount() == static_cast<std::streamsize>(count);
}

} // namespace

std::optional<std::string> AdminToken::make()
{
    unsigned char bytes[kTokenBytes];
    if (!fillFromSystem(bytes, kTokenBytes)) {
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
