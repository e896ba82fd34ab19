#pragma once

#include <string>
#include <string_view>

// Text from players shown to an operator, with every control character written out so it can
// neither start a line of its own nor reach a terminal: line feed, carriage return and tab become
// \n, \r and \t, every other C0 byte and DEL become \xHH (two lower-case hex digits, so ESC is
// \x1b), and a backslash becomes \\ so that what a player typed as a backslash never reads as an
// escape. A C1 control and every byte of no well-formed UTF-8 character are written out the same
// way, byte by byte, so the result is always valid UTF-8; every other character stays as it is.
std::string escapeControls(std::string_view text);
