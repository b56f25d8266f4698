// The switch that turns the runner's huge pages off: with it, neither the
// heap is reserved nor any range advised; without it, a range is advised
// where the system has huge pages to give.
#include <host/runtime/huge_heap.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/mman.h>

namespace {

// Sets or clears PLUGHOST_HUGE_PAGES for one scope.
class HugePagesSetting {
public:
    explicit HugePagesSetting(const char* value) {
        if (const char* old = std::getenv("PLUGHOST_HUGE_PAGES")) old_ = old;
        if (value) setenv("PLUGHOST_HUGE_PAGES", value, 1);
        else unsetenv("PLUGHOST_HUGE_PAGES");
    }
    ~HugePagesSetting() {
        if (old_) setenv("PLUGHOST_HUGE_PAGES", old_->c_str(), 1);
        else unsetenv("PLUGHOST_HUGE_PAGES");
    }

private:
    std::optional<std::string> old_;
};

// 16 MB of address space, unused.
struct Range {
    static constexpr size_t kBytes = size_t{16} << 20;
    void* data = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ~Range() {
        if (data != MAP_FAILED) munmap(data, kBytes);
    }
};

TEST(HugeHeap, TheSwitchTurnsHugePagesOff) {
    Range range;
    ASSERT_NE(range.data, MAP_FAILED);
    for (const char* off : {"0", "off", "OFF", "no", "false"}) {
        SCOPED_TRACE(off);
        HugePagesSetting setting(off);
        EXPECT_TRUE(host::hugePagesTurnedOff());
        EXPECT_EQ(host::preferHugePageHeap(size_t{1} << 30), 0u);
        EXPECT_EQ(host::adviseHugePages(range.data, Range::kBytes), 0u);
    }
    for (const char* on : {static_cast<const char*>(nullptr), "1", "on", ""}) {
        SCOPED_TRACE(on ? on : "(not set)");
        HugePagesSetting setting(on);
        EXPECT_FALSE(host::hugePagesTurnedOff());
    }
}

TEST(HugeHeap, WithoutTheSwitchARangeIsAdvised) {
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(enabled, line);
    if (line.find("[always]") == std::string::npos && line.find("[madvise]") == std::string::npos)
        GTEST_SKIP() << "the system gives no huge pages";
    HugePagesSetting setting(nullptr);
    Range range;
    ASSERT_NE(range.data, MAP_FAILED);
    // The whole 2 MB pages inside the range: at least 14 MB of the 16.
    EXPECT_GE(host::adviseHugePages(range.data, Range::kBytes), size_t{14} << 20);
}

}  // namespace
