// Adjust symbols end to end: the module loaded from its shared object by
// plughost, its dialog driven by scripts, the symbols and the selection read
// back from the saved map.
#include "plughost_e2e.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using testsupport::ProcessResult;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;
using testsupport::TempDir;

const std::string kFixture = std::string(FIXTURE_DIR) + "/roads.svg";

using testsupport::contains;

ProcessResult RunWith(const TempDir& dir, const std::string& script) {
    std::vector<std::string> args = {"run", "--filter", "Adjust Symbols", "--in", kFixture, "--out",
                                      dir.file("out.svg")};
    if (!script.empty()) {
        testsupport::writeFile(dir.file("script.json"), script);
        args.insert(args.end(), {"--dialogs", dir.file("script.json")});
    }
    return RunPlughost(args);
}

TEST(TessalyPlughost, RegistersItsFilter) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Tessaly.so  plug-in \"Tessaly\"\n"
                                  "  filter       Thematic Maps > Adjust Symbols  [Tessaly Filter]\n"))
        << run.out;
}

TEST(TessalyPlughost, SymbolsFollowTheRoadsAndTheUnreachedPlaceholderStaysSelected) {
    TempDir dir;
    const ProcessResult run = RunWith(dir, "");
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* field : {"[dialog] Tessaly Plug-in Dialog -> 1\n", "    8: SYMBOL_1\n", "    7: 0.5000\n",
                              "    9: 0.0099\n"})
        EXPECT_TRUE(contains(run.out, field)) << field << run.out;
    EXPECT_TRUE(contains(run.out, "[message log] Tessaly\n    Anzahl Paths(Bahnen): 2\n    Anzahl Symbole: 4\n"
                                  "    davon werden bewegt: 3\n"))
        << run.out;

    auto doc = Read(dir.file("out.svg"));
    ASSERT_TRUE(doc);
    const host::Layer* placed = doc->layerByTitle("VRO_SYMBOL_OCCURRENCES");
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->root->children.size(), 3u);
    // The tick (250, 170) (254, 170) (254, 172), reference point (252, 171),
    // in the order of the selection (top first, so P3, P2, P1): beside the
    // side road at (150, 150) turned by 90 degrees, at the junction
    // (150, 100) by 45, beside the main road at (60, 100) not at all.
    struct Expected {
        FloatPoint at;
        double angle;
    };
    const Expected expected[] = {{{150, 150}, 90}, {{150, 100}, 45}, {{60, 100}, 0}};
    std::vector<const host::Art*> groups;
    for (auto it = placed->root->children.rbegin(); it != placed->root->children.rend(); ++it)
        groups.push_back(it->get());
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(groups[i]->name, "SYMBOL_1");
        const host::Art& path = *groups[i]->children.front();
        ASSERT_EQ(path.segments.size(), 3u);
        const double a = expected[i].angle * M_PI / 180;
        const FloatPoint tick[] = {{250, 170}, {254, 170}, {254, 172}};
        for (std::size_t s = 0; s < 3; ++s) {
            const double dx = tick[s].x - 252.0, dy = tick[s].y - 171.0;
            EXPECT_NEAR(path.segments[s].anchor.x, expected[i].at.x + dx * std::cos(a) - dy * std::sin(a), 1e-3);
            EXPECT_NEAR(path.segments[s].anchor.y, expected[i].at.y + dx * std::sin(a) + dy * std::cos(a), 1e-3);
        }
    }
    // Selected afterwards: only the placeholder out of reach.
    std::vector<std::string> selected;
    doc->walk([&](host::Art* art) {
        if (art->type == kPathArt && (art->attrs & kArtSelected)) selected.push_back(art->name);
    });
    EXPECT_EQ(selected, std::vector<std::string>{"P4"});
}

TEST(TessalyPlughost, AStaleEntryLeavesTheMapUnchanged) {
    TempDir dir;
    const ProcessResult run = RunWith(
        dir, R"({"dialogs":[{"dialog":"Tessaly Plug-in Dialog","actions":[{"pick":8,"position":1},{"press":1}]}]})");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(contains(run.out, "[message log]")) << run.out;
    EXPECT_TRUE(contains(run.out, "no change")) << run.out;
    EXPECT_EQ(testsupport::readFile(dir.file("out.svg")), testsupport::readFile(kFixture));
}

TEST(TessalyPlughost, MillimetresComeBackAsTypedAndAValueBelowTheLimitIsRefused) {
    // One host run: OK with 1.2 mm and the lower limit as the field shows
    // it (0.0010 for 0.00099 mm), then the dialog again as it opens.
    TempDir dir;
    auto batch = [&](const char* low) {
        testsupport::writeFile(dir.file("batch.json"),
                               R"({"steps": [{"open": ")" + kFixture + R"("},
          {"filter": "Adjust Symbols", "dialogs": [{"dialog": "Tessaly Plug-in Dialog", "actions": [
            {"set": 7, "value": "1.2"}, {"set": 9, "value": ")" + std::string(low) + R"("}, {"press": 1}]}]},
          {"filter": "Adjust Symbols"}]})");
        return RunPlughost({"batch", dir.file("batch.json")});
    };
    const ProcessResult run = batch("0.001");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "[3] [dialog] Tessaly Plug-in Dialog -> 1\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "[3]     7: 1.2000\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "[3]     9: 0.0010\n")) << run.out;
    // Below the limit, the script is refused rather than clamped.
    const ProcessResult below = batch("0");
    EXPECT_EQ(below.status, 64) << below.out;
    EXPECT_TRUE(contains(below.out, "set item 9 to \"0\": outside the field's limits: it takes 0.0010 to ")) << below.out;
    EXPECT_FALSE(contains(below.out, "[3] [dialog]")) << below.out;
}

}  // namespace
