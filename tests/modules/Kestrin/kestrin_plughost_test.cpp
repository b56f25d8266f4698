// Polyline to Bézier end to end: the module loaded from its shared object by
// plughost, as filter ("run") and live effect ("effect"), its dialog driven
// by scripts, the result read back from the saved SVG; and the dialog's
// stored values in one in-process host run with the real module.
#include "kestrin.hpp"

#include "plugin_runtime.hpp"
#include "plughost_e2e.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kPage = 600.0f;  // the fixture's page height: host y = 600 - SVG y

using testsupport::ProcessResult;
constexpr auto Unique = testsupport::programTempFile;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;
constexpr auto Named = testsupport::namedArtChecked;

const std::string kFixture = std::string(FIXTURE_DIR) + "/polylines.svg";

std::string WriteScript(const std::string& name, const std::string& actions) {
    const std::string path = Unique(name + ".json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Kestrin Plug-in Dialog","actions":[)" + actions + "]}]}");
    return path;
}

bool SameGeometry(const host::Art* a, const host::Art* b) {
    if (a == nullptr || b == nullptr || a->closed != b->closed || a->segments.size() != b->segments.size())
        return false;
    for (size_t i = 0; i < a->segments.size(); ++i)
        if (std::memcmp(&a->segments[i], &b->segments[i], offsetof(PathSegment, corner)) != 0) return false;
    return true;
}

bool IsPolyline(const host::Art* a) {
    for (const PathSegment& s : a->segments)
        if (s.in.x != s.anchor.x || s.in.y != s.anchor.y || s.out.x != s.anchor.x || s.out.y != s.anchor.y)
            return false;
    return true;
}

// Within five times the rounding of four decimals.
void ExpectPoint(FloatPoint actual, double x, double svgY, const char* what) {
    EXPECT_NEAR(actual.x, x, 3e-4) << what;
    EXPECT_NEAR(actual.y, kPage - svgY, 3e-4) << what;
}

// ---- the filter -------------------------------------------------------------------

TEST(KestrinModule, RegistersOneFilterAndOneLiveEffectFromItsTitleList) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Kestrin.so  plug-in \"Kestrin\"\n"
                           "  filter       Data Harmonization > Kestrin  [Kestrin Filter]\n"
                           "  live effect  Data Harmonization > Kestrin  [Kestrin]\n"),
              std::string::npos)
        << run.out;
}

TEST(KestrinFilter, ConvertsTheSelectionAtTheDefaults) {
    const std::string out = Unique("defaults.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Kestrin", "--in", kFixture, "--out", out});
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* shown : {"    4: 1.00\n", "    5: 0.00\n", "    6: 0.01\n", "    7: 120.000 (disabled)\n",
                              "    1001: [ ] Kontinuit", "    1002: [ ] Verzweigungen", "    1003: [ ] Unstetigkeit"})
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << run.out;
    EXPECT_NE(run.out.find("[message log] Line To Bezier\n"
                           "    Anzahl Segmente: 30\n"
                           "    Anzahl Paths: 10\n"
                           "    Anzahl Knoten: 0\n"),
              std::string::npos)
        << run.out;

    auto doc = Read(out);
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && source);
    // weg-a is the path (0, 0), (10, 0), (20, 10) five times larger.
    const host::Art* road = Named(*doc, "weg-a");
    ASSERT_EQ(road->segments.size(), 3u);
    ExpectPoint(road->segments[0].out, 100 + 5 * 3.4883, 500 - 5 * -1.7441, "start out");
    ExpectPoint(road->segments[1].in, 100 + 5 * 6.5117, 500 - 5 * -1.7441, "middle in");
    ExpectPoint(road->segments[1].out, 100 + 5 * 14.9332, 500 - 5 * 2.4666, "middle out");
    ExpectPoint(road->segments[2].in, 100 + 5 * 17.5334, 500 - 5 * 5.0668, "end in");
    // Without continuity the roads keep their own ends.
    EXPECT_EQ(Named(*doc, "weg-b")->segments[0].anchor.x, 200.01f);
    EXPECT_TRUE(Named(*doc, "feld")->closed);
    EXPECT_FALSE(IsPolyline(Named(*doc, "feld")));
    // Groups and compound paths are converted by the filter; a lone anchor
    // and unselected art keep their geometry.
    EXPECT_FALSE(IsPolyline(Named(*doc, "tief")));
    EXPECT_FALSE(IsPolyline(Named(*doc, "verbund")->children[0].get()));
    EXPECT_TRUE(SameGeometry(Named(*doc, "punkt"), Named(*source, "punkt")));
    EXPECT_TRUE(SameGeometry(Named(*doc, "frei"), Named(*source, "frei")));
    EXPECT_EQ(doc->dictionary->find("PlugInMessage00")->string, "Line To Bezier");
    EXPECT_EQ(doc->dictionary->find("PlugInMessageN0")->string, "3");
    fs::remove(out);
}

