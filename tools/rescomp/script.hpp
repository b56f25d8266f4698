// The resource-script compiler's front end: reads the line-based scripts of
// a module (README.md beside this file describes the format), checks them
// and builds the resource image that the host decodes. Problems are
// returned as "FILE:LINE: message" diagnostics, never thrown.
#pragma once

#include <host/loading/resources.hpp>

#include <string>
#include <vector>

namespace rescomp {

struct Diagnostic {
    std::string file;
    int line = 0;  // 1-based; 0 when the problem concerns the whole file
    std::string message;
    std::string text() const;  // "FILE:LINE: message"
};

struct ScriptSource {
    std::string name;  // shown in diagnostics
    std::string text;  // UTF-8
};

// Compiles the scripts together into one image (ids are unique across all of
// them). Returns the problems found; the image is complete only when there are none.
std::vector<Diagnostic> compileScripts(const std::vector<ScriptSource>& sources, host::ResourceImage& image);

// Reads the files and compiles them; an unreadable file is a diagnostic.
std::vector<Diagnostic> compileFiles(const std::vector<std::string>& paths, host::ResourceImage& image);

}  // namespace rescomp
