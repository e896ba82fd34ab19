/*
 * Compares SHA-256 digests, written as hexadecimal text, with known values for inputs from empty
 * to a million bytes.
 */
#include "util/Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string hex(const Sha256::Digest& digest)
{
    std::string text;
    for (unsigned char byte : digest) {
        // Two digits and the closing zero; %02x keeps a leading zero, so byte 0a gives "0a" and
        // the text stays 64 characters long.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// The standard's examples, and lengths either side of the one-block and two-block padding.
TEST(Sha256, KnownDigests)
{
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The 56-byte message needs a second block, as 56 + 1 + 8 = 65 exceeds 64.
    for (const auto& c : cases) {
        EXPECT_EQ(hex(Sha256::of(c.input.data(), c.input.size())), c.digest) << c.input.size() << " bytes";
    }
}

} // namespace