TEST(KestrinFilter, ContinuityJoinsTheRoadsAndBranchesAttachTheBrook) {
    const std::string script = WriteScript("joins", R"({"check":1001,"on":true},{"check":1002,"on":true},{"press":1})");
    const std::string out = Unique("joins.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Kestrin", "--in", kFixture, "--out", out, "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("    Anzahl Knoten: 1\n"), std::string::npos) << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const PathSegment& end = Named(*doc, "weg-a")->segments[2];
    const PathSegment& start = Named(*doc, "weg-b")->segments[0];
    EXPECT_EQ(std::memcmp(&end.anchor, &start.anchor, sizeof end.anchor), 0);
    ExpectPoint(end.anchor, 200.005, 449.9975, "junction");
    // One tangent: the first road arrives on the line on which the second leaves.
    const double ux = double(end.in.x) - end.anchor.x, uy = double(end.in.y) - end.anchor.y;
    const double vx = double(start.out.x) - start.anchor.x, vy = double(start.out.y) - start.anchor.y;
    EXPECT_LT(std::fabs(ux * vy - uy * vx) / (std::hypot(ux, uy) * std::hypot(vx, vy)), 1e-5);
    EXPECT_LT(ux * vx + uy * vy, 0);
    // The brook ends exactly on the river's anchor.
    const PathSegment& mouth = Named(*doc, "bach")->segments[2];
    EXPECT_EQ(mouth.anchor.x, 10.0f);
    EXPECT_EQ(mouth.anchor.y, 0.0f);
    fs::remove(out);
    fs::remove(script);
}

TEST(KestrinFilter, CancelOrNothingSelectedChangesNothingAndWritesNoEntry) {
    const std::string script = WriteScript("cancel", R"({"set":4,"value":"0.3"},{"press":2})");
    const std::string out = Unique("cancel.svg");
    const ProcessResult cancelled =
        RunPlughost({"run", "--filter", "Kestrin", "--in", kFixture, "--out", out, "--dialogs", script});
    EXPECT_EQ(cancelled.status, 2) << cancelled.out;
    EXPECT_EQ(cancelled.out.find("[message log]"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));

    const ProcessResult none = RunPlughost({"run", "--filter", "Kestrin", "--in", kFixture, "--out", out, "--select", "none"});
    ASSERT_EQ(none.status, 0) << none.out;
    EXPECT_EQ(none.out.find("[message log]"), std::string::npos) << none.out;
    auto doc = Read(out);
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && source);
    for (const char* name : {"fluss", "weg-a", "feld", "tief"})
        EXPECT_TRUE(SameGeometry(Named(*doc, name), Named(*source, name))) << name;
    EXPECT_EQ(doc->dictionary->find("ActuellMessages"), nullptr);

    // Cancelled while the paths are read: the module changes nothing and
    // writes no entry; the run is cancelled and saves nothing.
    fs::remove(out);
    const ProcessResult stopped =
        RunPlughost({"run", "--filter", "Kestrin", "--in", kFixture, "--out", out, "--cancel-after", "3"});
    ASSERT_EQ(stopped.status, 2) << stopped.out;
    EXPECT_EQ(stopped.out.find("[message log]"), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.out.find("no change\n"), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.out.find("plughost: cancelled: the cancel check answered yes"), std::string::npos) << stopped.out;
    EXPECT_FALSE(fs::exists(out));
    fs::remove(script);
}

TEST(KestrinFilter, TheDialogStoresPointsAndCancelKeepsTheStoredValues) {
    testsupport::PluginRuntime run(kFixture);
    host::FilterRecord* filter = run.Filter("Kestrin");
    ASSERT_NE(filter, nullptr);
    run.Script(R"({"dialogs":[{"dialog":"Kestrin Plug-in Dialog","actions":[{"set":6,"value":"10"},)"
               R"({"check":1001,"on":true},{"check":1003,"on":true},{"set":7,"value":"95.5"},{"press":1}]}]})");
    ASSERT_EQ(run.runtime().runFilter(*filter).code, kNoErr);
    const auto stored = run.Parameters<kestrin::KestrinParameters>(*filter);
    EXPECT_EQ(stored.snapDistance, 28.34647f);
    EXPECT_EQ(stored.continuity, 1.0f);
    EXPECT_EQ(stored.branches, 0.0f);
    EXPECT_EQ(stored.angleCheck, 1.0f);
    EXPECT_EQ(stored.angleLimit, 95.5f);
    EXPECT_EQ(stored.tangentStrength, 1.0f);
    EXPECT_EQ(stored.effects, 0);

    run.Script(R"({"dialogs":[{"dialog":"Kestrin Plug-in Dialog","actions":[{"set":4,"value":"0.2"},)"
               R"({"check":1003,"on":false},{"press":2}]}]})");
    EXPECT_EQ(run.runtime().runFilter(*filter).code, kCancelled);
    const auto kept = run.Parameters<kestrin::KestrinParameters>(*filter);
    EXPECT_EQ(std::memcmp(&kept, &stored, sizeof kept), 0);
}

