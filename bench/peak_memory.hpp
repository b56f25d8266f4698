// The process's peak resident memory, for the benchmarks' figures (Linux).
#pragma once

#include <cstdio>

namespace bench {

// The peak resident memory (VmHWM) in megabytes; 0 where the system does
// not report it.
inline double PeakMegabytes() {
    double kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
        std::fclose(f);
    }
    return kb / 1024;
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
