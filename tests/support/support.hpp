// Helpers of the test programs: temporary folders and files, and plughost
// run as a subprocess (no shell involved).
#pragma once

#include <host/model/document.hpp>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);

// The folder the build puts the modules in.
std::string pluginsDir();
// The plughost binary, for a test that starts it through another program.
std::string plughostPath();

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    int signal = 0;   // the signal that ended the process, if one did
    std::string out;
    std::string err;  // empty with mergeStderr
    bool timedOut = false;  // killed after RunOptions::timeoutSeconds
};

struct RunOptions {
    // Standard error is a pseudo-terminal (as on a console).
    bool stderrTerminal = false;
    // Standard error goes where standard output goes, in the order written
    // (as "2>&1"): all of it in out. Not with stderrTerminal.
    bool mergeStderr = false;
    // What standard input reads (empty: nothing).
    std::string stdinText = {};
    // A hang guard, not a speed check: a process still running after this
    // many seconds is killed (0: waits as long as it runs).
    int timeoutSeconds = 0;
};

// Runs plughost with args; stdout and stderr are captured.
ProcessResult runPlughost(const std::vector<std::string>& args, const RunOptions& options = {});
// The same for another program, found on the PATH when its name has no slash.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options = {});

// A filter run by plughost on input with the modules of plugins: saved to
// dir/out.svg, with more arguments after the plug-ins folder and, unless
// script is empty, the dialog script written to dir/script.json. The saved
// document is read back when plughost wrote it.
struct FilterRun {
    ProcessResult process;
    std::unique_ptr<host::Document> result;
};
FilterRun runFilter(const TempDir& dir, const std::string& filter, const std::string& input, const std::string& plugins,
                    const std::string& script, const std::vector<std::string>& more = {});

}  // namespace testsupport
