#pragma once

#include <optional>
#include <string>
#include <string_view>

// The gzip form of some bytes, as a browser takes with "Content-Encoding: gzip"; nothing when
// zlib fails.
class Gzip {
public:
    static std::optional<std::string> compress(std::string_view bytes);
};
