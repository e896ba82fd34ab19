/*
 * Rewrites text from front to back, taking one character off the input per round and appending
 * either it or its escape to the result. ASCII is decided here by value; for anything higher,
 * utf8CharLength tells whole characters from broken bytes.
 */
#include "util/ControlEscape.h"

#include "util/PlayerText.h"

namespace {

void appendHex(std::string& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
}

} // namespace

std::string escapeControls(std::string_view text)
{
    std::string out;
    // Only a first guess: an escaped byte takes up to four characters, so the string may still
    // grow.
    out.reserve(text.size());
    while (!text.empty()) {
        const char c = text[0];
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // range tests below.
        const auto byte = static_cast<unsigned char>(c);
        std::size_t used = 1;
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (byte < 0x80) {
                if (byte < 0x20 || byte == 0x7f) {
                    appendHex(out, byte);
                } else {
                    out += c;
                }
            } else if (const std::size_t length = utf8CharLength(text);
                       length == 0 || (length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[1]) < 0xa0)) {
                // A byte of no well-formed character, or a C1 control, is written out like a C0 one.
                appendHex(out, byte);
                // Length 2 here means a C1 control, so its second byte goes too: C2 85 becomes
                // \xc2\x85. With length 0 only one byte is used, and the next is judged afresh.
                if (length == 2) {
                    appendHex(out, static_cast<unsigned char>(text[1]));
                    used = 2;
                }
            } else {
                out.append(text.substr(0, length));
                used = length;
            }
        }
        text.remove_prefix(used);
    }
    return out;
}
