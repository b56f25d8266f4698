// The registry of temporary files: a process stopped by one of the handled
// signals removes what it was writing and still ends by that signal.
#include <host/runtime/temporary_files.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(TemporaryFiles, ASignalRemovesThePendingFileAndEndsTheProcess) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("carto-temporary-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (int signal : {SIGTERM, SIGINT, SIGXFSZ}) {
        const std::string pending = (dir / ("pending-" + std::to_string(signal))).string();
        const std::string done = (dir / ("done-" + std::to_string(signal))).string();
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            host::removeTemporaryFilesOnSignals();
            for (const std::string* path : {&done, &pending}) {
                if (std::FILE* f = std::fopen(path->c_str(), "w")) std::fclose(f);
            }
            {
                // A file whose writing finished is no longer the registry's.
                const host::PendingTemporaryFile finished(done);
            }
            const host::PendingTemporaryFile writing(pending);
            std::raise(signal);
            std::_Exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_FALSE(std::filesystem::exists(pending)) << signal;
        EXPECT_TRUE(std::filesystem::exists(done)) << signal;
    }
    std::filesystem::remove_all(dir);
}

// A signal the process started with ignored (SIGINT in a shell's background
// job) stays ignored, and SIGPIPE is ignored so that a write to a closed
// pipe answers EPIPE: the process goes on in both cases.
TEST(TemporaryFiles, IgnoredSignalsDoNotEndTheProcess) {
    for (int signal : {SIGINT, SIGPIPE}) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGINT, SIG_IGN);
            host::removeTemporaryFilesOnSignals();
            std::raise(signal);
            std::_Exit(7);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << signal;
    }
}

}  // namespace
