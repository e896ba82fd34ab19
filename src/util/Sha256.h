#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// SHA-256 (FIPS 180-4) of a byte string. Plain code with no library under it, so the lobby can
// hash seat tokens wherever it runs, the browser's page included.
class Sha256 {
public:
    using Digest = std::array<unsigned char, 32>;
    static Digest of(const void* data, std::size_t size);
};
