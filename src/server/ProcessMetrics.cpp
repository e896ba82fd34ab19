/*
 * Writes the process's own figures in the Prometheus text format, read afresh from /proc and the
 * system at each call. The helpers return nothing when a source cannot be read, and render then
 * leaves out the metrics that depend on it instead of reporting zero. Each metric is written as
 * its family header followed by one sample.
 */
#include "server/ProcessMetrics.h"

#include "util/Version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The HELP and TYPE lines must come before the metric's sample, so this is called ahead of sample
// with the same name.
void family(std::string& out, const char* name, const char* type, const char* help)
{
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

void sample(std::string& out, const char* name, double value)
{
    char text[64];
    // Seventeen significant digits are enough to read back the same double, and byte counts in the
    // billions print in full rather than rounded to an exponent form.
    std::snprintf(text, sizeof text, "%.17g", value);
    out += std::string(name) + " " + text + "\n";
}

// Values already converted from the kernel's clock ticks and pages to seconds and bytes.
struct ProcessStat {
    double cpuSeconds = 0;
    double startSecondsAfterBoot = 0;
    double virtualBytes = 0;
    double residentBytes = 0;
};

// /proc/self/stat: the fields after the command's name in parentheses, which may hold spaces.
std::optional<ProcessStat> readStat()
{
    std::ifstream file("/proc/self/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    // The last parenthesis is searched for because the command's name may itself contain one; the
    // fields after it do not.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(line.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    // fields[0] is the third field of the file (the state).
    constexpr std::size_t kUtime = 11, kStime = 12, kStart = 19, kVsize = 20, kRss = 21;
    // The highest index used is 21, so at least 22 fields are needed. An index is the field's
    // number in the file less 3: user time, field 14, is at 11.
    if (fields.size() <= kRss) {
        return std::nullopt;
    }
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
    ProcessStat stat;
    // User and system time together: 250 and 50 ticks at 100 ticks a second make 3 seconds.
    stat.cpuSeconds = (std::strtod(fields[kUtime].c_str(), nullptr) + std::strtod(fields[kStime].c_str(), nullptr)) / ticks;
    stat.startSecondsAfterBoot = std::strtod(fields[kStart].c_str(), nullptr) / ticks;
    stat.virtualBytes = std::strtod(fields[kVsize].c_str(), nullptr);
    // The kernel gives resident memory in pages, unlike virtual memory, which is in bytes already.
    stat.residentBytes = std::strtod(fields[kRss].c_str(), nullptr) * page;
    return stat;
}

// The boot time, "btime" of /proc/stat, in seconds since the epoch.
std::optional<double> bootTime()
{
    std::ifstream file("/proc/stat");
    for (std::string line; std::getline(file, line);) {
        // Searching backwards from position 0 can only match at the start of the line; the 6 below
        // skips "btime " to reach the number.
        if (line.rfind("btime ", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr);
        }
    }
    return std::nullopt;
}

std::optional<int> openDescriptors()
{
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return std::nullopt;
    }
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        // Skips the "." and ".." entries; the others are named by descriptor number.
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(dir);
    // The directory's own descriptor, open while it was read, is not the process's.
    return count - 1;
}

} // namespace

void ProcessMetrics::render(std::string& out)
{
    if (const std::optional<ProcessStat> stat = readStat()) {
        family(out, "process_cpu_seconds_total", "counter", "Total user and system CPU time spent in seconds.");
        sample(out, "process_cpu_seconds_total", stat->cpuSeconds);
        family(out, "process_resident_memory_bytes", "gauge", "Resident memory size in bytes.");
        sample(out, "process_resident_memory_bytes", stat->residentBytes);
        family(out, "process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.");
        sample(out, "process_virtual_memory_bytes", stat->virtualBytes);
        // The start time needs both sources, as the kernel counts it from boot: boot at 1000 and a
        // start 25 seconds later give 1025.
        if (const std::optional<double> boot = bootTime()) {
            family(out, "process_start_time_seconds", "gauge", "Start time of the process since unix epoch in seconds.");
            sample(out, "process_start_time_seconds", *boot + stat->startSecondsAfterBoot);
        }
    }
    if (const std::optional<int> open = openDescriptors()) {
        family(out, "process_open_fds", "gauge", "Number of open file descriptors.");
        sample(out, "process_open_fds", *open);
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        family(out, "process_max_fds", "gauge", "Maximum number of open file descriptors.");
        // The soft limit, the one in force for the process; -1 stands for no limit.
        sample(out, "process_max_fds", limit.rlim_cur == RLIM_INFINITY ? -1.0 : static_cast<double>(limit.rlim_cur));
    }
    family(out, "cribbage_build_info", "gauge", "The build of the server, as a label; always 1.");
    // Written by hand because sample has no place for a label.
    out += std::string("cribbage_build_info{version=\"") + kCribVersion + "\"} 1\n";
}
