#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// SHA-256 (FIPS 180-4) of a byte string, by libsodium, which both the native programs and the
// browser's page link: the lobby hashes seat tokens wherever it runs.
class Sha256 {
public:
    using Digest = std::array<unsigned char, 32>;
    static Digest of(const void* data, std::size_t size);
};
