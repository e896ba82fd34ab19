#pragma once

#include <cstdint>

// Little-endian integers at any offset of a wire buffer, whatever the host's byte order and
// alignment.
class WireBytes {
public:
    static void putInt32(char* at, std::int32_t value)
    {
        auto v = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) {
            at[i] = static_cast<char>((v >> (8 * i)) & 0xFFu);
        }
    }

    static std::int32_t getInt32(const char* at)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
        }
        return static_cast<std::int32_t>(v);
    }
};
