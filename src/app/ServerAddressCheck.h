#pragma once

#include <optional>
#include <string>
#include <string_view>

// Checks the online server's address as the player types it in the settings.
struct ServerAddressCheck {
    // What is wrong with the host name, or "" when it is a host name or a dotted address (or empty:
    // no online server).
    static std::string hostProblem(std::string_view host);
    // The port the text names (1 to 65535, digits only), or none.
    static std::optional<int> port(std::string_view text);

    static constexpr const char* kBadHost = "Not a host name: use letters, digits, dots and hyphens";
    static constexpr const char* kBadPort = "A port is a number from 1 to 65535";
};
