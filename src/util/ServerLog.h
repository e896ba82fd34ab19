#pragma once

#include <string>

enum LOGLEVEL {
    LOGLEVEL_ERROR = 1,
    LOGLEVEL_INFO = 2,
    LOGLEVEL_DEBUG = 3,
};

// The server's levelled log: one line per call on standard output. Used by the server, the
// transport and the computer player, so it lives below all of them. A level of 0 silences it.
class ServerLog {
public:
    static void setLogLevel(int level);
    static int getLogLevel();
    static void log(int level, const std::string& text);
    // The same for a fixed text; builds no string, so a filtered trace line costs nothing.
    static void log(int level, const char* text);
    static bool enabled(int level);
};
