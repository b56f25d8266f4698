// Rectify end to end: the module loaded by plughost from its shared object,
// as filter ("run") and as live effect ("effect"), its dialog and the pick
// of the reference line driven by scripts, the result read back from the
// saved SVG; and through the runtime in-process where a second run must
// see what the first left.
#include "plughost_e2e.hpp"
#include "plugin_runtime.hpp"
#include "rectify_test_support.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::ProcessResult;
constexpr auto Unique = testsupport::programTempFile;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;
constexpr auto Named = testsupport::namedArtChecked;

const std::string kFixture = std::string(FIXTURE_DIR) + "/buildings.svg";
using rectifytest::kDeg;

std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = Unique(name);
    testsupport::writeFile(path, text);
    return path;
}

// The fixture with these paths selected (data-selected) and, for a path
// named with a list of states, only those anchors selected.
std::string Variant(const std::string& name, const std::vector<std::pair<std::string, std::string>>& selected) {
    std::string svg = testsupport::readFile(kFixture);
    for (const auto& [path, anchors] : selected) {
        const std::string key = "data-name=\"" + path + "\"";
        const std::size_t at = svg.find(key);
        EXPECT_NE(at, std::string::npos) << path;
        const std::string with = anchors.empty() ? key + " data-selected=\"true\""
                                                 : key + " data-selected-anchors=\"" + anchors + "\"";
        svg.replace(at, key.size(), with);
    }
    return WriteFile(name + ".svg", svg);
}

const std::string kOrientScript =
    R"({"dialogs":[{"dialog":"Rectify Plug-in Dialog","actions":[{"check":5,"on":true},{"press":1}]}]})";
const std::string kOrientAdjustScript =
    R"({"dialogs":[{"dialog":"Rectify Plug-in Dialog","actions":[{"check":5,"on":true},{"check":6,"on":true},)"
    R"({"set":7,"value":"2"},{"press":1}]}]})";

bool SameAnchors(const host::Art* a, const host::Art* b) {
    if (a == nullptr || b == nullptr || a->segments.size() != b->segments.size()) return false;
    for (std::size_t i = 0; i < a->segments.size(); ++i) {
        const PathSegment& s = a->segments[i];
        const PathSegment& t = b->segments[i];
        if (s.anchor.x != t.anchor.x || s.anchor.y != t.anchor.y || s.out.x != t.out.x || s.out.y != t.out.y)
            return false;
    }
    return true;
}

double OffRightAngleOfMain(double degrees, double main) {
    double r = std::fmod(degrees - main, 90.0);
    if (r < 0) r += 90.0;
    return std::min(r, 90.0 - r);
}

// The largest deviation of the path's edges from the right angles of main.
double WorstEdge(const host::Art* art, double main) {
    double worst = 0;
    const std::size_t n = art->segments.size();
    for (std::size_t k = 0; k < n; ++k) {
        const FloatPoint a = art->segments[k].anchor, b = art->segments[(k + 1) % n].anchor;
        worst = std::max(worst, OffRightAngleOfMain(std::atan2(double{b.y} - a.y, double{b.x} - a.x) / kDeg, main));
    }
    return worst;
}

using testsupport::contains;

// ---- the filter ---------------------------------------------------------------------

TEST(RectifyModule, RegistersOneFilterAndOneLiveEffectFromItsTitleList) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Rectify.so  plug-in \"Rectify\"\n"
                                  "  filter       Data Harmonization > Rectify closed path4  [Rectify Filter]\n"
                                  "  live effect  Data Harmonization > Rectify closed path4  [Rectify closed path4]\n"))
        << run.out;
}

