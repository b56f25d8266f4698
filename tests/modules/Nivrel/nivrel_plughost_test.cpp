// Restore Area Nodes end to end: the module loaded by plughost from its
// shared object, run without a dialog, the result read back from the saved
// SVG.
#include "plughost_e2e.hpp"
#include "nivrel_test_support.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using testsupport::ProcessResult;
constexpr auto Unique = testsupport::programTempFile;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;
constexpr auto Named = testsupport::namedArtChecked;

const std::string kFixture = std::string(FIXTURE_DIR) + "/areas.svg";

using testsupport::contains;
using nivreltest::SameBits;

TEST(NivrelModule, RegistersItsFilter) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Nivrel.so  plug-in \"Nivrel\"\n"
                                  "  filter       Data Harmonization > Restore Area Nodes  [Nivrel Filter]\n"))
        << run.out;
}

TEST(NivrelFilter, JoinsTheFieldsOnTheirCommonCorners) {
    const std::string out = Unique("restored.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Restore Area Nodes", "--in", kFixture, "--out", out});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "[message log] Restore Area Nodes\n"
                                  "    Anzahl betroffener Flaechen: 4\n"
                                  "    Anzahl wiederhergestellter Knoten: 4\n"))
        << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const host::Art* west = Named(*doc, "West");
    const host::Art* east = Named(*doc, "Ost");
    const host::Art* ditch = Named(*doc, "Graben");
    ASSERT_TRUE(west && east && ditch);
    EXPECT_TRUE(SameBits(west->segments[1].anchor, east->segments[0].anchor));
    EXPECT_TRUE(SameBits(west->segments[2].anchor, east->segments[3].anchor));
    // The open ditch is matched (its ends make the east corners nodes) but not written.
    EXPECT_EQ(ditch->segments[0].anchor.x, 189.997f);
    EXPECT_NEAR(east->segments[1].anchor.x, 189.9985, 1e-4);
    // The meadow was not selected and keeps its corner.
    EXPECT_EQ(Named(*doc, "Wiese")->segments[1].anchor.x, 100.003f);
}

TEST(NivrelFilter, NothingSelectedChangesNothing) {
    const std::string out = Unique("none.svg");
    const ProcessResult run = RunPlughost(
        {"run", "--filter", "Restore Area Nodes", "--in", kFixture, "--out", out, "--select", "none"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(contains(run.out, "[message log]")) << run.out;
    EXPECT_TRUE(contains(run.out, "no change")) << run.out;
}

}  // namespace
