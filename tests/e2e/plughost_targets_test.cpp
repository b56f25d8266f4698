// Where plughost saves: an existing device node or FIFO given to --out, a
// batch "save" or an export is written to as it is (a FIFO's reader gets the
// bytes a regular file would hold) and is still of its kind afterwards,
// never renamed over; a FIFO that no process reads is refused at once.
// Preferences that cannot be saved are named once and the run stands.
#include "e2e_support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using e2e::fixture;
using testsupport::runPlughost;

namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr int kHangGuardSeconds = 20;

// Reads a FIFO from before plughost starts until its writer has closed it.
class FifoReader {
public:
    explicit FifoReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)) {
        EXPECT_GE(fd_, 0) << path;
        thread_ = std::thread([this] { read(); });
    }
    ~FifoReader() {
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    std::string bytes() {
        if (thread_.joinable()) thread_.join();
        return bytes_;
    }

private:
    void read() {
        // A hang guard, not a speed check.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kHangGuardSeconds);
        while (fd_ >= 0 && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[1 << 16];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) bytes_.append(buffer, static_cast<size_t>(n));
            else if (n == 0 && (p.revents & POLLHUP)) return;  // the writer has gone
        }
    }
    int fd_;
    std::string bytes_;
    std::thread thread_;
};

struct Target {
    std::string what;
    std::string path;
    std::function<bool(const struct stat&)> ofItsKind;
    bool fifo = false;
};

// The three ways a run saves, each writing to target, and the bytes the
// same run gives a regular file.
struct Save {
    std::string what;
    std::function<testsupport::ProcessResult(const std::string& target)> run;
};

std::vector<Save> saves(const testsupport::TempDir& dir) {
    const std::string plugins = testsupport::pluginsDir();
    const std::string steps = dir.file("steps.json");
    // A batch that opens the map, places the statistic data and ends with
    // the step before + target + after.
    auto batch = [steps, plugins](const std::string& before, const std::string& target, const std::string& after) {
        testsupport::writeFile(steps, R"({"steps": [{"open": ")" + fixture("map.svg") +
                                          R"("}, {"place": {"format": "Tab separated Excel text file", "file": ")" +
                                          std::string(CARTO_EXAMPLES_DIR) + R"(/statistic-data.vro"}}, )" + before +
                                          "\"" + target + "\"" + after + "]}");
        return runPlughost({"batch", steps, "--plugins", plugins, "--no-preferences"},
                           {.timeoutSeconds = kHangGuardSeconds});
    };
    return {
        {"--out",
         [](const std::string& target) {
             return runPlughost({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out", target,
                                 "--plugins", e2e::testPluginsDir(), "--no-preferences"},
                                {.timeoutSeconds = kHangGuardSeconds});
         }},
        {"batch save", [batch](const std::string& target) { return batch(R"({"save": )", target, "}"); }},
        {"export",
         [batch](const std::string& target) {
             return batch(R"({"export": {"format": "Tab separated Excel text file", "file": )", target, "}}");
         }},
    };
}

}  // namespace

TEST(PlughostTargets, DevicesAndFifosReceiveTheBytesAndStayWhatTheyAre) {
    testsupport::TempDir dir;
    std::vector<Target> targets;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    targets.push_back({"a FIFO with a reader", dir.file("fifo"), [](const struct stat& st) { return S_ISFIFO(st.st_mode); }, true});
    // A device like /dev/null, where the test may make one and open it.
    const dev_t null = makedev(1, 3);
    const std::string device = dir.file("null");
    bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, null) == 0;
    if (haveDevice) {
        const int fd = ::open(device.c_str(), O_WRONLY);
        haveDevice = fd >= 0;
        if (fd >= 0) ::close(fd);
    }
    if (haveDevice)
        targets.push_back({"a device", device, [null](const struct stat& st) { return S_ISCHR(st.st_mode) && st.st_rdev == null; }});
    for (const Save& save : saves(dir)) {
        SCOPED_TRACE(save.what);
        const std::string regular = dir.file("regular");
        fs::remove(regular);
        const auto plain = save.run(regular);
        ASSERT_EQ(plain.status, 0) << plain.err;
        const std::string expected = testsupport::readFile(regular);
        ASSERT_FALSE(expected.empty());
        for (const Target& target : targets) {
            SCOPED_TRACE(target.what);
            std::string got;
            testsupport::ProcessResult r;
            if (target.fifo) {
                FifoReader reader(target.path);
                r = save.run(target.path);
                got = reader.bytes();
            } else {
                r = save.run(target.path);
            }
            EXPECT_FALSE(r.timedOut);
            EXPECT_EQ(r.status, 0) << r.err;
            struct stat st {};
            ASSERT_EQ(::lstat(target.path.c_str(), &st), 0);
            EXPECT_TRUE(target.ofItsKind(st));
            if (target.fifo) {
                EXPECT_EQ(got, expected);
            }
        }
        // Nothing is left beside the targets.
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.path().filename().string()[0] == '.';
        EXPECT_EQ(files, 0u);
    }
    if (!haveDevice) GTEST_SKIP() << "no device node can be made here; the FIFO was checked";
}

TEST(PlughostTargets, AFifoThatNoOneReadsIsRefusedAtOnce) {
    testsupport::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const Save& save : saves(dir)) {
        SCOPED_TRACE(save.what);
        const auto r = save.run(fifo);
        EXPECT_FALSE(r.timedOut);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(contains(r.err, "cannot write " + fifo + ": the FIFO has no reader")) << r.err;
        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// The test plug-in keeps a preference when it shuts down; a store in a
// folder that does not exist cannot take it.
TEST(PlughostTargets, PreferencesThatCannotBeSavedAreNamedOnce) {
    testsupport::TempDir dir;
    const std::string store = dir.file("none/preferences.json");
    const auto r = runPlughost({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out",
                                dir.file("out.svg"), "--plugins", e2e::testPluginsDir(), "--preferences", store});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string warning =
        "plughost: warning: preferences not saved: cannot write " + store + ": No such file or directory\n";
    EXPECT_TRUE(contains(r.err, warning)) << r.err;
    EXPECT_EQ(r.err.find("preferences not saved"), r.err.rfind("preferences not saved")) << r.err;
    EXPECT_TRUE(testsupport::fileExists(dir.file("out.svg")));
}
