#pragma once

#include <sys/types.h>

// What /proc tells about one process: CPU seconds used so far, resident memory, threads and open
// descriptors.
struct ProcSample {
    bool ok = false;
    double cpuSeconds = 0;
    long rssKiB = 0;
    int threads = 0;
    int openFds = 0;
};

class ProcStats {
public:
    static ProcSample sample(pid_t pid);
};
