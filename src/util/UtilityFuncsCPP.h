#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers shared by the server configuration, the server and the screens.
class UtilityFuncsCPP {
public:
    // The decimal integer at the start of the text after any white space, or 0.
    static int stringToInt(const std::string& text);
    // Decimal text, with a minus sign when negative.
    static std::string intToString(int n);
    // The pieces between delimiters, in order. Two delimiters in a row give an empty piece;
    // a trailing delimiter gives no empty last piece; an empty text gives no pieces.
    static std::vector<std::string> split(const std::string& text, char delimiter);
    // A number given on a command line or in a settings file: the whole text a decimal integer
    // (digits, a minus sign before them at most) from `minimum` to `maximum`. False, and `out`
    // untouched, for anything else: white space, a plus sign, a fraction, trailing text, overflow.
    static bool readWholeNumber(std::string_view text, long long minimum, long long maximum, long long& out);
    static bool readWholeNumber(std::string_view text, long long minimum, long long& out);
};
