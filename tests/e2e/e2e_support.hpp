// Helpers of the end-to-end tests: temporary folders, files, and running
// plughost as a subprocess (no shell involved).
#pragma once

#include <string>
#include <vector>

namespace e2e {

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

// The folder the build puts the test plug-in in, and a fixture's path.
std::string testPluginsDir();
std::string fixture(const std::string& name);

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs plughost with args; stdin is empty, stdout and stderr are captured.
// With stderrTerminal, standard error is a pseudo-terminal (as on a console).
ProcessResult runPlughost(const std::vector<std::string>& args, bool stderrTerminal = false);

}  // namespace e2e
