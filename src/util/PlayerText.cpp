/*
 * Measures UTF-8 characters and uses that to copy player text with its unfit parts replaced. The
 * cleaning loop measures the character at the front, chooses what to show for it, checks the byte
 * limit and only then consumes it. The measuring function is also usable by itself and reports
 * malformed input as length 0.
 */
#include "util/PlayerText.h"

namespace {

constexpr std::string_view kReplacement = "\xef\xbf\xbd";

bool isContinuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// C0, DEL and the C1 controls (U+0080 to U+009F, two bytes C2 80 to C2 9F).
bool isControl(std::string_view character)
{
    const auto first = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) {
        return first < 0x20 || first == 0x7f;
    }
    return character.size() == 2 && first == 0xc2 && static_cast<unsigned char>(character[1]) < 0xa0;
}

} // namespace

std::size_t utf8CharLength(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    // The bounds on the second byte rule out overlong forms, surrogates and code points past U+10FFFF.
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        length = 2;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        length = 3;
        // After E0 a second byte below A0 would encode a value that fits in two bytes; after ED
        // one above 9F would begin a surrogate.
        low = b0 == 0xe0 ? 0xa0 : 0x80;
        high = b0 == 0xed ? 0x9f : 0xbf;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        length = 4;
        low = b0 == 0xf0 ? 0x90 : 0x80;
        high = b0 == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // Has to come before the reads below, which would otherwise run past the end of a truncated
    // sequence.
    if (text.size() < length) {
        return 0;
    }
    const auto b1 = static_cast<unsigned char>(text[1]);
    if (b1 < low || b1 > high) {
        return 0;
    }
    // Only the second byte has special bounds; later ones need just the continuation pattern.
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[i]))) {
            return 0;
        }
    }
    return length;
}

std::string cleanPlayerText(std::string_view text, std::size_t maxBytes)
{
    std::string out;
    out.reserve(text.size() < maxBytes ? text.size() : maxBytes);
    while (!text.empty()) {
        const std::size_t length = utf8CharLength(text);
        const std::string_view character = length == 0 ? kReplacement : text.substr(0, length);
        const std::string_view shown = length != 0 && isControl(character) ? kReplacement : character;
        // Counts the bytes to be written, not those read, as a one-byte control grows to three.
        // With a limit of 4, "ab" and a three-byte character stop at "ab", since 2 + 3 is 5.
        // Nothing after the first character that does not fit is tried.
        if (out.size() + shown.size() > maxBytes) {
            break;
        }
        out += shown;
        // Advances by the input's length, whatever was written; a malformed start moves on one
        // byte, so the loop always ends.
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}
