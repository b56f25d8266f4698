// rescomp: compiles a module's resource scripts into the binary resource
// image that the build embeds in the module's shared object.
//
//   rescomp [--require-pipl] -o OUT.bin IN1.rc [IN2.rc ...]
//
// Problems go to standard error as "FILE:LINE: message"; the exit status is
// then 1 and no output file is left behind.
#include "script.hpp"

#include <host/loading/resources.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

int usage(const char* why) {
    std::cerr << "rescomp: " << why << "\n"
              << "usage: rescomp [--require-pipl] -o OUT.bin IN1.rc [IN2.rc ...]\n";
    return 2;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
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
