// Where plughost saves: an existing device node or FIFO given to --out, a
// batch "save" or an export is written to as it is (a FIFO's reader gets the
// bytes a regular file would hold) and is still of its kind afterwards,
// never renamed over; a FIFO that no process reads is refused at once.
// Preferences that cannot be saved are named once and the run stands.
#include "e2e_support.hpp"
#include "text.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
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

using testsupport::contains;

constexpr int kSaveHangGuardSeconds = 20;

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
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kSaveHangGuardSeconds);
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
                           {.timeoutSeconds = kSaveHangGuardSeconds});
    };
    return {
        {"--out",
         [](const std::string& target) {
             return runPlughost({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out", target,
                                 "--plugins", e2e::testPluginsDir(), "--no-preferences"},
                                {.timeoutSeconds = kSaveHangGuardSeconds});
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

// A reader that takes the first bytes and closes the FIFO: the save says so
// and ends with an error, never by the pipe's signal. The pipe is made small,
// so that the map's bytes are still being written when the reader goes.
TEST(PlughostTargets, AReaderThatClosesTheFifoIsNamed) {
    testsupport::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The example map, some 50 KB, by --out and by a batch's save.
    const std::string map = std::string(CARTO_EXAMPLES_DIR) + "/map.svg";
    const std::string steps = dir.file("steps.json");
    const std::vector<Save> all = {
        {"--out",
         [&](const std::string& target) {
             return runPlughost({"run", "--filter", "Move Selection", "--in", map, "--out", target, "--select", "all",
                                 "--plugins", e2e::testPluginsDir(), "--no-preferences"},
                                {.timeoutSeconds = kSaveHangGuardSeconds});
         }},
        {"batch save",
         [&](const std::string& target) {
             testsupport::writeFile(steps, R"({"steps": [{"open": ")" + map + R"("}, {"save": ")" + target + R"("}]})");
             return runPlughost({"batch", steps, "--plugins", e2e::testPluginsDir(), "--no-preferences"},
                                {.timeoutSeconds = kSaveHangGuardSeconds});
         }},
    };
    for (const Save& save : all) {
        SCOPED_TRACE(save.what);
        // Not handed to plughost, which would then read the FIFO itself.
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ::fcntl(fd, F_SETPIPE_SZ, 4096);
        std::thread quitter([fd] {
            pollfd p{fd, POLLIN, 0};
            for (int waited = 0; waited < kSaveHangGuardSeconds * 10 && ::poll(&p, 1, 100) <= 0; ++waited) {
            }
            char first[16];
            [[maybe_unused]] const ssize_t n = ::read(fd, first, sizeof first);
            ::close(fd);
        });
        const auto r = save.run(fifo);
        quitter.join();
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(contains(r.err, "cannot write " + fifo + ": the reader of the FIFO closed it")) << r.err;
        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// A save through a symbolic link writes the file the link names, beside that
// file, and keeps the link: a link to a file, a dangling link (the file it
// names is made), a relative link from another folder and a chain of links.
TEST(PlughostTargets, ASaveThroughALinkWritesTheFileTheLinkNames) {
    testsupport::TempDir dir;
    fs::create_directory(dir.file("maps"));
    fs::create_directory(dir.file("links"));
    const std::string other = dir.file("maps/other.svg");
    struct Link {
        std::string what, link, text, named;  // the link, what it holds, the file it names
        std::vector<std::pair<std::string, std::string>> chain = {};  // further links: name, text
    };
    const std::vector<Link> links = {
        {"a link to a file", dir.file("link.svg"), other, other},
        {"a dangling link", dir.file("dangling.svg"), dir.file("maps/new.svg"), dir.file("maps/new.svg")},
        {"a relative link", dir.file("links/rel.svg"), "../maps/other.svg", other},
        {"a chain", dir.file("chain.svg"), "links/rel.svg", other, {{dir.file("links/rel.svg"), "../maps/other.svg"}}},
    };
    for (const Save& save : saves(dir)) {
        SCOPED_TRACE(save.what);
        const std::string regular = dir.file("regular");
        fs::remove(regular);
        const auto plain = save.run(regular);
        ASSERT_EQ(plain.status, 0) << plain.err;
        const std::string expected = testsupport::readFile(regular);
        fs::remove(regular);
        for (const Link& l : links) {
            SCOPED_TRACE(l.what);
            fs::remove(dir.file("maps/new.svg"));
            testsupport::writeFile(other, "old\n");
            ::chmod(other.c_str(), 0640);
            for (const auto& [name, text] : l.chain) {
                fs::remove(name);
                fs::create_symlink(text, name);
            }
            fs::remove(l.link);
            fs::create_symlink(l.text, l.link);
            const auto r = save.run(l.link);
            EXPECT_EQ(r.status, 0) << r.err;
            ASSERT_TRUE(fs::is_symlink(l.link));
            EXPECT_EQ(fs::read_symlink(l.link).string(), l.text);
            for (const auto& [name, text] : l.chain) EXPECT_EQ(fs::read_symlink(name).string(), text);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(l.named)));
            EXPECT_EQ(testsupport::readFile(l.named), expected);
            if (l.named == other) {
                struct stat st {};
                ASSERT_EQ(::stat(other.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
            }
            // Nothing else is left in the folders.
            size_t files = 0;
            for (const char* folder : {"maps", "links"})
                for (const auto& entry : fs::directory_iterator(dir.file(folder)))
                    files += entry.path().filename().string()[0] == '.';
            EXPECT_EQ(files, 0u);
        }
    }
}

// The preferences through a link: the store the link names is replaced and
// keeps its permissions; a dangling link makes the store it names.
TEST(PlughostTargets, PreferencesThroughALinkWriteTheStoreTheLinkNames) {
    testsupport::TempDir dir;
    const std::string store = dir.file("store.json");
    const std::string link = dir.file("prefs.json");
    auto run = [&] {
        return runPlughost({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out",
                            dir.file("out.svg"), "--plugins", e2e::testPluginsDir(), "--preferences", link});
    };
    testsupport::writeFile(store, "{}\n");
    ::chmod(store.c_str(), 0644);
    fs::create_symlink("store.json", link);
    auto r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_NE(testsupport::readFile(store), "{}\n") << "the module's preference is kept";
    struct stat st {};
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    fs::remove(store);
    r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::is_symlink(link));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(store)));
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// An export onto a file system that is full says so, ends with an error and
// leaves the old file whole. The small file system is a private mount in a
// namespace of the test's own, where this system lets a test make one.
TEST(PlughostTargets, AnExportOntoAFullFileSystemSaysSoAndKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string mount = dir.file("full");
    fs::create_directory(mount);
    auto inNamespace = [&](const std::string& script) {
        return testsupport::runProgram(
            "unshare", {"--user", "--map-root-user", "--mount", "sh", "-c",
                        "mount -t tmpfs -o size=64k none '" + mount + "' || exit 99; " + script},
            {.timeoutSeconds = kSaveHangGuardSeconds});
    };
    if (inNamespace("true").status != 0) GTEST_SKIP() << "no private mount can be made here";
    const std::string steps = dir.file("steps.json");
    const std::string target = mount + "/out.vro";
    testsupport::writeFile(steps, R"({"steps": [{"open": ")" + fixture("map.svg") +
                                      R"("}, {"place": {"format": "Tab separated Excel text file", "file": ")" +
                                      std::string(CARTO_EXAMPLES_DIR) +
                                      R"(/statistic-data.vro"}}, {"export": {"format": "Tab separated Excel text file", "file": ")" +
                                      target + R"("}}]})");
    const auto r = inNamespace("printf 'old\\n' > '" + target + "'; head -c 1048576 /dev/zero > '" + mount +
                               "/fill' 2>/dev/null; '" + testsupport::plughostPath() + "' batch '" + steps +
                               "' --plugins '" + testsupport::pluginsDir() +
                               "' --no-preferences; echo \"status=$?\"; echo \"old=$(cat '" + target +
                               "')\"; ls -A '" + mount + "'");
    EXPECT_TRUE(contains(r.out, "status=1\n")) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "[3] [alert] Error\n[3]     Die Datei wurde nicht geschrieben: " + target +
                                    ": No space left on device\n"))
        << r.out;
    EXPECT_FALSE(contains(r.out + r.err, "unknown error")) << r.out << r.err;
    EXPECT_FALSE(contains(r.out + r.err, "'FILE'")) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "old=old\nfill\nout.vro\n")) << r.out;
}

