#pragma once

#include <optional>
#include <string>

// A secret for the admin interface: 32 hex digits of the operating system's randomness.
// Nothing when the system gave no random bytes.
class AdminToken {
public:
    static std::optional<std::string> make();
};
