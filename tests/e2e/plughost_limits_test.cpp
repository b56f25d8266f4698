// A run whose module answered 0 although host calls failed for want of
// memory (here the document's limit on objects, lowered with --max-objects)
// is no success: the summary line says how many calls failed, a line names
// what the host refused, the command exits 1 and the output is not written.
#include "e2e_support.hpp"
#include "text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::runPlughost;

namespace {

using testsupport::contains;

TEST(PlughostLimits, HostCallsThatFailedEndTheRunUnsaved) {
    testsupport::TempDir dir;
    const std::string examples = CARTO_EXAMPLES_DIR;
    auto args = [&](const std::string& out, std::vector<std::string> more) {
        std::vector<std::string> a = {"run", "--filter", "Regular Line Pattern", "--in", examples + "/map.svg",
                                      "--out", out, "--select", "none", "--select", "layer:Gew\xc3\xa4sser",
                                      "--dialogs", examples + "/line-pattern.json", "--plugins",
                                      testsupport::pluginsDir(), "--no-preferences", "-q"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    auto whole = runPlughost(args(dir.file("whole.svg"), {}));
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_FALSE(contains(whole.err, "host call")) << whole.err;
    EXPECT_TRUE(testsupport::fileExists(dir.file("whole.svg")));

    // The module stops at the first art it cannot make and answers 0.
    testsupport::writeFile(dir.file("cut.svg"), "old");
    auto cut = runPlughost(args(dir.file("cut.svg"), {"--max-objects", "400"}));
    EXPECT_EQ(cut.status, 1) << cut.err;
    EXPECT_TRUE(contains(cut.err, "; 1 host call failed: out of memory\n")) << cut.err;
    EXPECT_TRUE(contains(cut.err, "plughost: the module answered 0, but 1 host call failed: out of memory"))
        << cut.err;
    // What the host refused, in words: the limit and the count.
    EXPECT_TRUE(contains(cut.err, "plughost: the host refused DuplicateArt ('!MEM'): too many objects (limit 400): the "
                                  "document holds 400 and was to take 1 more\n"))
        << cut.err;
    EXPECT_EQ(testsupport::readFile(dir.file("cut.svg")), "old");
}

}  // namespace