namespace {

// A word for bash, quoted.
std::string quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string commandLine(const std::vector<std::string>& args) {
    std::string line = quoted(testsupport::plughostPath());
    for (const std::string& a : args) line += " " + quoted(a);
    return line;
}

// The arguments of a run of "Move Selection" on the map, saved to target.
std::vector<std::string> moveSelectionArgs(const std::string& target) {
    return {"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out", target,
            "--plugins", e2e::testPluginsDir(), "--no-preferences"};
}

// The arguments of a batch that opens the map and saves it to target, its
// steps written to the file steps.
std::vector<std::string> savingBatchArgs(const std::string& steps, const std::string& target, const std::string& plugins) {
    testsupport::writeFile(steps, R"({"steps": [{"open": ")" + fixture("map.svg") + R"("}, {"save": ")" + target +
                                      R"("}]})");
    return {"batch", steps, "--plugins", plugins, "--no-preferences"};
}

}  // namespace

// Standard output into a pipe is a target like a FIFO: the bytes go
// through, in a run's --out and in a batch's save alike.
TEST(PlughostTargets, StandardOutputIntoAPipeIsWrittenThrough) {
    testsupport::TempDir dir;
    const std::string steps = dir.file("steps.json");
    auto run = [&](const std::string& target) { return moveSelectionArgs(target); };
    auto batch = [&](const std::string& target) { return savingBatchArgs(steps, target, e2e::testPluginsDir()); };
    for (const auto& [what, args] : {std::pair{"run", std::function(run)}, std::pair{"batch", std::function(batch)}}) {
        SCOPED_TRACE(what);
        const std::string regular = dir.file("regular.svg"), piped = dir.file("piped.svg");
        const auto plain = runPlughost(args(regular), {.timeoutSeconds = kSaveHangGuardSeconds});
        ASSERT_EQ(plain.status, 0) << plain.err;
        const auto r = testsupport::runProgram(
            "bash", {"-c", "set -o pipefail; " + commandLine(args("/dev/stdout")) + " | cat > " + quoted(piped)},
            {.timeoutSeconds = kSaveHangGuardSeconds});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testsupport::readFile(piped), testsupport::readFile(regular));
    }
}

