// Improve Béziers and lines end to end: the module loaded from its shared
// object by plughost, its dialog driven by scripts, the result read back
// from the saved map; and in-process through the host's runtime, for the
// block kept with the filter and for a host error forced during a run.
#include "plughost_e2e.hpp"
#include "plugin_runtime.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ProcessResult;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;
constexpr auto Named = testsupport::namedArtChecked;
using testsupport::TempDir;

const std::string kFixture = std::string(FIXTURE_DIR) + "/contours.svg";
constexpr float kPage = 200.0f;

bool SameGeometry(const host::Art* a, const host::Art* b) {
    if (a == nullptr || b == nullptr || a->closed != b->closed || a->segments.size() != b->segments.size())
        return false;
    for (size_t i = 0; i < a->segments.size(); ++i) {
        const PathSegment& s = a->segments[i];
        const PathSegment& t = b->segments[i];
        if (s.anchor.x != t.anchor.x || s.anchor.y != t.anchor.y || s.in.x != t.in.x || s.in.y != t.in.y ||
            s.out.x != t.out.x || s.out.y != t.out.y)
            return false;
    }
    return true;
}

std::string Entry(int closed, int deleted, int interpolated) {
    return "[message log] Improve Beziers and (Contour-)Lines\n"
           "    Anzahl geschlossener Paths: " +
           std::to_string(closed) + "\n    Anzahl geloeschter Punkte: " + std::to_string(deleted) +
           "\n    Anzahl interpolierter Punkte: " + std::to_string(interpolated) + "\n";
}

using testsupport::contains;

TEST(PellitorPlughost, RegistersItsFilter) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Pellitor.so  plug-in \"Pellitor\"\n"
                                  "  filter       Data Harmonization > Improve Beziers and Lines  [Pellitor Filter]\n"))
        << run.out;
}

TEST(PellitorPlughost, TheDefaultsRebuildMissingTangents) {
    TempDir dir;
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Improve Beziers and Lines", "--in", kFixture, "--out", dir.file("out.svg")});
    ASSERT_EQ(run.status, 0) << run.out;
    // The dialog opens on the defaults, each field disabled with its box.
    for (const char* field :
         {"    13: [ ] Schliessen offener Polygone\n", "    6: 0.10 (disabled)\n", "    14: [ ] Zusammenfassen naher Punkte\n",
          "    8: 0.50 (disabled)\n", "    7: a:\n", "    11: 1.00\n", "    10: 30.0\n",
          "    9: Hinweis: Via Lasso können auch einzelne Punkte angesprochen werden!\n"})
        EXPECT_TRUE(contains(run.out, field)) << field << run.out;
    // Mode 1 rebuilds every corner: 6 + 4 anchors, and the one anchor of the
    // closed path whose handle alone is selected.
    EXPECT_TRUE(contains(run.out, Entry(0, 0, 11))) << run.out;

    auto doc = Read(dir.file("out.svg"));
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && source);
    const host::Art* square = Named(*doc, "hoehe-110");
    // The corner (160, 120) of the 40-point square: handles 0.39 x 40 long,
    // parallel to the diagonal of its neighbours (y up in the host).
    const double leg = 0.39 * 40 / std::sqrt(2.0);
    EXPECT_NEAR(square->segments[1].in.x, 160 - leg, 1e-3);
    EXPECT_NEAR(square->segments[1].in.y, kPage - 120 + leg, 1e-3);
    for (const char* same : {"kurz", "frei", "griff-offen"})
        EXPECT_TRUE(SameGeometry(Named(*doc, same), Named(*source, same))) << same;
    const host::Art* handle = Named(*doc, "griff-zu");
    const host::Art* handleBefore = Named(*source, "griff-zu");
    ASSERT_EQ(handle->segments.size(), 4u);
    EXPECT_NE(handle->segments[1].in.x, handleBefore->segments[1].in.x);
    for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(handle->segments[i].in.x, handleBefore->segments[i].in.x) << i;
}

TEST(PellitorPlughost, TheBoxesEnableTheirFieldsAndTheRunMergesAndCloses) {
    TempDir dir;
    testsupport::writeFile(dir.file("script.json"),
                           R"({"dialogs":[{"dialog":"Pellitor Plug-in Dialog","actions":[)"
                           R"({"set":6,"value":"0.1"},{"check":13,"on":true},{"press":1}]}]})");
    // Setting the snap width before its box is ticked refuses the script;
    // nothing is saved.
    const ProcessResult early = RunPlughost({"run", "--filter", "Improve Beziers and Lines", "--in", kFixture, "--out",
                                             dir.file("out.svg"), "--dialogs", dir.file("script.json")});
    EXPECT_EQ(early.status, 64) << early.out;
    EXPECT_TRUE(contains(early.out, "[dialog script]")) << early.out;
    EXPECT_TRUE(contains(early.out, "item 6 is disabled when this action comes")) << early.out;
    EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));

    testsupport::writeFile(dir.file("script.json"),
                           R"({"dialogs":[{"dialog":"Pellitor Plug-in Dialog","actions":[)"
                           R"({"check":13,"on":true},{"set":6,"value":"0.1"},)"
                           R"({"check":14,"on":true},{"set":8,"value":"0.5"},)"
                           R"({"pick":7,"text":"c:"},{"press":1}]}]})");
    const ProcessResult run = RunPlughost({"run", "--filter", "Improve Beziers and Lines", "--in", kFixture, "--out",
                                           dir.file("out.svg"), "--dialogs", dir.file("script.json")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(contains(run.out, "[dialog script]")) << run.out;
    EXPECT_TRUE(contains(run.out, "    6: 0.10\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    8: 0.50\n")) << run.out;
    // The contour closes (4 anchors left) and all its anchors are rebuilt,
    // with the square's 4 and the handle-selected anchor of the closed path.
    EXPECT_TRUE(contains(run.out, Entry(1, 1, 9))) << run.out;

    auto doc = Read(dir.file("out.svg"));
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && source);
    const host::Art* contour = Named(*doc, "hoehe-100");
    ASSERT_EQ(contour->segments.size(), 4u);
    EXPECT_TRUE(contour->closed);
    EXPECT_NEAR(contour->segments[0].anchor.x, 20.1, 1e-4);
    EXPECT_NEAR(contour->segments[1].anchor.x, 60.15, 1e-4);
    // Only the closed path rebuilds an anchor of which only a handle is selected.
    EXPECT_TRUE(SameGeometry(Named(*doc, "griff-offen"), Named(*source, "griff-offen")));
    EXPECT_FALSE(SameGeometry(Named(*doc, "griff-zu"), Named(*source, "griff-zu")));
    EXPECT_TRUE(SameGeometry(Named(*doc, "frei"), Named(*source, "frei")));
}

