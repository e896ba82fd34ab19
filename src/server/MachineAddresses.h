#pragma once

#include <functional>
#include <string_view>

// Whether an address literal ("192.0.2.7", "[2001:db8::7]") is one of this machine's own, as its
// network interfaces hold them now. The admin interface, listening on every address, admits only
// those in a `Host`: any other literal is a page's or a proxy's, not the operator's.
using IsMachineAddress = std::function<bool(std::string_view literal)>;

// The machine's interfaces, looked up at each call so an address that comes or goes counts at once.
bool isThisMachinesAddress(std::string_view literal);
