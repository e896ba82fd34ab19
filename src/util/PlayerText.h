#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text a player typed, made fit to show to anybody else: valid UTF-8 with no control character.
// Every byte that does not begin a well-formed UTF-8 character (a stray continuation, an overlong
// form, a surrogate, a truncated sequence) and every control character (C0, DEL, C1) is replaced by
// U+FFFD, one per byte or character, so nothing a player sends can move a cursor, start a line or
// break a reader's decoder. The result is cut to at most maxBytes bytes, never inside a character.
std::string cleanPlayerText(std::string_view text, std::size_t maxBytes = std::string::npos);

// The length of the well-formed UTF-8 character at the start of text, or 0 when it does not begin one.
std::size_t utf8CharLength(std::string_view text);
