#pragma once

#include <string>
#include <string_view>
#include <vector>

// Decides whether a page may open the game's WebSocket. A browser names the page that opens one
// in `Origin`; the connection is let in only when that is the site's own address ("http://" or
// "https://" followed by the request's own `Host`) or one the operator listed. A request without
// `Origin` is refused: every browser sends one, and nothing else needs the WebSocket, since
// programs have the game port. Schemes and host names compare without regard to case.
class OriginCheck {
public:
    // `allowedOrigins`: the web_allowed_origins setting, origins such as
    // "https://cribbage.example.org" separated by commas or spaces.
    explicit OriginCheck(std::string_view allowedOrigins = {});

    bool allows(std::string_view origin, std::string_view host) const;
    // The origins of a setting's text, lower case, without a trailing slash.
    static std::vector<std::string> parseList(std::string_view text);

private:
    std::vector<std::string> m_allowed;
};
