/*
 * Takes one reading of a process from the text files under /proc. CPU time comes from stat, memory
 * and thread count from status, and descriptors from counting the entries in fd. If stat cannot be
 * read, the sample comes back with ok false and its defaults.
 */
#include "ProcStats.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

int countFds(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(path.c_str());
    // The count is -1 when the directory cannot be opened, for example without permission; the
    // sample is still marked ok.
    if (dir == nullptr) {
        return -1;
    }
    int n = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') {
            ++n;
        }
    }
    closedir(dir);
    return n;
}

} // namespace

ProcSample ProcStats::sample(pid_t pid)
{
    ProcSample s;
    const std::string base = "/proc/" + std::to_string(pid);
    std::ifstream stat(base + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return s;
    }
    // The command name may hold spaces; the fields after it are counted from its closing bracket.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long utime = 0;
    unsigned long stime = 0;
    // The first field after the bracket is number 3, so 14 and 15 are user and system time in
    // clock ticks. At 100 ticks per second, 250 ticks make 2.5 seconds.
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoul(field);
        } else if (i == 15) {
            stime = std::stoul(field);
            break;
        }
    }
    s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status(base + "/status");
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            s.rssKiB = std::stol(line.substr(6));
        } else if (line.rfind("Threads:", 0) == 0) {
            s.threads = std::stoi(line.substr(8));
        }
    }
    s.openFds = countFds(pid);
    s.ok = true;
    return s;
}
