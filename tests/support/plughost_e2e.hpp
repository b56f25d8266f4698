// Helpers of the end-to-end tests that run plughost on SVG fixtures and read
// the saved documents back: header-only, since they report through
// GoogleTest, which the support library itself does not link.
#pragma once

#include "support.hpp"

#include <host/model/document.hpp>
#include <host/model/live_effects.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A file in a folder of the test program's own, removed when the program ends.
inline std::string programTempFile(const std::string& name) {
    static const TempDir dir;
    return dir.file(name);
}

// plughost with the build's plug-ins folder and no preferences; standard
// error in out, in the order written.
inline ProcessResult runBuiltPlughost(std::vector<std::string> args) {
    args.insert(args.end(), {"--plugins", pluginsDir(), "--no-preferences"});
    return runPlughost(args, {.mergeStderr = true});
}

// The SVG file as a document; a file that cannot be read fails the test
// and gives null.
inline std::unique_ptr<host::Document> readSvgChecked(const std::string& path) {
    std::string error;
    auto doc = host::readSvgFile(path, error);
    EXPECT_TRUE(doc) << path << ": " << error;
    return doc;
}

// The SVG file as a document that holds what the file shows: art with live
// effects holds their output in place of the art as drawn.
inline std::unique_ptr<host::Document> readSvgShownChecked(const std::string& path) {
    auto doc = readSvgChecked(path);
    if (doc)
        doc->walk([](host::Art* a) {
            if (!a->effectOutput()) return;
            std::vector<host::Art*> paths;
            host::effectPaths(*a, paths);
            if (paths.size() != a->effectOutput()->paths.size()) return;
            for (size_t i = 0; i < paths.size(); ++i) {
                paths[i]->segments = a->effectOutput()->paths[i].segments;
                paths[i]->closed = a->effectOutput()->paths[i].closed;
            }
        });
    return doc;
}

// The first art of that name in walk order; none fails the test and gives null.
inline const host::Art* namedArtChecked(const host::Document& doc, const std::string& name) {
    const host::Art* found = nullptr;
    doc.walk([&](host::Art* a) {
        if (a->name == name && found == nullptr) found = a;
    });
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace testsupport
