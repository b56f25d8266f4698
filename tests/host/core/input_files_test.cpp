// Inputs and the preferences store: only regular files of bounded size are
// read, without ever waiting on a FIFO; the store is saved through a file of
// its own and never follows a link planted beside it.
#include <host/runtime/input_file.hpp>
#include <host/runtime/preferences.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() : path_(fs::temp_directory_path() / ("carto-inputs-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(path_)) all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }

private:
    fs::path path_;
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(InputFiles, OnlyRegularFilesWithinTheirLimitAreRead) {
    Folder dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);  // no writer: opening it blocking would wait forever
    std::ofstream(dir.file("small.txt")) << "12345678";
    fs::create_directory(dir.file("folder"));
    struct Case {
        std::string path;
        size_t limit;
        host::InputStatus status;
        std::string cause;
    } cases[] = {
        {dir.file("small.txt"), 8, host::InputStatus::Ok, ""},
        {dir.file("small.txt"), 7, host::InputStatus::Refused, "larger than 7 bytes"},
        {dir.file("missing.txt"), 8, host::InputStatus::Missing, "No such file or directory"},
        {dir.file("fifo"), 8, host::InputStatus::Refused, "a pipe (FIFO), not a regular file"},
        {"/dev/zero", 8, host::InputStatus::Refused, "a character device, not a regular file"},
        {dir.file("folder"), 8, host::InputStatus::Refused, "a directory, not a file"},
    };
    for (const Case& c : cases) {
        std::string bytes = "old";
        std::string cause;
        EXPECT_EQ(host::readInputFileOrMissing(c.path, c.limit, bytes, cause), c.status) << c.path;
        EXPECT_EQ(cause, c.cause) << c.path;
        EXPECT_EQ(bytes, c.status == host::InputStatus::Ok ? "12345678" : "") << c.path;
    }
    EXPECT_EQ(host::byteLimitText(size_t{16} << 20), "16 MB");
    EXPECT_EQ(host::byteLimitText(size_t{1} << 30), "1 GiB");

    std::istringstream stream(std::string(10, 'x'));
    std::string bytes;
    std::string cause;
    EXPECT_FALSE(host::readInputStream(stream, 9, bytes, cause));
    EXPECT_EQ(cause, "larger than 9 bytes");
}

// A link planted at the name a fixed temporary file would have is never
// followed: its target keeps its contents, the link stays, and the store is
// replaced whole with no file left beside it.
TEST(Preferences, SavingNeverFollowsALinkBesideTheStore) {
    Folder dir;
    const std::string store = dir.file("preferences.json");
    const std::string victim = dir.file("victim.txt");
    std::ofstream(victim) << "keep me";
    for (const std::string& planted : {store + ".tmp", dir.file(".preferences.json.tmp")})
        ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);

    host::Preferences prefs(store);
    std::string error;
    ASSERT_TRUE(prefs.load(error)) << error;  // no file yet: an empty store
    prefs.put("Darkune", "kADM_DPLocationStr", IntPoint{10, 20});
    EXPECT_EQ(contents(victim), "keep me");
    EXPECT_TRUE(fs::is_symlink(store + ".tmp"));
    EXPECT_FALSE(fs::is_symlink(store));
    struct stat st {};
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".preferences.json.tmp", "preferences.json",
                                                     "preferences.json.tmp", "victim.txt"}));

    host::Preferences again(store);
    ASSERT_TRUE(again.load(error)) << error;
    const auto* where = again.get("Darkune", "kADM_DPLocationStr");
    ASSERT_TRUE(where && std::holds_alternative<IntPoint>(*where));
    EXPECT_EQ(std::get<IntPoint>(*where).h, 10);
    EXPECT_EQ(std::get<IntPoint>(*where).v, 20);
}

// A store that cannot be read (not a regular file, not preferences) is
// named with its cause and left as it is: what the run keeps is not saved
// over it.
TEST(Preferences, AStoreThatDoesNotReadIsNeverReplaced) {
    Folder dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::ofstream(dir.file("notes.json")) << "my notes, not JSON";
    fs::create_directory(dir.file("folder"));
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {dir.file("fifo"), "cannot read " + dir.file("fifo") + ": a pipe (FIFO), not a regular file"},
        {dir.file("notes.json"), "cannot read " + dir.file("notes.json") + ": not a preferences file"},
        {dir.file("folder"), "cannot read " + dir.file("folder") + ": a directory, not a file"},
    };
    for (const Case& c : cases) {
        host::Preferences prefs(c.path);
        std::string error;
        EXPECT_FALSE(prefs.load(error));
        EXPECT_EQ(error, c.error);
        prefs.put("Darkune", "kADM_DPVisibleStr", true);
    }
    EXPECT_EQ(contents(dir.file("notes.json")), "my notes, not JSON");
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"fifo", "folder", "notes.json"}));
}

}  // namespace
