// Smooth line width end to end: the module loaded from its shared object by
// plughost, its dialog driven by scripts, the result read back from the
// saved map; and in-process through the host's runtime, for the block kept
// with the filter and for a host error forced during a run.
#include "plughost_e2e.hpp"
#include "plugin_runtime.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ProcessResult;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;
using testsupport::TempDir;

const std::string kFixture = std::string(FIXTURE_DIR) + "/network.svg";
const char* const kSources[] = {"quelle", "oberlauf", "mittellauf"};
const char* const kKept[] = {"zufluss", "unterlauf", "see", "graben"};

const host::Art* Named(const host::Document& doc, const std::string& name) {
    const host::Art* found = nullptr;
    doc.walk([&](host::Art* a) {
        if (a->name == name && found == nullptr) found = a;
    });
    return found;
}

// The paths named like one of names, bottom first, that is for the pieces
// of a run (which carry their source's name) in the order they were made.
std::vector<const host::Art*> PathsNamed(const host::Document& doc, const char* const (&names)[3]) {
    std::vector<const host::Art*> found;
    doc.walk([&](host::Art* a) {
        if (a->type != kPathArt) return;
        for (const char* n : names)
            if (a->name == n) found.insert(found.begin(), a);
    });
    return found;
}

// The number of paths in a document.
size_t PathCount(const host::Document& doc) {
    size_t n = 0;
    doc.walk([&](host::Art* a) { n += a->type == kPathArt; });
    return n;
}

// Each source as read, once: a run that changed nothing.
void ExpectSourcesAsRead(const host::Document& doc) {
    EXPECT_EQ(PathCount(doc), 7u);
    const auto sources = PathsNamed(doc, kSources);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0]->segments.size(), 2u);  // the source stream, bottom
    EXPECT_EQ(sources[1]->segments.size(), 3u);
    EXPECT_EQ(sources[2]->segments.size(), 2u);
}

using testsupport::contains;

std::string Entry(int paths, int anchors, int subdivisions, int groups) {
    return "[message log] Smooth Line Width\n    Anzahl verarbeiteter Paths: " + std::to_string(paths) +
           "\n    mit " + std::to_string(anchors) + " Segmenten\n    Anzahl Unterteilungen: " +
           std::to_string(subdivisions) + "\n    zusammengefasst in " + std::to_string(groups) + " Gruppen\n";
}

TEST(VarneskPlughost, RegistersItsFilterAndAboutItem) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Varnesk.so  plug-in \"Varnesk\"\n"
                                  "  filter       Data Harmonization > Smooth Line Width  [Varnesk Filter]\n"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "About SDK Plug-ins > Varnesk...")) << run.out;
}

TEST(VarneskPlughost, TheDefaultsSmoothTheChainWithoutCuttingIt) {
    TempDir dir;
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Smooth Line Width", "--in", kFixture, "--out", dir.file("out.svg")});
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* field : {"[dialog] Varnesk Plug-in Dialog -> 1\n", "    5: [ ] Unterteilung der Segmente? \n",
                              "    4: 0.200 (disabled)\n",
                              "    6: [ ] Gruppieren der unterteilten Segmente eines Path Obects? (disabled)\n"})
        EXPECT_TRUE(contains(run.out, field)) << field << run.out;
    // Five open paths read with 11 anchors; the lake is closed.
    EXPECT_TRUE(contains(run.out, Entry(5, 11, 0, 0))) << run.out;

    auto doc = Read(dir.file("out.svg"));
    ASSERT_TRUE(doc);
    for (const char* kept : kKept) EXPECT_NE(Named(*doc, kept), nullptr) << kept;
    // The sources gave way to their pieces, which keep their names: one
    // piece per segment.
    const auto made = PathsNamed(*doc, kSources);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(PathCount(*doc), 8u);
    const char* const names[] = {"mittellauf", "oberlauf", "oberlauf", "quelle"};
    // The paths are read top first, so the chain starts at the confluence
    // (the junction of the first path read) and runs up to the source: the
    // middle course (2) and the upper course (1) meet at 1.5, the upper
    // course and the source (0.5) at 0.75, by polyline length (40, then
    // 44.72) in between; each piece takes the width at its end.
    const double widths[] = {1.5, 1.5 - 0.75 * 40 / 84.72136, 0.75, 0.5};
    const float starts[] = {180, 140, 100, 60};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(made[i]->style->stroke.width, widths[i], 1e-4) << i;
        EXPECT_EQ(made[i]->segments[0].anchor.x, starts[i]) << i;
        EXPECT_EQ(made[i]->segments.size(), 2u) << i;
        EXPECT_EQ(made[i]->name, names[i]) << i;
    }
}

