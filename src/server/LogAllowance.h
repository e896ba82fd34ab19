#pragma once

#include <ctime>
#include <string>

// Keeps what one client causes from flooding the log: the first line is written, the lines after it
// within a minute are only counted, and the first line written after that minute says how many were
// held back. Lines the log level hides cost nothing and are not counted.
class LogAllowance {
public:
    void log(int level, const std::string& line, time_t now);
    // Writes how many lines were held back, if any, naming whom they were about (the client
    // is going, and with it its allowance).
    void flush(const std::string& who);
    // No line written within the last minute: once flushed, the allowance can go.
    bool idle(time_t now) const;
    // It ever wrote or held back a line.
    bool used() const { return m_used; }

    static constexpr time_t kInterval = 60;

private:
    bool m_used = false;
    time_t m_lastWritten = 0;
    long m_heldBack = 0;
};
