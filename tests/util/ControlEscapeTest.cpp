#include "util/ControlEscape.h"

#include <gtest/gtest.h>

#include <string>

TEST(ControlEscape, WritesEveryControlByteOutAndLeavesOtherTextAlone)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"hello all", "hello all"},
        {"", ""},
        {"hi\nRoom-ID:4242\nNumber of clients:9", "hi\\nRoom-ID:4242\\nNumber of clients:9"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {"\x01\x1f\x7f"s + '\0', "\\x01\\x1f\\x7f\\x00"},
        // A typed backslash is doubled, so "\n" typed by a player never reads as a line feed.
        {"C:\\new", "C:\\\\new"},
        // UTF-8 and the printable ASCII range pass untouched.
        {"caf\xc3\xa9 \xe2\x82\xac ~ !", "caf\xc3\xa9 \xe2\x82\xac ~ !"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeControls(c.text), c.escaped) << c.escaped;
    }
}

TEST(ControlEscape, LeavesNoByteBelowSpaceOrDel)
{
    std::string every;
    for (int b = 0; b < 256; ++b) {
        every += static_cast<char>(b);
    }
    for (const char c : escapeControls(every)) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << static_cast<int>(byte);
    }
}

TEST(ControlEscape, WritesOutEveryByteOfNoCharacterSoTheResultIsUtf8)
{
    struct Case {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a\xff" "b", "a\\xffb"},
        {"\xc3", "\\xc3"},
        {"\xc3\xa9\xa9", "\xc3\xa9\\xa9"},
        {"\xc0\xaf", "\\xc0\\xaf"},          // an overlong slash
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"}, // a surrogate
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},   // a C1 control sequence introducer
        {"\xf0\x9f\x82\xa1", "\xf0\x9f\x82\xa1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeControls(c.text), c.escaped) << c.escaped;
    }
}
