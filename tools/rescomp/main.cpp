// rescomp: compiles a module's resource scripts into the binary resource
// image that the build embeds in the module's shared object.
//
//   rescomp [--require-pipl] -o OUT.bin IN1.rc [IN2.rc ...]
//
// Problems go to standard error as "FILE:LINE: message"; the exit status is
// then 1 and no output file is left behind. An output that is one of the
// inputs (the same file, also through links) is refused before anything is
// touched. The image is written to a fresh temporary file in the output's
// folder and renamed into place.
#include "script.hpp"

#include <host/loading/resources.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

int usage(const char* why) {
    std::cerr << "rescomp: " << why << "\n"
              << "usage: rescomp [--require-pipl] -o OUT.bin IN1.rc [IN2.rc ...]\n";
    return 2;
}

// True when both names lead to the same file (links followed).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Writes through a temporary file that mkstemp makes afresh (never a name
// that something may already stand at) and renames it over path.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::string pattern = (folder.empty() ? std::string(".") : folder.string()) + "/.rescomp-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // The image is as readable as any file the build makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ok && ::fchmod(fd, 0666 & ~mask) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(pattern.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(pattern.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> inputs;
    bool requirePipl = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-o") {
            if (++i >= argc) return usage("-o needs a file name");
            output = argv[i];
        } else if (a == "--require-pipl") {
            requirePipl = true;
        } else if (a == "-h" || a == "--help") {
            usage("compiles resource scripts");
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else {
            inputs.push_back(a);
        }
    }
    if (output.empty()) return usage("no output file (-o)");
    if (inputs.empty()) return usage("no input scripts");
    for (const std::string& input : inputs) {
        if (input == output || sameFile(input, output)) {
            std::cerr << "rescomp: the output " << output << " is the input " << input << "\n";
            return 2;
        }
    }

    // A stale image must not outlive a failed compilation.
    std::error_code ignored;
    std::filesystem::remove(output, ignored);

    host::ResourceImage image;
    auto problems = rescomp::compileFiles(inputs, image);
    if (problems.empty() && requirePipl && !image.pluginPropertyBytes())
        problems.push_back({inputs.front(), 0,
                            "no plug-in property list 'pipl " +
                                std::to_string(host::ResourceImage::kPluginPropertyId) +
                                "' in the module's scripts"});
    if (!problems.empty()) {
        for (const auto& p : problems) std::cerr << p.text() << "\n";
        return 1;
    }

    const auto bytes = host::encodeResourceImage(image);
    // The image must read back exactly as the host will read it.
    std::string error;
    if (!host::decodeResourceImage(bytes, error)) {
        std::cerr << "rescomp: internal error: the image does not decode: " << error << "\n";
        return 1;
    }
    if (!writeFile(output, bytes)) {
        std::cerr << output << ": cannot write the file\n";
        return 1;
    }
    return 0;
}
