#pragma once

#include "server/MachineAddresses.h"

#include <string>
#include <string_view>
#include <vector>

// One request header as the HTTP library read it.
struct HttpHeader {
    std::string_view name;
    std::string_view value;
};

// Decides from a request's headers whether it may reach the admin interface. Programs on the
// machine (curl, scripts) get in; nothing a web page makes a browser send does:
// - `Host`, when present, must be a loopback name ("localhost", "127.0.0.1", "[::1]") or the
//   listening address, with or without a port, so a rebinding name is refused. When the
//   interface listens on every address, an address literal of the machine counts too (as
//   `isMachineAddress` says), since only a name can be rebound; no other literal does.
// - `Origin` and `Referer`, when present, must be this interface's own address: "http://" and
//   the request's own `Host`.
// - `Sec-Fetch-Site`, when present, must be "none" (the operator typed the address).
// Header names and host names compare without regard to case.
class AdminDoor {
public:
    explicit AdminDoor(std::string listenAddress, IsMachineAddress isMachineAddress = isThisMachinesAddress);

    bool admits(const std::vector<HttpHeader>& headers) const;

private:
    bool isOwnHost(std::string_view hostHeader) const;

    // Lower case, an IPv6 address in brackets; empty when listening on every address.
    std::string m_listenHost;
    bool m_listensEverywhere = false;
    IsMachineAddress m_isMachineAddress;
};
