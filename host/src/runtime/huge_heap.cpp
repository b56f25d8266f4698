#include <host/runtime/huge_heap.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#ifdef __linux__
#include <sys/mman.h>
#endif
#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CARTO_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define CARTO_SANITIZED_HEAP 1
#endif
#endif

namespace host::inline runtime {

namespace {

// The first line of a system setting file; empty when it cannot be read.
[[maybe_unused]] std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

bool hugePagesTurnedOff() {
    const char* value = std::getenv("PLUGHOST_HUGE_PAGES");
    if (!value) return false;
    std::string v(value);
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v == "0" || v == "off" || v == "no" || v == "false";
}

size_t preferHugePageHeap([[maybe_unused]] size_t bytes) {
    if (hugePagesTurnedOff()) return 0;
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(CARTO_SANITIZED_HEAP)
    // "always [madvise] never": huge pages are given where asked for (or
    // everywhere); "[never]" or no such file: none to ask for.
    const std::string enabled = firstLine("/sys/kernel/mm/transparent_hugepage/enabled");
    if (enabled.find("[always]") == std::string::npos && enabled.find("[madvise]") == std::string::npos) return 0;
    // Strict commit accounting (2) would count the whole reservation.
    if (firstLine("/proc/sys/vm/overcommit_memory") == "2") return 0;
    constexpr size_t kHuge = size_t{2} << 20;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) bytes = std::min(bytes, static_cast<size_t>(pages) * pageSize / 4);
    bytes = std::min<size_t>(bytes, size_t{1} << 30) & ~(kHuge - 1);  // mallopt takes an int
    if (bytes < 4 * kHuge) return 0;

    // Blocks up to 32 MB (glibc's largest threshold) from the heap; the
    // reserve stays with the process instead of going back after each free.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes));
    // The heap grows by the pad on its next growth: a block larger than what
    // it has free makes it grow now, all at once.
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* volatile probe = std::malloc(1 << 20);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(probe);
    mallopt(M_TOP_PAD, 128 << 10);  // glibc's default for later growth
    if (before == static_cast<uintptr_t>(-1) || after <= before) return 0;
    return adviseHugePages(reinterpret_cast<void*>(before), after - before);
#else
    return 0;
#endif
}

size_t adviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    if (bytes < 4 * kHuge || hugePagesTurnedOff()) return 0;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last <= first || madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0) return 0;
    return last - first;
#else
    return 0;
#endif
}

}  // namespace host::runtime