TEST(VarneskPlughost, TheBoxEnablesItsFieldsAndCutsAndGroups) {
    TempDir dir;
    testsupport::writeFile(dir.file("script.json"),
                           R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[)"
                           R"({"set":4,"value":"0.09"},{"check":5,"on":true},{"press":1}]}]})");
    // The field is disabled until the box is ticked: typing into it before
    // refuses the script, and nothing is saved.
    const ProcessResult early = RunPlughost({"run", "--filter", "Smooth Line Width", "--in", kFixture, "--out",
                                             dir.file("out.svg"), "--dialogs", dir.file("script.json")});
    EXPECT_EQ(early.status, 64) << early.out;
    EXPECT_TRUE(contains(early.out, "item 4 is disabled when this action comes")) << early.out;
    EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));

    testsupport::writeFile(dir.file("script.json"),
                           R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[)"
                           R"({"check":5,"on":true},{"set":4,"value":"0.09"},)"
                           R"({"check":6,"on":true},{"press":1}]}]})");
    const ProcessResult run = RunPlughost({"run", "--filter", "Smooth Line Width", "--in", kFixture, "--out",
                                           dir.file("out.svg"), "--dialogs", dir.file("script.json")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    4: 0.090\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    6: [x] Gruppieren der unterteilten Segmente eines Path Obects?\n")) << run.out;
    // Changes 0.5, 0.354, 0.396 and 0.25 point at t = 0.09: 6 + 4 + 5 + 3
    // pieces, in one group per source path.
    EXPECT_TRUE(contains(run.out, Entry(5, 11, 18, 3))) << run.out;
    auto doc = Read(dir.file("out.svg"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(PathsNamed(*doc, kSources).size(), 18u);
    int groups = 0;
    doc->walk([&](host::Art* a) { groups += a->type == kGroupArt && a->parent != nullptr; });
    EXPECT_EQ(groups, 3);
}

TEST(VarneskPlughost, NothingSelectedOrCancelledChangesNothingAndWritesNoEntry) {
    TempDir dir;
    const ProcessResult none = RunPlughost({"run", "--filter", "Smooth Line Width", "--in", kFixture, "--out",
                                            dir.file("none.svg"), "--select", "none"});
    ASSERT_EQ(none.status, 0) << none.out;
    EXPECT_FALSE(contains(none.out, "[message log]")) << none.out;
    auto doc = Read(dir.file("none.svg"));
    ASSERT_TRUE(doc);
    ExpectSourcesAsRead(*doc);

    testsupport::writeFile(dir.file("cancel.json"),
                           R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[{"press":2}]}]})");
    const ProcessResult cancelled = RunPlughost({"run", "--filter", "Smooth Line Width", "--in", kFixture, "--out",
                                                 dir.file("cancel.svg"), "--dialogs", dir.file("cancel.json")});
    EXPECT_EQ(cancelled.status, 2) << cancelled.out;
    EXPECT_FALSE(contains(cancelled.out, "[message log]")) << cancelled.out;
}

// ---- in-process through the runtime ----------------------------------------------------

class VarneskRuntime : public testsupport::OneModuleRuntimeTest {
protected:
    void SetUp() override { Start(VARNESK_SO, "Varnesk.so", "Smooth Line Width"); }
    host::RunResult RunOnFreshMap(const std::string& script = "") { return RunOn(Read(kFixture), script); }
};

TEST_F(VarneskRuntime, CancelRestoresTheBlockKeptWithTheFilter) {
    ASSERT_EQ(RunOnFreshMap(R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[)"
                            R"({"check":5,"on":true},{"set":4,"value":"0.5"},{"press":1}]}]})")
                  .code,
              kNoErr);
    EXPECT_EQ(RunOnFreshMap(R"({"dialogs":[{"dialog":"Varnesk Plug-in Dialog","actions":[)"
                            R"({"set":4,"value":"0.05"},{"check":6,"on":true},{"press":2}]}]})")
                  .code,
              kCancelled);
    ASSERT_EQ(RunOnFreshMap().code, kNoErr);
    std::vector<const host::TranscriptEvent*> dialogs;
    for (const auto& e : host_->transcript().events())
        if (e.kind == host::TranscriptEvent::Kind::Dialog) dialogs.push_back(&e);
    ASSERT_EQ(dialogs.size(), 3u);
    ASSERT_TRUE(dialogs[2]->field("4") && dialogs[2]->field("5") && dialogs[2]->field("6"));
    EXPECT_EQ(*dialogs[2]->field("4"), "0.500");
    EXPECT_EQ(*dialogs[2]->field("5"), "[x] Unterteilung der Segmente? ");
    EXPECT_EQ(*dialogs[2]->field("6"), "[ ] Gruppieren der unterteilten Segmente eines Path Obects?");
}

TEST_F(VarneskRuntime, AHostErrorMidRunLeavesNoDoubledLineAndNoEntry) {
    // The third new path cannot be made: the two made go again, every
    // source stays, and the filter still answers 0.
    const int64_t blocks = host_->counters().liveBlocks;
    runtime_->failSuiteCall("DuplicateArt", 3, kUnexpectedException);
    EXPECT_EQ(RunOnFreshMap().code, kNoErr);
    const host::Document& doc = *host_->document();
    ExpectSourcesAsRead(doc);
    EXPECT_TRUE(host::readMessageLog(*doc.dictionary).empty());
    EXPECT_EQ(host_->counters().liveArtSets, 0);
    EXPECT_EQ(host_->counters().liveBlocks, blocks) << "the work records are given back";
}

}  // namespace
