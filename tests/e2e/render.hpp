// Pictures of SVG files as a renderer draws them (rsvg-convert), for tests
// that compare what a file shows before and after a change.
#pragma once

#include "png.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {

// svg rendered into dir/name (a PNG) and read back.
inline testsupport::Picture render(const testsupport::TempDir& dir, const std::string& svg, const std::string& name,
                                   const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {svg, "-o", dir.file(name)});
    const auto r = testsupport::runProgram("rsvg-convert", args);
    EXPECT_EQ(r.status, 0) << r.err;
    testsupport::Picture picture;
    EXPECT_TRUE(testsupport::decodePng(testsupport::readFile(dir.file(name)), picture)) << name;
    return picture;
}

inline bool near(const testsupport::Picture::Pixel& a, const testsupport::Picture::Pixel& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

inline std::string text(const testsupport::Picture::Pixel& p) {
    return "rgba(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

// A pixel as it shows on white (the colour of a nearly transparent pixel
// counts as little as it shows).
inline testsupport::Picture::Pixel onWhite(const testsupport::Picture::Pixel& p) {
    auto channel = [&](int c) { return (c * p.a + 255 * (255 - p.a) + 127) / 255; };
    return {channel(p.r), channel(p.g), channel(p.b), 255};
}

// The pixels in which two pictures of one size, shown on white, differ by
// more than tolerance in some channel (every pixel when the sizes differ).
inline size_t differingPixels(const testsupport::Picture& a, const testsupport::Picture& b, int tolerance = 0) {
    if (a.width != b.width || a.height != b.height) return static_cast<size_t>(a.width) * static_cast<size_t>(a.height) + 1;
    size_t n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) n += !near(onWhite(a.at(x, y)), onWhite(b.at(x, y)), tolerance);
    return n;
}

// A number as written into a picture's SVG: nine significant digits.
inline std::string number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// A dialog script written to dir/dialogs.json; its path.
inline std::string dialogs(const testsupport::TempDir& dir, const std::string& script) {
    const std::string path = dir.file("dialogs.json");
    testsupport::writeFile(path, script);
    return path;
}

// The pixels in which the saved file out and the independently built
// expectedSvg (written to dir/expected.svg) differ by more than 8 levels.
inline size_t differingFromExpected(const testsupport::TempDir& dir, const std::string& out,
                                    const std::string& expectedSvg) {
    testsupport::writeFile(dir.file("expected.svg"), expectedSvg);
    return differingPixels(render(dir, out, "out.png"), render(dir, dir.file("expected.svg"), "expected.png"), 8);
}

}  // namespace e2e
