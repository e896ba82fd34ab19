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

    // The low 16 bits of value; reads back zero-extended.
    static void putUInt16(char* at, int value)
    {
        at[0] = static_cast<char>(value & 0xFF);
        at[1] = static_cast<char>((value >> 8) & 0xFF);
    }

    static int getUInt16(const char* at)
    {
        return static_cast<unsigned char>(at[0]) | (static_cast<unsigned char>(at[1]) << 8);
    }
};
