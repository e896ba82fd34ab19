#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names people show at a table. Every name the server keeps, sends or writes into a notice is
// made here: valid UTF-8 with no control character, at most the wire's 16 bytes, never empty, and
// never the same as the name of somebody else at the same table.
namespace PlayerNames {

// What a nameless person is called.
inline constexpr std::string_view kNameless = "Player";

// The name a person typed, cleaned and cut to the wire's width; kNameless when nothing is left.
std::string clean(std::string_view typed);

// `name` (already clean) if nobody in `taken` has it; otherwise the same name with the lowest
// " 2", " 3", ... that makes it unlike all of them, cut so the whole still fits the wire.
std::string unlike(const std::string& name, const std::vector<std::string>& taken);

} // namespace PlayerNames
