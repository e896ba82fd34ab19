#pragma once

#include <string>
#include <vector>

namespace engine {

// The engine's debug log: printf-style, one line per call on standard output. Safe from any thread.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Collects every line logged while it lives (the lines still go to standard output), so tests can
// check the fixed texts. Captures may nest; each sees the lines logged during its own life.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Whether any captured line contains the text.
    bool contains(const std::string& text) const;
    // How many captured lines contain the text.
    int count(const std::string& text) const;
    void clear();
};

}  // namespace engine
