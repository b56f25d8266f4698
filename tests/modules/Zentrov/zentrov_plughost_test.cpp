// Bézier to polyline end to end: the module loaded by plughost from its
// shared object, as filter ("run") and as live effect ("effect"), its
// dialog driven by scripts, the result read back from the saved SVG.
#include "plughost_e2e.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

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

std::string WriteScript(const std::string& name, const std::string& json) {
    const std::string path = Unique(name + ".json");
    testsupport::writeFile(path, json);
    return path;
}

const std::string kFixture = std::string(FIXTURE_DIR) + "/bezier_paths.svg";

std::vector<FloatPoint> Anchors(const host::Art* art) {
    std::vector<FloatPoint> points;
    if (art == nullptr) return points;
    for (const PathSegment& s : art->segments) points.push_back(s.anchor);
    return points;
}

// SVG coordinates as the host holds them.
FloatPoint P(float x, float y) { return FloatPoint{x, kPage - y}; }

void ExpectPoints(const std::vector<FloatPoint>& actual, const std::vector<FloatPoint>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3) << what << " point " << i;
    }
}

void ExpectCornersOnly(const host::Art* art) {
    for (const PathSegment& s : art->segments) {
        EXPECT_EQ(s.in.x, s.anchor.x);
        EXPECT_EQ(s.in.y, s.anchor.y);
        EXPECT_EQ(s.out.x, s.anchor.x);
        EXPECT_EQ(s.out.y, s.anchor.y);
    }
}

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

// The cubic of the fixture's curves "bogen-a" and "bogen-b" (first segment),
// evaluated independently of the module.
FloatPoint Cubic(FloatPoint p0, FloatPoint p1, FloatPoint p2, FloatPoint p3, double t) {
    const double s = 1 - t;
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return FloatPoint{static_cast<float>(a * p0.x + b * p1.x + c * p2.x + d * p3.x),
                      static_cast<float>(a * p0.y + b * p1.y + c * p2.y + d * p3.y)};
}

// ---- the filter ---------------------------------------------------------------------

TEST(ZentrovModule, RegistersOneFilterAndOneLiveEffectFromItsTitleList) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Zentrov.so  plug-in \"Zentrov\"\n"
                           "  filter       Data Harmonization > Zentrov  [Zentrov Filter]\n"
                           "  live effect  Data Harmonization > Zentrov  [Zentrov]\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("About SDK Plug-ins > Zentrov..."), std::string::npos) << run.out;
}

