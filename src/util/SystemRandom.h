#pragma once

#include <cstddef>

// Bytes from the operating system's random source, for secrets a stranger must not guess (admin
// tokens, seat tokens). Not the game's chance (util/Random.h), which tests seed.
class SystemRandom {
public:
    // False when the system could not give `count` bytes; `bytes` is then not to be used.
    static bool fill(unsigned char* bytes, std::size_t count);
};