// What a command writes to standard output reaches it, or the run says it
// did not and fails, as a save onto a FIFO whose reader closed it does.
TEST(PlughostTargets, StandardOutputThatCannotBeWrittenIsSaid) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    const std::vector<std::vector<std::string>> commands = {
        {"list", "--plugins", testsupport::pluginsDir()},
        {"describe", "--filter", "Snap Points", "--plugins", testsupport::pluginsDir(), "--no-preferences"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        const auto fine = testsupport::runProgram("bash", {"-c", commandLine(args) + " > /dev/null"});
        EXPECT_EQ(fine.status, 0) << fine.err;
        const auto r = testsupport::runProgram("bash", {"-c", commandLine(args) + " > /dev/full"},
                                               {.timeoutSeconds = kSaveHangGuardSeconds});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.err, "plughost: cannot write standard output")) << r.err;
    }
}

namespace {

// plughost with standard output into a pipe that no process reads (its
// reading end closed before plughost starts, so every write meets a closed
// pipe) and standard error captured; SIGPIPE as a shell leaves it.
testsupport::ProcessResult runIntoClosedPipe(const std::vector<std::string>& args, const std::string& errFile) {
    testsupport::ProcessResult r;
    int p[2];
    if (::pipe(p) != 0) return r;
    ::close(p[0]);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(p[1], 1);
        ::dup2(err, 2);
        std::vector<std::string> words{testsupport::plughostPath()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    ::close(p[1]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.err = testsupport::readFile(errFile);
    return r;
}

}  // namespace

// A reader that went away is a write that failed: said on standard error
// with exit 1 at the step that wrote, and the steps after it do not run;
// what an earlier step saved stays whole. So also for a command's listing.
TEST(PlughostTargets, AClosedPipeOnStandardOutputIsSaidAndStopsTheBatch) {
    testsupport::TempDir dir;
    const std::string steps = dir.file("steps.json"), first = dir.file("first.svg"), second = dir.file("second.svg");
    testsupport::writeFile(steps, R"({"steps": [{"open": ")" + fixture("map.svg") + R"("}, {"save": ")" + first +
                                      R"("}, {"filter": "Snap Points"}, {"save": ")" + second + R"("}]})");
    const auto r = runIntoClosedPipe({"batch", steps, "--plugins", testsupport::pluginsDir(), "--no-preferences"},
                                     dir.file("err.txt"));
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "[3] plughost: cannot write standard output: Broken pipe; the batch stops here\n"))
        << r.err;
    EXPECT_FALSE(testsupport::fileExists(second));
    const std::string saved = testsupport::readFile(first);
    const auto plain = testsupport::runPlughost({"batch", steps, "--plugins", testsupport::pluginsDir(),
                                                 "--no-preferences"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(saved, testsupport::readFile(first));

    const auto list = runIntoClosedPipe({"list", "--plugins", testsupport::pluginsDir()}, dir.file("err.txt"));
    EXPECT_EQ(list.signal, 0);
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.err, "plughost: cannot write standard output: Broken pipe\n");
}