TEST(ZentrovFilter, ConvertsTheSelectionAtTheDefaults) {
    const std::string out = Unique("defaults.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Zentrov", "--in", kFixture, "--out", out});
    ASSERT_EQ(run.status, 0) << run.out;
    // The dialog opened on the defaults: 0.05 mm and 10 points.
    EXPECT_NE(run.out.find("    4: 0.05\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("    5: 10\n"), std::string::npos) << run.out;

    auto doc = Read(out);
    ASSERT_TRUE(doc);
    auto source = Read(kFixture);
    ASSERT_TRUE(source);

    // Straight segments keep no sample: the path is rewritten with exactly its anchors.
    const host::Art* straight = Named(*doc, "gerade");
    ExpectPoints(Anchors(straight), {P(50, 50), P(150, 50), P(150, 150)}, "gerade");
    ExpectCornersOnly(straight);
    EXPECT_FALSE(straight->closed);

    // A closed path starts with its first anchor, does not repeat it and stays closed.
    const host::Art* ring = Named(*doc, "ring");
    ASSERT_GT(ring->segments.size(), 4u);
    EXPECT_TRUE(ring->closed);
    EXPECT_EQ(ring->segments.front().anchor.x, 300.0f);
    EXPECT_EQ(ring->segments.front().anchor.y, kPage - 50.0f);
    const FloatPoint last = ring->segments.back().anchor;
    EXPECT_FALSE(last.x == 300.0f && last.y == kPage - 50.0f) << "the first anchor is written twice";
    ExpectCornersOnly(ring);

    // An open path ends with its last anchor; curves keep every sample at
    // 0.05 mm: 2 segments x 11 pieces + 1 points.
    const host::Art* curve = Named(*doc, "bogen-a");
    ASSERT_EQ(curve->segments.size(), 23u);
    EXPECT_EQ(curve->segments.back().anchor.x, 250.0f);
    EXPECT_EQ(curve->segments.back().anchor.y, kPage - 300.0f);
    const FloatPoint sample = Cubic(P(50, 300), P(50, 200), P(150, 200), P(150, 300), 1.0 / 11);
    EXPECT_NEAR(curve->segments[1].anchor.x, sample.x, 1e-3);
    EXPECT_NEAR(curve->segments[1].anchor.y, sample.y, 1e-3);

    // Paths in the selected group, in its nested group and in its compound
    // path are converted; a lone anchor and unselected art keep their geometry.
    for (const char* name : {"im-gruppe", "tief", "nach-innen"}) {
        EXPECT_EQ(Named(*doc, name)->segments.size(), 12u) << name;
        ExpectCornersOnly(Named(*doc, name));
    }
    const host::Art* compound = Named(*doc, "verbund");
    ASSERT_EQ(compound->type, kCompoundPathArt);
    for (const auto& member : compound->children) {
        // The curve's 11 points and the second anchor; the straight closing piece keeps no sample.
        EXPECT_EQ(member->segments.size(), 12u);
        EXPECT_TRUE(member->closed);
    }
    EXPECT_TRUE(SameGeometry(Named(*doc, "punkt"), Named(*source, "punkt")));
    EXPECT_TRUE(SameGeometry(Named(*doc, "frei"), Named(*source, "frei")));

    // 9 paths converted (the lone anchor stays as it was), 24 segments
    // (anchors), and the points written: 3 + 23 + 23 + ring + 3 x 12 + 2 x 12.
    const int points = static_cast<int>(3 + 23 + 23 + ring->segments.size() + 3 * 12 + 2 * 12);
    const std::string entry = "[message log] Bezier To Line\n"
                              "    Anzahl bearbeiteter Paths: 9\n"
                              "    Anzahl Bezier- Segmente: 24\n"
                              "    Anzahl interpolierter Punkte: " +
                              std::to_string(points) + "\n";
    EXPECT_NE(run.out.find(entry), std::string::npos) << run.out;
    EXPECT_EQ(doc->dictionary->find("ActuellMessages")->integer, 0);
    EXPECT_EQ(doc->dictionary->find("PlugInMessage00")->string, "Bezier To Line");
    EXPECT_EQ(doc->dictionary->find("PlugInMessageN0")->string, "3");
    EXPECT_EQ(doc->dictionary->find("PlugInMessage30")->string, "Anzahl interpolierter Punkte: " + std::to_string(points));
    fs::remove(out);
}

TEST(ZentrovFilter, OnePointPerSegmentSamplesAtTheMiddle) {
    const std::string script = WriteScript(
        "one", R"({"dialogs":[{"dialog":"Zentrov Plug-in Dialog","actions":[{"set":5,"value":"1"},{"press":1}]}]})");
    const std::string out = Unique("one.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Zentrov Filter", "--in", kFixture, "--out", out,
                                           "--select", "name:bogen-a", "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    // Each segment's single sample at t = 0.5, far from its chord, stays.
    ExpectPoints(Anchors(Named(*doc, "bogen-a")), {P(50, 300), P(100, 225), P(150, 300), P(200, 375), P(250, 300)},
                 "bogen-a");
    EXPECT_NE(run.out.find("Anzahl interpolierter Punkte: 5\n"), std::string::npos) << run.out;
    fs::remove(out);
    fs::remove(script);
}

TEST(ZentrovFilter, TwoOpenPathsOfThreeAnchorsGiveTheDocumentedCounts) {
    const std::string out = Unique("two.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Zentrov", "--in", kFixture, "--out", out, "--select",
                                           "name:bogen-a", "--select", "name:bogen-b"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("[message log] Bezier To Line\n"
                           "    Anzahl bearbeiteter Paths: 2\n"
                           "    Anzahl Bezier- Segmente: 6\n"
                           "    Anzahl interpolierter Punkte: 46\n"),
              std::string::npos)
        << run.out;
    fs::remove(out);
}

TEST(ZentrovFilter, CancelInTheDialogOrWhileReadingChangesNothing) {
    const std::string script =
        WriteScript("cancel", R"({"dialogs":[{"dialog":"Zentrov Plug-in Dialog","actions":[{"press":2}]}]})");
    const std::string out = Unique("cancel.svg");
    const ProcessResult cancelled =
        RunPlughost({"run", "--filter", "Zentrov", "--in", kFixture, "--out", out, "--dialogs", script});
    EXPECT_EQ(cancelled.status, 2) << cancelled.out;
    EXPECT_EQ(cancelled.out.find("[message log]"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));

    // The user cancels during the reading pass: the filter answers 0, but
    // no path has changed and no entry is written; the run is cancelled and
    // saves nothing.
    const ProcessResult stopped =
        RunPlughost({"run", "--filter", "Zentrov", "--in", kFixture, "--out", out, "--cancel-after", "3"});
    ASSERT_EQ(stopped.status, 2) << stopped.out;
    EXPECT_EQ(stopped.out.find("[message log]"), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.out.find("no change\n"), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.out.find("plughost: cancelled: the cancel check answered yes"), std::string::npos) << stopped.out;
    EXPECT_FALSE(fs::exists(out));
    fs::remove(script);
}

TEST(ZentrovFilter, NothingSelectedChangesNothingAndWritesNoEntry) {
    const std::string out = Unique("none.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Zentrov", "--in", kFixture, "--out", out, "--select", "none"});
    ASSERT_EQ(run.status, 0) << run.out;  // the filter answers 0 whatever its run returned
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;
    auto doc = Read(out);
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && source);
    EXPECT_TRUE(SameGeometry(Named(*doc, "bogen-a"), Named(*source, "bogen-a")));
    EXPECT_EQ(doc->dictionary->find("ActuellMessages"), nullptr);
    fs::remove(out);
}

