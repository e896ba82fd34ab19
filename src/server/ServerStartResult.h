#pragma once

// What startServer brought up. Inside the app a failure is only logged and the app goes on; the
// stand-alone program turns it into exit status 1.
struct ServerStartResult {
    bool httpStarted = false;
    bool gamePortBound = false;
    bool ok() const { return httpStarted && gamePortBound; }
};