TEST(PellitorPlughost, NothingSelectedLogsZerosAndChangesNothing) {
    TempDir dir;
    const ProcessResult run = RunPlughost({"run", "--filter", "Improve Beziers and Lines", "--in", kFixture, "--out",
                                           dir.file("out.svg"), "--select", "none"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, Entry(0, 0, 0))) << run.out;
    auto doc = Read(dir.file("out.svg"));
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && source);
    for (const char* name : {"hoehe-100", "hoehe-110", "griff-zu"})
        EXPECT_TRUE(SameGeometry(Named(*doc, name), Named(*source, name))) << name;
}

// ---- in-process through the runtime ----------------------------------------------------

class PellitorRuntime : public testsupport::OneModuleRuntimeTest {
protected:
    void SetUp() override { Start(PELLITOR_SO, "Pellitor.so", "Improve Beziers and Lines"); }
    host::RunResult RunOnFreshMap(const std::string& script = "") { return RunOn(Read(kFixture), script); }
    std::vector<const host::TranscriptEvent*> Dialogs() const {
        std::vector<const host::TranscriptEvent*> dialogs;
        for (const auto& e : host_->transcript().events())
            if (e.kind == host::TranscriptEvent::Kind::Dialog && e.title == "Pellitor Plug-in Dialog")
                dialogs.push_back(&e);
        return dialogs;
    }

};

TEST_F(PellitorRuntime, CancelRestoresTheBlockKeptWithTheFilter) {
    ASSERT_EQ(RunOnFreshMap(R"({"dialogs":[{"dialog":"Pellitor Plug-in Dialog","actions":[)"
                            R"({"check":14,"on":true},{"set":8,"value":"0.2"},{"pick":7,"text":"d:"},)"
                            R"({"set":10,"value":"45"},{"press":1}]}]})")
                  .code,
              kNoErr);
    EXPECT_EQ(RunOnFreshMap(R"({"dialogs":[{"dialog":"Pellitor Plug-in Dialog","actions":[)"
                            R"({"check":14,"on":false},{"pick":7,"text":"b:"},{"set":11,"value":"0.3"},)"
                            R"({"press":2}]}]})")
                  .code,
              kCancelled);
    ASSERT_EQ(RunOnFreshMap().code, kNoErr);
    const auto dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    const host::TranscriptEvent& third = *dialogs[2];
    ASSERT_TRUE(third.field("14") && third.field("8") && third.field("7") && third.field("10") && third.field("11"));
    EXPECT_EQ(*third.field("14"), "[x] Zusammenfassen naher Punkte");
    EXPECT_EQ(*third.field("8"), "0.20");
    EXPECT_EQ(*third.field("7"), "d:");
    EXPECT_EQ(*third.field("10"), "45.0");
    EXPECT_EQ(*third.field("11"), "1.00");
    // Two runs wrote an entry, the cancelled one none: mode 4 merges only.
    const auto log = host::readMessageLog(*host_->document()->dictionary);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].lines, (std::vector<std::string>{"Anzahl geschlossener Paths: 0", "Anzahl geloeschter Punkte: 1",
                                                      "Anzahl interpolierter Punkte: 0"}));
}

TEST_F(PellitorRuntime, AHostErrorMidRunLeavesNoShortenedPathAndNoEntry) {
    // Merging and closing on: the first path to change gets its new count,
    // then writing its segments fails; the filter still answers 0.
    const std::string script = R"({"dialogs":[{"dialog":"Pellitor Plug-in Dialog","actions":[)"
                               R"({"check":13,"on":true},{"check":14,"on":true},{"press":1}]}]})";
    runtime_->failSuiteCall("SetPathSegments", 1, kUnexpectedException);
    EXPECT_EQ(RunOnFreshMap(script).code, kNoErr);
    auto source = Read(kFixture);
    ASSERT_TRUE(source);
    for (const char* name : {"hoehe-100", "hoehe-110", "kurz", "frei", "griff-offen", "griff-zu"})
        EXPECT_TRUE(SameGeometry(Named(*host_->document(), name), Named(*source, name))) << name;
    EXPECT_TRUE(host::readMessageLog(*host_->document()->dictionary).empty());
    EXPECT_EQ(host_->counters().liveArtSets, 0);
}

}  // namespace