// ---- the live effect -------------------------------------------------------------------

TEST(ZentrovEffect, ConvertsItsInputArtAndKeepsItsParametersWithTheArt) {
    const std::string script = WriteScript(
        "effect", R"({"dialogs":[{"dialog":"Zentrov Plug-in Dialog","actions":[{"set":4,"value":"0.1"},)"
                  R"({"set":5,"value":"3"},{"press":1}]}]})");
    const std::string out = Unique("effect.svg");
    const ProcessResult run =
        RunPlughost({"effect", "--effect", "Zentrov", "--in", kFixture, "--out", out, "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    // A new instance's dialog opens on the defaults; an effect writes no entry.
    EXPECT_NE(run.out.find("    4: 0.10\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;

    // The file shows the effect's output and keeps the art as drawn.
    auto doc = testsupport::readSvgShownChecked(out);
    auto drawn = Read(out);
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && drawn && source);
    for (const char* name : {"bogen-a", "im-gruppe"})
        EXPECT_TRUE(SameGeometry(Named(*drawn, name), Named(*source, name))) << name;
    EXPECT_EQ(doc->dictionary->find("ActuellMessages"), nullptr);

    // A path that is the input art itself, at t = 1/4, 1/2, 3/4.
    ExpectPoints(Anchors(Named(*doc, "bogen-a")),
                 {P(50, 300), P(65.625f, 243.75f), P(100, 225), P(134.375f, 243.75f), P(150, 300),
                  P(165.625f, 356.25f), P(200, 375), P(234.375f, 356.25f), P(250, 300)},
                 "bogen-a");
    ExpectPoints(Anchors(Named(*doc, "gerade")), {P(50, 50), P(150, 50), P(150, 150)}, "gerade");
    // The whole group: its paths, the nested group's and those after it;
    // the compound path is passed over.
    for (const char* name : {"im-gruppe", "tief", "nach-innen"})
        EXPECT_EQ(Named(*doc, name)->segments.size(), 5u) << name;
    EXPECT_TRUE(SameGeometry(Named(*doc, "verbund")->children[0].get(), Named(*source, "verbund")->children[0].get()));
    EXPECT_TRUE(SameGeometry(Named(*doc, "punkt"), Named(*source, "punkt")));
    EXPECT_TRUE(SameGeometry(Named(*doc, "frei"), Named(*source, "frei")));

    // The parameters stay with each input art.
    for (const char* name : {"bogen-a", "gruppe"}) {
        const host::Art* art = Named(*doc, name);
        ASSERT_EQ(art->effects().size(), 1u) << name;
        EXPECT_EQ(art->effects()[0].effectName, "Zentrov");
        const host::Dictionary& p = *art->effects()[0].parameters;
        ASSERT_NE(p.find("abweichung"), nullptr);
        EXPECT_NEAR(p.find("abweichung")->real, 0.2834647f, 1e-6);
        EXPECT_EQ(p.find("points")->integer, 3);
        EXPECT_EQ(p.find("dummy")->integer, 12345);
        EXPECT_EQ(p.find("effects")->integer, 1);
    }

    // A second effect run on the saved file edits the stored instance: the
    // dialog shows the stored values, OK keeps them on the art.
    const std::string again = Unique("effect-again.svg");
    const ProcessResult second = RunPlughost({"effect", "--effect", "Zentrov", "--in", out, "--out", again});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("    4: 0.10\n"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("    5: 3\n"), std::string::npos) << second.out;
    auto secondDoc = testsupport::readSvgShownChecked(again);
    ASSERT_TRUE(secondDoc);
    const host::Art* group = Named(*secondDoc, "gruppe");
    ASSERT_EQ(group->effects().size(), 1u);
    EXPECT_EQ(group->effects()[0].parameters->find("points")->integer, 3);
    // It runs again on the art as drawn: the same output as the first run.
    EXPECT_TRUE(SameGeometry(Named(*secondDoc, "bogen-a"), Named(*doc, "bogen-a")));

    fs::remove(out);
    fs::remove(again);
    fs::remove(script);
}

TEST(ZentrovEffect, CancelStoresNothing) {
    const std::string script =
        WriteScript("effect-cancel", R"({"dialogs":[{"dialog":"Zentrov Plug-in Dialog","actions":[{"press":2}]}]})");
    const std::string out = Unique("effect-cancel.svg");
    const ProcessResult run =
        RunPlughost({"effect", "--effect", "Zentrov", "--in", kFixture, "--out", out, "--dialogs", script});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_FALSE(fs::exists(out));
    fs::remove(script);
}

}  // namespace
