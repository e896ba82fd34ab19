#pragma once

#include <string>
#include <string_view>

enum LOGLEVEL {
    LOGLEVEL_ERROR = 1,
    LOGLEVEL_INFO = 2,
    LOGLEVEL_DEBUG = 3,
};

// The server's levelled log on standard error. Used by the server, the transport and the computer
// player, so it lives below all of them. A level of 0 silences it.
//
// Every line of a text starts with the syslog priority of its level ("<3>" errors, "<6>" notable
// events, "<7>" the trace), which journald reads and strips; when standard error is not the
// journal's stream (JOURNAL_STREAM does not name it), a UTC timestamp follows the priority, since
// nobody else then records when the line was written. The text itself follows as it was given.
// Each call is one write, so lines from different threads never mix.
class ServerLog {
public:
    static void setLogLevel(int level);
    static int getLogLevel();
    static void log(int level, const std::string& text);
    // The same for a fixed text; builds no string, so a filtered trace line costs nothing.
    static void log(int level, const char* text);
    static bool enabled(int level);

    // Whether lines carry a timestamp; decided from the environment at the first line unless set.
    static void setTimestamps(bool on);
    // The syslog priority a level's lines carry.
    static int priorityOf(int level);
    // What log() writes for `text`: every line prefixed, each ended by a line feed. `timestamp`
    // is put after the priority when not empty.
    static std::string formatted(int level, std::string_view text, std::string_view timestamp);
};
