// Snap points end to end: the module loaded by plughost from its shared
// object, its dialog and warning driven by a script, the result read back.
#include "plughost_e2e.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::runBuiltPlughost;
using testsupport::TempDir;

const std::string kFixture = std::string(FIXTURE_DIR) + "/snap.svg";
constexpr const char* kEntry =
    "[message log] Dellmor\n"
    "    Von 2 selektierten Paths\n"
    "    und 5 selektierten Punkten\n"
    "    und bei 1 Knoten\n"
    "    wurden 2 Punkte bewegt.\n";

std::string Script(const TempDir& scratch, const std::string& actions) {
    const std::string path = scratch.file("dialogs.json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)" + actions + "]}]}");
    return path;
}

TEST(SnapPointsPlughost, SnapsTheEndsAndMarksThem) {
    TempDir scratch;
    const std::string out = scratch.file("out.svg");
    // 0.12 mm = 0.34 pt: above the gap, below the shortest segment.
    const auto run = runBuiltPlughost({"run", "--filter", "Snap Points", "--in", kFixture, "--out", out, "--dialogs",
                                       Script(scratch, R"({"set":4,"value":"0.12"},{"check":6,"on":true})")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("[dialog script]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Plug-in Warning"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(kEntry), std::string::npos) << run.out;
    auto doc = testsupport::readSvgChecked(out);
    ASSERT_TRUE(doc);
    const host::Art* w1 = testsupport::namedArtChecked(*doc, "w1");
    const host::Art* w2 = testsupport::namedArtChecked(*doc, "w2");
    ASSERT_TRUE(w1 && w2);
    EXPECT_FLOAT_EQ(w1->segments[1].anchor.x, 50.15f);
    EXPECT_EQ(w1->segments[1].anchor.x, w2->segments[0].anchor.x);
    EXPECT_FLOAT_EQ(testsupport::namedArtChecked(*doc, "old")->segments[0].anchor.x, 50.1f);
    const host::Layer* marks = doc->layerByTitle("MARKIERUNG Dellmor");
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->root->children.size(), 2u);
}

TEST(SnapPointsPlughost, ADistanceAboveTheShortestSegmentWarnsAndStillRuns) {
    TempDir scratch;
    const std::string out = scratch.file("out.svg");
    const auto run = runBuiltPlughost({"run", "--filter", "Snap Points", "--in", kFixture, "--out", out, "--dialogs",
                                       Script(scratch, R"({"set":4,"value":"0.2"})")});
    ASSERT_EQ(run.status, 0) << run.out;
    const auto warning = run.out.find(
        "[dialog] dialog 16045 \"Plug-in Warning\" -> 1\n    1: OK\n"
        "    2: Segmente sind kürzer als die Snap-Distanz.\n       Dies kann zu unerwarteten Ergebnissen führen!\n");
    ASSERT_NE(warning, std::string::npos) << run.out;
    const auto entry = run.out.find(kEntry);
    ASSERT_NE(entry, std::string::npos) << run.out;
    EXPECT_LT(warning, entry);
    auto doc = testsupport::readSvgChecked(out);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->layerByTitle("MARKIERUNG Dellmor"), nullptr);
}

TEST(SnapPointsPlughost, TheDialogShowsTheDefaultsAndNothingSelectedChangesNothing) {
    TempDir scratch;
    const auto run = runBuiltPlughost(
        {"run", "--filter", "Dellmor Filter", "--in", kFixture, "--out", scratch.file("out.svg"), "--select", "none"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("    4: 0.010\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("    8: "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("no change"), std::string::npos) << run.out;
}

}  // namespace
