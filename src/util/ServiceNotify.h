#pragma once

#include <string>

// Tells the service manager about the service's state through the datagram socket it names in
// $NOTIFY_SOCKET (the "READY=1", "RELOADING=1", "STOPPING=1" messages of a Type=notify unit). Does
// nothing when the variable is not set, as when the program is started by hand. A path starting
// with '@' names a socket in the abstract namespace.
class ServiceNotify {
public:
    // False when a socket was named and the message could not be sent.
    static bool send(const std::string& state);
};
