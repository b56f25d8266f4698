#include "support.hpp"

#include <host/svg/svg.hpp>

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "carto-test-XXXXXX").string();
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

std::string pluginsDir() { return PLUGINS_DIR; }
std::string plughostPath() { return PLUGHOST_EXE; }

ProcessResult runPlughost(const std::vector<std::string>& args, const RunOptions& options) {
    return runProgram(PLUGHOST_EXE, args, options);
}

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
    TempDir capture;
    const std::string outPath = capture.file("stdout");
    std::string errPath = capture.file("stderr");
    // The terminal: the master is read here; a slave stays open here too, so
    // that what the child wrote is still there after it exited.
    int master = -1;
    int slave = -1;
    if (options.stderrTerminal) {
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
    const std::string inPath = capture.file("stdin");
    writeFile(inPath, options.stdinText);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (options.mergeStderr && !options.stderrTerminal)
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         options.stderrTerminal ? O_WRONLY | O_NOCTTY : O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ProcessResult result;
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (options.timeoutSeconds > 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
            while (waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                    result.timedOut = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } else {
            waitpid(pid, &status, 0);
        }
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readFile(outPath);
    if (!options.stderrTerminal) {
        if (!options.mergeStderr) result.err = readFile(errPath);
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

FilterRun runFilter(const TempDir& dir, const std::string& filter, const std::string& input, const std::string& plugins,
                    const std::string& script, const std::vector<std::string>& more) {
    const std::string out = dir.file("out.svg");
    std::vector<std::string> args = {"run", "--filter", filter, "--in", input, "--out", out, "--plugins", plugins};
    args.insert(args.end(), more.begin(), more.end());
    if (!script.empty()) {
        writeFile(dir.file("script.json"), script);
        args.insert(args.end(), {"--dialogs", dir.file("script.json")});
    }
    FilterRun run;
    run.process = runPlughost(args);
    std::string error;
    if (fileExists(out)) run.result = host::readSvgFile(out, error);
    return run;
}

}  // namespace testsupport
