#include "util/ServerLog.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> g_level{LOGLEVEL_ERROR};
// -1 until decided, then 0 or 1.
std::atomic<int> g_timestamps{-1};

// systemd sets JOURNAL_STREAM to the device and inode of the stream it connected; standard error
// may still have been sent elsewhere since, so both must match.
bool stderrIsJournal()
{
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (stream == nullptr) {
        return false;
    }
    unsigned long long device = 0;
    unsigned long long inode = 0;
    struct stat info {};
    return std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 && fstat(STDERR_FILENO, &info) == 0 &&
           static_cast<unsigned long long>(info.st_dev) == device && static_cast<unsigned long long>(info.st_ino) == inode;
}

bool withTimestamps()
{
    int on = g_timestamps.load(std::memory_order_relaxed);
    if (on < 0) {
        on = stderrIsJournal() ? 0 : 1;
        g_timestamps.store(on, std::memory_order_relaxed);
    }
    return on == 1;
}

// "2027-01-03T02:40:00.123Z": UTC to the millisecond.
std::string timestampNow()
{
    const auto now = std::chrono::system_clock::now();
    const time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + n, sizeof text - n, ".%03lldZ", millis);
    return text;
}

void writeAll(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // the log has no error path of its own
        }
        done += static_cast<size_t>(n);
    }
}

void emit(int level, std::string_view text)
{
    writeAll(ServerLog::formatted(level, text, withTimestamps() ? timestampNow() : std::string()));
}

} // namespace

void ServerLog::setLogLevel(int level)
{
    g_level.store(level);
}

int ServerLog::getLogLevel()
{
    return g_level.load();
}

bool ServerLog::enabled(int level)
{
    return level <= g_level.load(std::memory_order_relaxed);
}

void ServerLog::setTimestamps(bool on)
{
    g_timestamps.store(on ? 1 : 0);
}

int ServerLog::priorityOf(int level)
{
    // syslog's err, info and debug.
    switch (level) {
    case LOGLEVEL_ERROR:
        return 3;
    case LOGLEVEL_INFO:
        return 6;
    default:
        return 7;
    }
}

std::string ServerLog::formatted(int level, std::string_view text, std::string_view timestamp)
{
    const std::string prefix = "<" + std::to_string(priorityOf(level)) + ">" +
                               (timestamp.empty() ? std::string() : std::string(timestamp) + " ");
    std::string out;
    out.reserve(text.size() + prefix.size() + 1);
    // A text of several lines (the described ones that begin or end with a line feed) gives each
    // line its own prefix, so the journal files every one of them at the right priority.
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        out += prefix;
        out += text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out += '\n';
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return out;
}

void ServerLog::log(int level, const std::string& text)
{
    if (enabled(level)) {
        emit(level, text);
    }
}

void ServerLog::log(int level, const char* text)
{
    if (enabled(level)) {
        emit(level, text);
    }
}
