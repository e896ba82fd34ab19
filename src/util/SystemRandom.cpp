/*
 * Fills a caller's buffer with the system's random bytes by a route chosen at compile time:
 * getentropy in pieces under Emscripten, otherwise getrandom with the device file behind it.
 */
#include "util/SystemRandom.h"

#ifdef __EMSCRIPTEN__
#include <unistd.h>
#else
#include <sys/random.h>
#endif

#include <algorithm>
#include <cerrno>
#include <fstream>

bool SystemRandom::fill(unsigned char* bytes, std::size_t count)
{
#ifdef __EMSCRIPTEN__
    // A browser page has the browser's cryptographic generator, at most 256 bytes a call.
    constexpr std::size_t kMostPerCall = 256;
    // For 600 bytes the calls ask for 256, 256 and 88; a count of 0 makes no call and succeeds.
    for (std::size_t at = 0; at < count; at += kMostPerCall) {
        if (getentropy(bytes + at, std::min(kMostPerCall, count - at)) != 0) {
            return false;
        }
    }
    return true;
#else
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
    // The read starts again at the first byte, so whatever getrandom gave before it stopped is
    // overwritten.
    device.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    return device.gcount() == static_cast<std::streamsize>(count);
#endif
}
