#include "e2e_support.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "carto-e2e-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string testPluginsDir() { return std::filesystem::path(TEST_PLUGIN_SO).parent_path().string(); }

std::string fixture(const std::string& name) { return std::string(E2E_FIXTURES_DIR) + "/" + name; }

ProcessResult runPlughost(const std::vector<std::string>& args, bool stderrTerminal) {
    TempDir capture;
    const std::string outPath = capture.file("stdout");
    std::string errPath = capture.file("stderr");
    // The terminal: the master is read here; a slave stays open here too, so
    // that what the child wrote is still there after it exited.
    int master = -1;
    int slave = -1;
    if (stderrTerminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pty");
        errPath = ptsname(master);
        slave = open(errPath.c_str(), O_RDWR | O_NOCTTY);
        struct termios mode;
        tcgetattr(slave, &mode);
        cfmakeraw(&mode);  // no newline translation
        tcsetattr(slave, TCSANOW, &mode);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     stderrTerminal ? O_WRONLY | O_NOCTTY : O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{PLUGHOST_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ProcessResult result;
    if (posix_spawn(&pid, PLUGHOST_EXE, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readFile(outPath);
    if (!stderrTerminal) {
        result.err = readFile(errPath);
        return result;
    }
    // The terminal passes data on asynchronously: read until it stays quiet.
    char buffer[4096];
    pollfd ready{master, POLLIN, 0};
    for (int wait = 2000; poll(&ready, 1, wait) > 0 && (ready.revents & POLLIN); wait = 300) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        result.err.append(buffer, static_cast<size_t>(n));
    }
    close(slave);
    close(master);
    return result;
}

}  // namespace e2e