TEST(RectifyFilter, SquaresTheSelectedBuildingsAndCountsEveryClosedPath) {
    const std::string out = Unique("defaults.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Rectify closed path4", "--in", kFixture, "--out", out,
                                           "--select", "layer:Gebäude", "--select", "name:marke"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    4: 15.0\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    6: [ ] Positionieren zur Referenzgerade mit dem Abstand: (disabled)\n"));
    // Four polygons, the curve and the path on the marker layer; not the open path.
    EXPECT_TRUE(contains(run.out, "[message log] Rectify (to one specified Path)\n"
                                  "    Anzahl anzupassende Flaechen: 6\n"))
        << run.out;

    auto doc = Read(out);
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && source);
    EXPECT_LT(WorstEdge(Named(*doc, "schief"), 0.0), 1e-3);
    EXPECT_LT(WorstEdge(Named(*doc, "marke"), 0.0), 1e-3);  // the filter takes marker layers too
    EXPECT_GT(WorstEdge(Named(*source, "schief"), 0.0), 2.9);
    // The repeated point and the closing repeat count once.
    EXPECT_EQ(Named(*source, "doppelt")->segments.size(), 5u);  // the closing repeat goes with "Z" already
    EXPECT_EQ(Named(*doc, "doppelt")->segments.size(), 4u);
    EXPECT_TRUE(Named(*doc, "doppelt")->closed);
    // The L keeps its 20-degree edge.
    const host::Art* l = Named(*doc, "winkel");
    ASSERT_EQ(l->segments.size(), 6u);
    EXPECT_EQ(l->segments[4].anchor.x, Named(*source, "winkel")->segments[4].anchor.x);
    for (const char* same : {"rund", "offen", "referenz", "block-a"})
        EXPECT_TRUE(SameAnchors(Named(*doc, same), Named(*source, same))) << same;
}

TEST(RectifyFilter, NothingSelectedLogsZero) {
    const std::string out = Unique("none.svg");
    const ProcessResult run = RunPlughost(
        {"run", "--filter", "Rectify closed path4", "--in", kFixture, "--out", out, "--select", "none"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "[message log] Rectify (to one specified Path)\n"
                                  "    Anzahl anzupassende Flaechen: 0\n"))
        << run.out;
}

// The distance of a point from the reference line through (300, 400 in the
// SVG) at 30 degrees, positive on its left.
double FromReferenceLine(FloatPoint p) {
    const double sx = 300, sy = 200;
    return std::cos(30 * kDeg) * (p.y - sy) - std::sin(30 * kDeg) * (p.x - sx);
}

TEST(RectifyFilter, OrientsOnATwoPointPathAndMovesTwoMillimetresFromIt) {
    const std::string in = Variant("orient", {{"gedreht", ""}, {"referenz", ""}});
    const std::string script = WriteFile("orient-adjust.json", kOrientAdjustScript);
    const std::string out = Unique("orient.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Rectify closed path4", "--in", in, "--out", out, "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Anzahl anzupassende Flaechen: 1\n")) << run.out;
    auto doc = Read(out);
    auto source = Read(in);
    ASSERT_TRUE(doc && source);
    const host::Art* building = Named(*doc, "gedreht");
    EXPECT_LT(WorstEdge(building, 30.0), 1e-3);
    // The nearest edge midpoint 2 mm from the line, on the side where the
    // building stood (left of the line).
    EXPECT_GT(FromReferenceLine(Named(*source, "gedreht")->segments[0].anchor), 0.0);
    double nearest = 1e9;
    const std::size_t n = building->segments.size();
    for (std::size_t k = 0; k < n; ++k) {
        const FloatPoint a = building->segments[k].anchor, b = building->segments[(k + 1) % n].anchor;
        nearest = std::min(nearest, FromReferenceLine({(a.x + b.x) / 2, (a.y + b.y) / 2}));
    }
    EXPECT_NEAR(nearest, 5.669294, 1e-3);
}

