/*
 * Checks how text from a player is cleaned: control characters and bytes that form no UTF-8
 * character are replaced, and a byte limit never splits a character. Two tests compare exact
 * results; the last walks the output for all byte values with utf8CharLength.
 */
#include "util/PlayerText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string R = "\xef\xbf\xbd";

TEST(PlayerText, ReplacesControlsAndBrokenUtf8AndKeepsTheRest)
{
    using namespace std::string_literals;
    // A whole C1 control character becomes one mark, but broken input gets one per byte: c2 9b
    // gives one, e2 82 gives two.
    struct Case {
        std::string typed;
        std::string shown;
    } cases[] = {
        {"hello all", "hello all"},
        {"", ""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x82\xa1", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x82\xa1"},
        {"\x1b[2Jx\ny", R + "[2Jx" + R + "y"},
        {"a\r\tb\x7f"s + '\0', "a" + R + R + "b" + R + R},
        {"\xc2\x9b" "31m", R + "31m"},          // C1 control
        {"\xc2\xa0", "\xc2\xa0"},               // the first character after them
        {"\xff\xfe", R + R},
        {"\xc3", R},                            // cut short
        {"\xe2\x82", R + R},
        {"\xc0\xaf", R + R},                    // overlong
        {"\xe0\x80\xaf", R + R + R},
        {"\xed\xa0\x80", R + R + R},            // surrogate
        {"\xf4\x90\x80\x80", R + R + R + R},    // past U+10FFFF
        {"\x80x", R + "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cleanPlayerText(c.typed), c.shown) << c.shown;
    }
}

TEST(PlayerText, CutsToTheLimitOnlyBetweenCharacters)
{
    EXPECT_EQ(cleanPlayerText("abcdef", 4), "abcd");
    // The euro sign takes three bytes, so 2 + 3 = 5 exceeds 4 and the sign is dropped whole.
    EXPECT_EQ(cleanPlayerText("ab\xe2\x82\xac", 4), "ab");
    EXPECT_EQ(cleanPlayerText("ab\xe2\x82\xac", 5), "ab\xe2\x82\xac");
    // The limit counts bytes of output: the mark for 01 needs three, and 1 + 3 = 4 exceeds 3.
    EXPECT_EQ(cleanPlayerText("a\x01", 3), "a");
    EXPECT_EQ(cleanPlayerText("abc", 0), "");
}

TEST(PlayerText, AnyBytesComeOutAsValidUtf8WithoutControls)
{
    std::string every;
    for (int b = 0; b < 256; ++b) {
        every += static_cast<char>(b);
        every += static_cast<char>(255 - b);
    }
    const std::string shown = cleanPlayerText(every);
    std::string_view rest = shown;
    while (!rest.empty()) {
        const std::size_t length = utf8CharLength(rest);
        // With a length of zero nothing would be removed below and the loop would never end.
        ASSERT_NE(length, 0u);
        const auto first = static_cast<unsigned char>(rest[0]);
        EXPECT_FALSE(length == 1 && (first < 0x20 || first == 0x7f));
        EXPECT_FALSE(length == 2 && first == 0xc2 && static_cast<unsigned char>(rest[1]) < 0xa0);
        rest.remove_prefix(length);
    }
}

} // namespace