// Standard output given as --out is written where it points, at its
// position, as any program writes it: into a file the shell opened for
// writing or appending, between what the commands around it wrote, never
// replaced. So is a batch's save, and a file format's export.
TEST(PlughostTargets, StandardOutputIntoAFileKeepsWhatIsAroundIt) {
    testsupport::TempDir dir;
    const std::string steps = dir.file("steps.json");
    const std::string plugins = testsupport::pluginsDir();
    auto run = [&](const std::string& target) { return moveSelectionArgs(target); };
    auto batch = [&](const std::string& target) { return savingBatchArgs(steps, target, plugins); };
    auto exportTo = [&](const std::string& target) {
        testsupport::writeFile(steps, R"({"steps": [{"open": ")" + fixture("map.svg") +
                                          R"("}, {"place": {"format": "Tab separated Excel text file", "file": ")" +
                                          std::string(CARTO_EXAMPLES_DIR) +
                                          R"(/statistic-data.vro"}}, {"export": {"format": "Tab separated Excel text file", "file": ")" +
                                          target + R"("}}]})");
        return std::vector<std::string>{"batch", steps, "--plugins", plugins, "--no-preferences"};
    };
    const std::pair<const char*, std::function<std::vector<std::string>(const std::string&)>> commands[] = {
        {"run", run}, {"batch save", batch}, {"export", exportTo}};
    for (const auto& [what, args] : commands) {
        SCOPED_TRACE(what);
        const std::string regular = dir.file("regular");
        const auto plain = runPlughost(args(regular), {.timeoutSeconds = kSaveHangGuardSeconds});
        ASSERT_EQ(plain.status, 0) << plain.err;
        const std::string document = testsupport::readFile(regular);
        ASSERT_FALSE(document.empty());
        const std::string out = dir.file("out.txt");
        for (const std::string redirect : {">", ">>"}) {
            SCOPED_TRACE(redirect);
            testsupport::writeFile(out, "OLD\n");
            const auto r = testsupport::runProgram(
                "bash",
                {"-c", "{ echo HEADER; " + commandLine(args("/dev/stdout")) + "; echo \"status=$?\"; echo TRAILER; } " +
                           redirect + " " + quoted(out)},
                {.timeoutSeconds = kSaveHangGuardSeconds});
            EXPECT_EQ(r.status, 0) << r.err;
            const std::string kept = redirect == ">>" ? "OLD\n" : "";
            EXPECT_EQ(testsupport::readFile(out), kept + "HEADER\n" + document + "status=0\nTRAILER\n");
        }
    }
}

// Messages name what the user named: standard output that the shell closed,
// a folder that is a loop of symbolic links, a script's name with bytes
// that are no text (shown escaped).
TEST(PlughostTargets, MessagesNameWhatTheUserNamed) {
    testsupport::TempDir dir;
    const std::string plugins = testsupport::pluginsDir();
    const std::vector<std::string> save = {"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out",
                                           "/dev/stdout", "--plugins", e2e::testPluginsDir(), "--no-preferences"};
    const auto closedOut = testsupport::runProgram("bash", {"-c", commandLine(save) + " >&-"});
    EXPECT_EQ(closedOut.status, 64);
    EXPECT_EQ(closedOut.err, "plughost: cannot write standard output: it is closed\n");
    const auto closedList = testsupport::runProgram("bash", {"-c", commandLine({"list", "--plugins", plugins}) + " >&-"});
    EXPECT_EQ(closedList.status, 1);
    EXPECT_EQ(closedList.err, "plughost: cannot write standard output: it is closed\n");

    ASSERT_EQ(::symlink("loop2", dir.file("loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", dir.file("loop2").c_str()), 0);
    const std::string looped = dir.file("loop1") + "/x.svg";
    const auto loop = runPlughost({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out", looped,
                                   "--plugins", e2e::testPluginsDir(), "--no-preferences"});
    EXPECT_EQ(loop.status, 64);
    EXPECT_TRUE(contains(loop.err, "the folder " + dir.file("loop1") + " is a loop of symbolic links")) << loop.err;

    const std::string steps = dir.file("steps.json");
    testsupport::writeFile(steps, R"({"steps": [{"open": ")" + fixture("map.svg") +
                                      R"("}, {"filter": "Snap\u0000Points\u001b[2J"}]})");
    const auto named = runPlughost({"batch", steps, "--plugins", plugins, "--no-preferences"});
    EXPECT_EQ(named.status, 64);
    EXPECT_TRUE(contains(named.err, "Snap\\x00Points\\x1B[2J")) << named.err;
    EXPECT_FALSE(contains(named.err, std::string(1, '\0'))) << named.err;
    testsupport::writeFile(steps, "{\"steps\": [{\"filter\": \"Snap\xFFPoints\"}]}");
    const auto bytes = runPlughost({"batch", steps, "--plugins", plugins, "--no-preferences"});
    EXPECT_EQ(bytes.status, 64);
    EXPECT_TRUE(contains(bytes.err, "Snap\\xFF")) << bytes.err;
    EXPECT_FALSE(contains(bytes.err, "\xFF")) << bytes.err;
}
