// What plughost is given to read: every input (document, dialog script,
// batch script and its steps' scripts, preferences, the document of `log`,
// a file opened or placed by a file format) that is not a regular file of
// bounded size is refused at once with the file and the cause, and nothing
// is saved. Each run is guarded against hanging (killed after 5 s).
#include "e2e_support.hpp"
#include "text.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

using e2e::fixture;
using testsupport::runPlughost;

namespace {

namespace fs = std::filesystem;

using testsupport::contains;

constexpr int kHangGuardSeconds = 5;

struct BadInput {
    const char* what;
    std::string path;
    std::string cause;
};

// A FIFO with no writer, an endless device, a folder and a missing file.
std::vector<BadInput> badInputs(const testsupport::TempDir& dir) {
    fs::create_directory(dir.file("folder"));
    if (!fs::exists(dir.file("fifo"))) ::mkfifo(dir.file("fifo").c_str(), 0600);
    return {{"FIFO without a writer", dir.file("fifo"), "a pipe (FIFO), not a regular file"},
            {"/dev/zero", "/dev/zero", "a character device, not a regular file"},
            {"a folder", dir.file("folder"), "a directory, not a file"},
            {"a missing file", dir.file("missing"), "No such file or directory"}};
}

TEST(PlughostInputs, EveryInputThatIsNoRegularFileIsRefusedAtOnce) {
    testsupport::TempDir dir;
    const std::string map = fixture("map.svg");
    const std::string out = dir.file("out.svg");
    for (const BadInput& bad : badInputs(dir)) {
        testsupport::writeFile(dir.file("steps.json"),
                               "{\"steps\": [{\"open\": \"" + map + "\"}, {\"filter\": \"Move Selection\", "
                               "\"dialogs\": \"" + bad.path + "\"}, {\"save\": \"" + out + "\"}]}");
        struct Case {
            const char* where;
            std::vector<std::string> args;
            int status;
            std::string message;
        };
        // Steps that save before the one that reads: found before any runs.
        testsupport::writeFile(dir.file("open.json"), "{\"steps\": [{\"open\": \"" + map + "\"}, {\"save\": \"" +
                                                          out + "\"}, {\"open\": \"" + bad.path + "\"}]}");
        testsupport::writeFile(dir.file("place.json"),
                               "{\"steps\": [{\"open\": \"" + map + "\"}, {\"save\": \"" + out +
                                   "\"}, {\"place\": {\"format\": \"Test Points\", \"file\": \"" + bad.path + "\"}}]}");
        const std::string plugins = e2e::testPluginsDir();
        std::vector<Case> cases = {
            {"--in", {"run", "--filter", "Move Selection", "--in", bad.path, "--out", out}, 64,
             "cannot read " + bad.path + ": " + bad.cause},
            {"--dialogs", {"run", "--filter", "Move Selection", "--in", map, "--out", out, "--dialogs", bad.path}, 64,
             "cannot read the dialog script " + bad.path + ": " + bad.cause},
            {"a batch's open", {"batch", dir.file("open.json")}, 64,
             "step 3 \"open\" (index 2), key \"open\": cannot read " + bad.path + ": " + bad.cause},
            {"a batch's place", {"batch", dir.file("place.json")}, 64,
             "step 3 \"place\" (index 2), key \"place.file\": cannot read " + bad.path + ": " + bad.cause},
            {"batch script", {"batch", bad.path}, 64, "cannot read the batch script " + bad.path + ": " + bad.cause},
            {"a step's dialogs", {"batch", dir.file("steps.json")}, 64,
             "cannot read the dialog script " + bad.path + ": " + bad.cause},
            {"log", {"log", bad.path}, 64, "cannot read " + bad.path + ": " + bad.cause},
            {"place", {"place", "--format", "Test Points", "--file", bad.path, "--in", map, "--out", out}, 64,
             "cannot read " + bad.path + ": " + bad.cause},
            {"run --place", {"run", "--filter", "Move Selection", "--in", map, "--out", out, "--place",
                             "Test Points=" + bad.path}, 64, "cannot read " + bad.path + ": " + bad.cause},
            {"open", {"open", "--format", "Test Points", "--file", bad.path, "--out", out}, 64,
             "cannot read " + bad.path + ": " + bad.cause},
        };
        // A missing preferences file is an empty store, to be made.
        testsupport::writeFile(dir.file("save.json"),
                               "{\"steps\": [{\"open\": \"" + map + "\"}, {\"save\": \"" + out + "\"}]}");
        if (bad.cause != "No such file or directory") {
            cases.push_back({"--preferences",
                             {"run", "--filter", "Move Selection", "--in", map, "--out", out, "--preferences", bad.path},
                             64, "cannot read " + bad.path + ": " + bad.cause});
            cases.push_back({"--preferences", {"batch", dir.file("save.json"), "--preferences", bad.path}, 64,
                             "cannot read " + bad.path + ": " + bad.cause});
        }
        for (Case& c : cases) {
            if (c.args[0] != "log") c.args.insert(c.args.end(), {"--plugins", plugins});
            if (c.where != std::string("--preferences") && c.args[0] != "log") c.args.push_back("--no-preferences");
            auto r = runPlughost(c.args, {.timeoutSeconds = kHangGuardSeconds});
            EXPECT_FALSE(r.timedOut) << bad.what << " as " << c.where << ": still waiting after 5 s";
            EXPECT_EQ(r.status, c.status) << bad.what << " as " << c.where << "\n" << r.err;
            EXPECT_TRUE(contains(r.err, c.message)) << bad.what << " as " << c.where << ": " << r.err;
            EXPECT_FALSE(testsupport::fileExists(out)) << bad.what << " as " << c.where;
        }
    }
}

// A file that an earlier step of the batch writes is no missing file.
TEST(PlughostInputs, ABatchMayReadWhatAnEarlierStepWrites) {
    testsupport::TempDir dir;
    const std::string first = dir.file("first.svg");
    testsupport::writeFile(dir.file("steps.json"), "{\"steps\": [{\"open\": \"" + fixture("map.svg") +
                                                       "\"}, {\"save\": \"first.svg\"}, {\"open\": \"" + first +
                                                       "\"}, {\"save\": \"second.svg\"}]}");
    const auto r = runPlughost({"batch", dir.file("steps.json"), "--plugins", e2e::testPluginsDir(), "--no-preferences"},
                               {.timeoutSeconds = kHangGuardSeconds});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(testsupport::fileExists(dir.file("second.svg")));
}

// Scripts and preferences are read up to 16 MB; more is refused before
// anything is parsed (a sparse file of 17 MB costs no disk).
TEST(PlughostInputs, ScriptsAndPreferencesAreBoundedTo16MB) {
    testsupport::TempDir dir;
    const std::string big = dir.file("big.json");
    testsupport::writeFile(big, "{}");
    fs::resize_file(big, size_t{17} << 20);
    const std::string map = fixture("map.svg");
    const std::string out = dir.file("out.svg");
    const std::string plugins = e2e::testPluginsDir();
    struct Case {
        const char* where;
        std::vector<std::string> args;
        std::string stdinText;
        std::string message;
    } cases[] = {
        {"--dialogs",
         {"run", "--filter", "Move Selection", "--in", map, "--out", out, "--dialogs", big, "--no-preferences"},
         "", "cannot read the dialog script " + big + ": larger than 16 MB"},
        {"batch script", {"batch", big, "--no-preferences"}, "", "cannot read the batch script " + big + ": larger than 16 MB"},
        {"batch script on standard input", {"batch", "-", "--no-preferences"}, std::string((size_t{16} << 20) + 1, ' '),
         "cannot read the batch script standard input: larger than 16 MB"},
        {"--preferences", {"run", "--filter", "Move Selection", "--in", map, "--out", out, "--preferences", big}, "",
         "cannot read " + big + ": larger than 16 MB"},
    };
    for (Case& c : cases) {
        c.args.insert(c.args.end(), {"--plugins", plugins});
        auto r = runPlughost(c.args, {.stdinText = c.stdinText, .timeoutSeconds = kHangGuardSeconds});
        EXPECT_FALSE(r.timedOut) << c.where;
        EXPECT_NE(r.status, 0) << c.where;
        EXPECT_TRUE(contains(r.err, c.message)) << c.where << ": " << r.err;
        EXPECT_FALSE(testsupport::fileExists(out)) << c.where;
    }
}

// --out whose folder part is a file says so, before anything runs.
TEST(PlughostInputs, AFileWhereTheOutputFolderShouldBeIsNamed) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("map.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    const std::string out = dir.file("map.svg") + "/x.svg";
    auto r = runPlughost({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out", out, "--plugins",
                          e2e::testPluginsDir(), "--no-preferences"});
    EXPECT_EQ(r.status, 64);
    EXPECT_TRUE(contains(r.err, "cannot write " + out + ": " + dir.file("map.svg") + " is a file, not a folder"))
        << r.err;
    auto missing = runPlughost({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out",
                                dir.file("none") + "/x.svg", "--plugins", e2e::testPluginsDir(), "--no-preferences"});
    EXPECT_EQ(missing.status, 64);
    EXPECT_TRUE(contains(missing.err, "the folder " + dir.file("none") + " does not exist")) << missing.err;
}

// A statistic data file or rename table is read up to 256 MB: a larger
// (here sparse) one is refused at once, with the file and the cause, as a
// usage error, instead of being read to the end.
TEST(PlughostInputs, StatisticDataAndRenameTablesAreBoundedTo256MB) {
    testsupport::TempDir dir;
    for (const char* format : {"Tab separated Excel text file", "Tab separated Excel ASCII text file"}) {
        SCOPED_TRACE(format);
        const std::string data = dir.file("huge.txt");
        testsupport::writeFile(data, "1\n");
        fs::resize_file(data, (size_t{256} << 20) + 1);
        auto r = runPlughost({"place", "--format", format, "--file", data, "--in", fixture("map.svg"), "--out",
                              dir.file("out.svg"), "--plugins", testsupport::pluginsDir(), "--no-preferences"},
                             {.timeoutSeconds = kHangGuardSeconds});
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 64) << r.err;
        EXPECT_TRUE(contains(r.err, "cannot read " + data + ": larger than 256 MB")) << r.err;
        EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));
    }
}

}  // namespace