TEST(RectifyFilter, OrientsOnTwoSelectedAnchorsOfALongerPath) {
    // The road's second and third anchors: (420, 30) to (500, 60), 20.56 degrees.
    const std::string in = Variant("anchors", {{"gedreht", ""}, {"strasse", "0 1 1 0"}});
    const std::string script = WriteFile("orient.json", kOrientScript);
    const std::string out = Unique("anchors.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Rectify closed path4", "--in", in, "--out", out, "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    EXPECT_LT(WorstEdge(Named(*doc, "gedreht"), std::atan2(30.0, 80.0) / kDeg), 1e-3);
}

// A pick that fails: the notice, 'STOP', no run.
struct FailedPick {
    const char* name;
    std::vector<std::pair<std::string, std::string>> selected;
    const char* notice;
};
const FailedPick kFailedPicks[] = {
    {"two-open-paths", {{"gedreht", ""}, {"referenz", ""}, {"strasse", ""}},
     "[dialog] dialog 16055 \"Plug-in Error\" -> 1\n"
     "    -1: Entweder ein Path-Objekt mit 2 Punkten oder\n"
     "        zwei Punkte eines grösseren Path müssen selektiert sein!\n"},
    {"no-open-path", {{"gedreht", ""}, {"schief", ""}}, "[dialog] dialog 16055 \"Plug-in Error\" -> 1\n"},
    {"three-anchors", {{"gedreht", ""}, {"strasse", "1 1 1 0"}},
     "[dialog] dialog 16056 \"Plug-in Error\" -> 1\n"
     "    -1: Zur Ausrichtung bitte exakt eine Punktverbindung(Segment) selektieren!\n"},
};

TEST(RectifyFilter, AFailedPickShowsItsNoticeAndStops) {
    const std::string script = WriteFile("orient-stop.json", kOrientScript);
    for (const FailedPick& pick : kFailedPicks) {
        const std::string in = Variant(std::string("filter-") + pick.name, pick.selected);
        const std::string out = Unique(std::string(pick.name) + ".svg");
        const ProcessResult run =
            RunPlughost({"run", "--filter", "Rectify closed path4", "--in", in, "--out", out, "--dialogs", script});
        EXPECT_EQ(run.status, 2) << pick.name << "\n" << run.out;
        EXPECT_TRUE(contains(run.out, pick.notice)) << pick.name << "\n" << run.out;
        EXPECT_FALSE(contains(run.out, "[message log]")) << pick.name;
        EXPECT_FALSE(fs::exists(out)) << pick.name;
    }
}

// ---- the live effect -------------------------------------------------------------------

TEST(RectifyEffect, SquaresTheGroupAndKeepsItsParametersWithTheArt) {
    const std::string script = WriteFile(
        "effect.json", R"({"dialogs":[{"dialog":"Rectify Plug-in Dialog","actions":[{"set":4,"value":"12"},{"press":1}]}]})");
    const std::string out = Unique("effect.svg");
    const ProcessResult run = RunPlughost(
        {"effect", "--effect", "Rectify closed path4", "--in", kFixture, "--out", out, "--select", "name:block",
         "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(contains(run.out, "[message log]")) << run.out;
    // The file shows the effect's output and keeps the art as drawn.
    auto doc = testsupport::readSvgShownChecked(out);
    auto drawn = Read(out);
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && drawn && source);
    EXPECT_TRUE(SameAnchors(Named(*drawn, "block-a"), Named(*source, "block-a")));
    // block-a is turned by 10 degrees and block-b by -5: each is squared on
    // its own main direction; the open path stays.
    EXPECT_GT(WorstEdge(Named(*source, "block-a"), 10.0), 2.9);
    EXPECT_LT(WorstEdge(Named(*doc, "block-a"), 10.0), 1e-3);
    EXPECT_LT(WorstEdge(Named(*doc, "block-b"), -5.0), 1e-3);
    EXPECT_TRUE(SameAnchors(Named(*doc, "block-c"), Named(*source, "block-c")));

    // Every key, the reference fields 0 while orient is off.
    const host::Art* group = Named(*doc, "block");
    ASSERT_EQ(group->effects().size(), 1u);
    EXPECT_EQ(group->effects()[0].effectName, "Rectify closed path4");
    const host::Dictionary& p = *group->effects()[0].parameters;
    for (const char* key : {"angle", "distanz", "startpoint_h", "startpoint_v", "arc", "orient", "adjust", "effects"})
        ASSERT_NE(p.find(key), nullptr) << key;
    EXPECT_EQ(p.find("angle")->real, 12.0f);
    EXPECT_EQ(p.find("distanz")->real, 0.0f);
    EXPECT_EQ(p.find("startpoint_h")->real, 0.0f);
    EXPECT_EQ(p.find("startpoint_v")->real, 0.0f);
    EXPECT_EQ(p.find("arc")->real, 0.0f);
    EXPECT_EQ(p.find("orient")->integer, 0);
    EXPECT_EQ(p.find("adjust")->integer, 0);
    EXPECT_EQ(p.find("effects")->integer, 1);

    // Applied again to the saved file: the stored instance is edited, its
    // dialog showing the stored values.
    const std::string again = Unique("effect-again.svg");
    const ProcessResult second = RunPlughost(
        {"effect", "--effect", "Rectify closed path4", "--in", out, "--out", again, "--select", "name:block"});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_TRUE(contains(second.out, "    4: 12.0\n")) << second.out;
    auto secondDoc = testsupport::readSvgShownChecked(again);
    ASSERT_TRUE(secondDoc);
    ASSERT_EQ(Named(*secondDoc, "block")->effects().size(), 1u);
    EXPECT_LT(WorstEdge(Named(*secondDoc, "block-a"), 10.0), 1e-3);
}

TEST(RectifyEffect, KeepsThePickedReferenceLineInItsDictionary) {
    const std::string script = WriteFile(
        "effect-orient.json",
        R"({"dialogs":[{"dialog":"Rectify Plug-in Dialog","actions":[{"set":4,"value":"45"},{"check":5,"on":true},)"
        R"({"press":1}]}]})");
    struct Line {
        const char* name;
        const char* path;
        const char* anchors;
        float x, y;
        double degrees;
    };
    const Line lines[] = {
        {"two-point", "referenz", "", 300.0f, 200.0f, 30.0},
        {"two-anchors", "strasse", "0 1 1 0", 420.0f, 30.0f, std::atan2(30.0, 80.0) / kDeg},
    };
    for (const Line& line : lines) {
        const std::string in =
            Variant(std::string("effect-line-") + line.name, {{"block-a", ""}, {"block-b", ""}, {line.path, line.anchors}});
        const std::string out = Unique(std::string("effect-orient-") + line.name + ".svg");
        const ProcessResult run =
            RunPlughost({"effect", "--effect", "Rectify closed path4", "--in", in, "--out", out, "--dialogs", script});
        ASSERT_EQ(run.status, 0) << run.out;
        auto doc = testsupport::readSvgShownChecked(out);
        ASSERT_TRUE(doc);
        for (const char* name : {"block-a", "block-b"}) {
            EXPECT_LT(WorstEdge(Named(*doc, name), line.degrees), 1e-3) << line.name << " " << name;
            const host::Dictionary& p = *Named(*doc, name)->effects().at(0).parameters;
            EXPECT_EQ(p.find("startpoint_h")->real, line.x) << line.name;
            EXPECT_EQ(p.find("startpoint_v")->real, line.y) << line.name;
            EXPECT_NEAR(p.find("arc")->real, line.degrees * kDeg, 1e-5) << line.name;  // 3-decimal fixture points
            EXPECT_EQ(p.find("orient")->integer, 1);
        }
    }
}

TEST(RectifyEffect, AFailedPickShowsItsNoticeAndStoresNothing) {
    const std::string script = WriteFile("effect-stop.json", kOrientScript);
    for (const FailedPick& pick : kFailedPicks) {
        const std::string in = Variant(std::string("effect-") + pick.name, pick.selected);
        const std::string out = Unique(std::string("effect-out-") + pick.name + ".svg");
        const ProcessResult run =
            RunPlughost({"effect", "--effect", "Rectify closed path4", "--in", in, "--out", out, "--dialogs", script});
        EXPECT_EQ(run.status, 2) << pick.name << "\n" << run.out;
        EXPECT_TRUE(contains(run.out, pick.notice)) << pick.name << "\n" << run.out;
        EXPECT_FALSE(fs::exists(out)) << pick.name;
    }
}

// ---- in-process: what a second run sees ---------------------------------------------------

class RectifyRuntime : public testsupport::OneModuleRuntimeTest {
protected:
    void SetUp() override {
        Start(RECTIFY_SO, "Rectify.so", "Rectify closed path4");
        if (HasFatalFailure()) return;
        std::string error;
        effect_ = runtime_->findLiveEffect("Rectify closed path4", error);
        ASSERT_TRUE(effect_) << error;
    }
    void Open(const std::string& path) { host_->setDocument(Read(path)); }
    // The reference fields of the filter's block: x, y, angle.
    std::vector<float> ReferenceFields() {
        std::vector<uint8_t>* bytes = host_->memory().bytes(filter_->parameters);
        if (bytes == nullptr || bytes->size() < 32) return {};
        std::vector<float> fields(3);
        std::memcpy(fields.data(), bytes->data() + 16, 12);
        return fields;
    }

    host::LiveEffectRecord* effect_ = nullptr;
};

TEST_F(RectifyRuntime, AFailedPickKeepsTheFiltersReferenceLine) {
    Open(Variant("runtime-good", {{"gedreht", ""}, {"referenz", ""}}));
    Script(kOrientScript);
    ASSERT_EQ(runtime_->runFilter(*filter_).code, kNoErr);
    const std::vector<float> picked = ReferenceFields();
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[0], 300.0f);
    EXPECT_EQ(picked[1], 200.0f);
    EXPECT_NEAR(picked[2], 30 * kDeg, 1e-5);

    Open(Variant("runtime-bad", {{"gedreht", ""}, {"strasse", "1 1 1 0"}}));
    Script(R"({"dialogs":[{"dialog":"Rectify Plug-in Dialog","actions":[{"set":4,"value":"20"},{"press":1}]}]})");
    EXPECT_EQ(runtime_->runFilter(*filter_).code, kCancelled);
    EXPECT_EQ(ReferenceFields(), picked);
    const std::vector<uint8_t>& block = *host_->memory().bytes(filter_->parameters);
    float maxAngle = 0;
    std::memcpy(&maxAngle, block.data(), 4);
    EXPECT_EQ(maxAngle, 20.0f);  // what the dialog confirmed stays
    EXPECT_EQ(host_->document()->dictionary->find("ActuellMessages"), nullptr);
}

TEST_F(RectifyRuntime, AFailedPickLeavesTheEffectsDictionaryAsItWas) {
    // An instance stored with orient off, then edited with orient on and a
    // selection without a line.
    Open(Variant("runtime-effect", {{"block", ""}}));
    Script(R"({"dialogs":[{"dialog":"Rectify Plug-in Dialog","actions":[{"set":4,"value":"12"},{"press":1}]}]})");
    ASSERT_EQ(runtime_->applyLiveEffect(*effect_).code, kNoErr);
    host::Art* group = nullptr;
    host_->document()->walk([&](host::Art* a) {
        if (a->name == "block") group = a;
    });
    ASSERT_TRUE(group != nullptr && group->effects().size() == 1);
    const auto before = group->effects()[0].parameters->entries;

    Script(kOrientScript);
    EXPECT_EQ(runtime_->applyLiveEffect(*effect_).code, kCancelled);
    ASSERT_EQ(group->effects().size(), 1u);
    EXPECT_EQ(group->effects()[0].parameters->entries.size(), before.size());
    EXPECT_EQ(group->effects()[0].parameters->find("orient")->integer, 0);
    EXPECT_EQ(group->effects()[0].parameters->find("angle")->real, 12.0f);
    bool notice = false;
    for (const auto& e : host_->transcript().events()) notice |= e.resourceId == 16056;
    EXPECT_TRUE(notice);
}

}  // namespace