// ---- the live effect --------------------------------------------------------------------

TEST(KestrinEffect, ConvertsItsInputArtAndKeepsOnlyItsOwnParametersWithTheArt) {
    // Snapping, continuity and branches show the filter's defaults; a change
    // there is neither stored nor used.
    const std::string script = WriteScript(
        "effect", R"({"set":4,"value":"0.5"},{"check":1003,"on":true},{"set":7,"value":"90"},)"
                  R"({"check":1001,"on":true},{"set":6,"value":"5"},{"press":1})");
    const std::string out = Unique("effect.svg");
    const ProcessResult run = RunPlughost({"effect", "--effect", "Kestrin", "--in", kFixture, "--out", out, "--select",
                                           "none", "--select", "name:gruppe", "--select", "name:weg-a", "--select",
                                           "name:weg-b", "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;

    // The file shows the effect's output and keeps the art as drawn.
    auto doc = testsupport::readSvgShownChecked(out);
    auto drawn = Read(out);
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && drawn && source);
    for (const char* name : {"weg-a", "im-gruppe"}) EXPECT_TRUE(IsPolyline(Named(*drawn, name))) << name;
    // Paths given directly and the group's paths at any depth are converted;
    // the compound path is passed over; the roads are not joined.
    for (const char* name : {"weg-a", "weg-b", "im-gruppe", "tief"}) EXPECT_FALSE(IsPolyline(Named(*doc, name))) << name;
    EXPECT_TRUE(SameGeometry(Named(*doc, "verbund")->children[0].get(), Named(*source, "verbund")->children[0].get()));
    EXPECT_EQ(Named(*doc, "weg-b")->segments[0].anchor.x, 200.01f);
    EXPECT_TRUE(SameGeometry(Named(*doc, "fluss"), Named(*source, "fluss")));
    // Handles at half strength.
    const host::Art* road = Named(*doc, "weg-a");
    EXPECT_NEAR(road->segments[0].out.x, 100 + 2.5 * 3.4883, 2e-4);
    EXPECT_EQ(doc->dictionary->find("ActuellMessages"), nullptr);

    for (const char* name : {"gruppe", "weg-a"}) {
        const host::Art* art = Named(*doc, name);
        ASSERT_EQ(art->effects().size(), 1u) << name;
        EXPECT_EQ(art->effects()[0].effectName, "Kestrin");
        const host::Dictionary& p = *art->effects()[0].parameters;
        std::vector<std::string> keys;
        for (const auto& [key, entry] : p.entries) keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"ch_winkel", "dummy", "effects", "glaettung", "tangente", "winkel"}));
        EXPECT_NEAR(p.find("tangente")->real, 0.5, 1e-6);
        EXPECT_EQ(p.find("glaettung")->real, 0.0f);
        EXPECT_EQ(p.find("winkel")->real, 90.0f);
        EXPECT_EQ(p.find("ch_winkel")->integer, 1);
        EXPECT_EQ(p.find("dummy")->integer, 0);
        EXPECT_EQ(p.find("effects")->integer, 1);
    }

    // Applying it again edits the instance: the dialog shows the stored
    // values, and the filter-only items their defaults.
    const std::string again = Unique("effect-again.svg");
    const ProcessResult second =
        RunPlughost({"effect", "--effect", "Kestrin", "--in", out, "--out", again, "--select", "none", "--select", "name:weg-a"});
    ASSERT_EQ(second.status, 0) << second.out;
    for (const char* shown : {"    4: 0.50\n", "    7: 90.000\n", "    1003: [x] ", "    6: 0.01\n", "    1001: [ ] "})
        EXPECT_NE(second.out.find(shown), std::string::npos) << shown << second.out;
    auto secondDoc = Read(again);
    ASSERT_TRUE(secondDoc);
    EXPECT_EQ(Named(*secondDoc, "weg-a")->effects().size(), 1u);
    fs::remove(out);
    fs::remove(again);
    fs::remove(script);
}

TEST(KestrinEffect, CancelOrNothingSelectedStoresAndChangesNothing) {
    const std::string script = WriteScript("effect-cancel", R"({"press":2})");
    const std::string out = Unique("effect-cancel.svg");
    const ProcessResult cancelled =
        RunPlughost({"effect", "--effect", "Kestrin", "--in", kFixture, "--out", out, "--dialogs", script});
    EXPECT_EQ(cancelled.status, 2) << cancelled.out;
    EXPECT_FALSE(fs::exists(out));
    const ProcessResult none =
        RunPlughost({"effect", "--effect", "Kestrin", "--in", kFixture, "--out", out, "--select", "none"});
    EXPECT_NE(none.status, 0) << none.out;
    EXPECT_EQ(none.out.find("[message log]"), std::string::npos) << none.out;
    EXPECT_FALSE(fs::exists(out));
    fs::remove(script);
}

}  // namespace
