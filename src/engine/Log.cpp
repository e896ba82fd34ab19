/*
 * Writes formatted lines to standard output and copies each to every live LogCapture. A capture
 * holds no lines itself: it registers a sink under its own address, and its methods look that sink
 * up. One mutex guards both the sinks and the output.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

// Each capture's lines, keyed by the capture object.
struct Sink {
    const LogCapture* owner;
    std::vector<std::string> lines;
};

struct CaptureState {
    std::mutex mutex;
    std::vector<Sink> sinks;
};

CaptureState& captureState()
{
    // Built on first use, so logging also works while other static objects are being constructed.
    static CaptureState state;
    return state;
}

std::vector<Sink>& sinks()
{
    return captureState().sinks;
}

}  // namespace

void log(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // Measuring uses up a va_list, so the first pass runs on a copy.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line(needed > 0 ? static_cast<size_t>(needed) : 0, '\0');
    if (needed > 0) {
        // The length excludes the terminator, which goes into the string's own closing null; hence
        // size + 1.
        std::vsnprintf(line.data(), line.size() + 1, fmt, args);
    }
    va_end(args);

    // Taken after formatting, so threads wait only for the writing.
    std::lock_guard<std::mutex> lock(captureState().mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    for (Sink& sink : sinks()) {
        sink.lines.push_back(line);
    }
}

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(captureState().mutex);
    sinks().push_back(Sink{this, {}});
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(captureState().mutex);
    auto& all = sinks();
    all.erase(std::remove_if(all.begin(), all.end(), [this](const Sink& s) { return s.owner == this; }),
              all.end());
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(captureState().mutex);
    for (const Sink& sink : sinks()) {
        if (sink.owner == this) {
            return sink.lines;
        }
    }
    return {};
}

bool LogCapture::contains(const std::string& text) const
{
    return count(text) > 0;
}

int LogCapture::count(const std::string& text) const
{
    int n = 0;
    // lines() takes the lock and returns a copy. Locking here as well would deadlock, as
    // std::mutex is not recursive. A line holding the text twice counts once.
    for (const std::string& line : lines()) {
        if (line.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(captureState().mutex);
    for (Sink& sink : sinks()) {
        if (sink.owner == this) {
            sink.lines.clear();
        }
    }
}

}  // namespace engine
