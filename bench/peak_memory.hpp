// The process's peak resident memory, for the benchmarks' figures (Linux).
#pragma once

#include <cstdio>

namespace bench {

// A figure of /proc/self/status in megabytes; 0 where the system does not
// report it.
inline double StatusMegabytes(const char* format) {
    double kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, format, &kb) == 1) break;
        std::fclose(f);
    }
    return kb / 1024;
}

// The peak resident memory (VmHWM).
inline double PeakMegabytes() {
    return StatusMegabytes("VmHWM: %lf kB");
}

// The resident memory now (VmRSS), to tell what a benchmark holds before it
// starts from what its operation adds.
inline double ResidentMegabytes() {
    return StatusMegabytes("VmRSS: %lf kB");
}

// Starts the peak over from the memory in use now, so that a benchmark's
// figure is its own and not that of what ran before it.
inline void ResetPeakMemory() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

}  // namespace bench
