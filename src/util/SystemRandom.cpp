/*
 * Fills a buffer from getrandom, calling it until the buffer is full, and turns to the random
 * device if that fails.
 */
#include "util/SystemRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <fstream>

bool SystemRandom::fill(unsigned char* bytes, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        // A call may give fewer bytes than asked for; the next one continues after those already
        // received.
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
    // Starts again at the first byte, replacing any partial result.
    device.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    return device.gcount() == static_cast<std::streamsize>(count);
}
