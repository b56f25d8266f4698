// Point elimination end to end: the module loaded from its shared object by
// plughost, as filter ("run") and live effect ("effect"), its dialog driven
// by scripts, the result read back from the saved SVG; and the dialog's
// stored values in one in-process host run with the real module; a house
// thinned with jitter and then squared by Rectify in one batch.
#include "ravisk.hpp"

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

const std::string kFixture = std::string(FIXTURE_DIR) + "/areas.svg";

std::string WriteScript(const std::string& name, const std::string& actions) {
    const std::string path = Unique(name + ".json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Ravisk Plug-in Dialog","actions":[)" + actions + "]}]}");
    return path;
}

std::vector<FloatPoint> ArtAnchors(const host::Art* art) {
    std::vector<FloatPoint> points;
    if (art != nullptr)
        for (const PathSegment& s : art->segments) points.push_back(s.anchor);
    return points;
}

bool SameGeometry(const host::Art* a, const host::Art* b) {
    if (a == nullptr || b == nullptr || a->closed != b->closed || a->segments.size() != b->segments.size())
        return false;
    for (size_t i = 0; i < a->segments.size(); ++i)
        if (std::memcmp(&a->segments[i], &b->segments[i], offsetof(PathSegment, corner)) != 0) return false;
    return true;
}

FloatPoint P(float x, float svgY) { return FloatPoint{x, kPage - svgY}; }

void ExpectAnchors(const host::Art* art, const std::vector<FloatPoint>& expected, const char* what) {
    const std::vector<FloatPoint> actual = ArtAnchors(art);
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4) << what << " point " << i;
    }
}

// ---- the filter -------------------------------------------------------------------

TEST(RaviskModule, RegistersOneFilterAndOneLiveEffectFromItsTitleList) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Ravisk.so  plug-in \"Ravisk\"\n"
                           "  filter       Data Harmonization > Ravisk  [Ravisk Filter]\n"
                           "  live effect  Data Harmonization > Ravisk  [Ravisk]\n"),
              std::string::npos)
        << run.out;
}

TEST(RaviskFilter, ThinsTheSelectionAtTheDefaultsAndKeepsTheAreaNodes) {
    const std::string out = Unique("defaults.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Ravisk", "--in", kFixture, "--out", out});
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* shown : {"    4: 0.20\n", "    5: 30.0 (disabled)\n", "    8: [ ] Winkel", "    7: [ ] Sollen",
                              "    6: [ ] Erwarten"})
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << run.out;
    EXPECT_EQ(run.out.find("    7: [ ] Sollen die gelöschten Punkte markiert werden?  (disabled)"), std::string::npos);
    EXPECT_NE(run.out.find("[message log] Ravisk\n"
                           "    Anzahl bearbeiteter Paths: 8\n"
                           "    Anzahl geschuetzter Flaechenknoten: 2\n"
                           "    Anzahl geloeschter Punkte: 10\n"
                           "    Anteil in Prozent: 31\n"),
              std::string::npos)
        << run.out;

    auto doc = Read(out);
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && source);
    // The shared border's ends are nodes, identical in both areas; the
    // point between them goes in both.
    ExpectAnchors(Named(*doc, "links"), {P(0, 600), P(100, 599.9975f), P(100, 499.9975f), P(0, 500)}, "links");
    ExpectAnchors(Named(*doc, "rechts"), {P(100, 499.9975f), P(100, 599.9975f), P(200, 600), P(200, 500)}, "rechts");
    EXPECT_EQ(std::memcmp(&Named(*doc, "links")->segments[1].anchor, &Named(*doc, "rechts")->segments[1].anchor,
                          sizeof(FloatPoint)),
              0);
    // The nearly straight stretch goes; the turn stays.
    ExpectAnchors(Named(*doc, "linie"), {P(0, 300), P(40, 300), P(60, 280)}, "linie");
    // A lone anchor, the old marker layer and unselected art stay.
    for (const char* name : {"punkt", "alte-marke", "frei"})
        EXPECT_TRUE(SameGeometry(Named(*doc, name), Named(*source, name))) << name;
    EXPECT_EQ(doc->layerByTitle("MARKIERUNG Point Elimination"), nullptr);
    EXPECT_EQ(doc->dictionary->find("PlugInMessageN0")->string, "4");
    fs::remove(out);
}

TEST(RaviskFilter, AngleLimitAndMarksFromTheDialog) {
    // 3 mm with the angle limit at 30 degrees: the 45-degree turn stays,
    // and each removed point gets a circle.
    const std::string script = WriteScript(
        "marks", R"({"set":4,"value":"3"},{"check":8,"on":true},{"check":7,"on":true},{"press":1})");
    const std::string out = Unique("marks.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Ravisk", "--in", kFixture, "--out", out, "--select",
                                           "none", "--select", "name:linie", "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("    Anzahl geloeschter Punkte: 4\n"), std::string::npos) << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    ExpectAnchors(Named(*doc, "linie"), {P(0, 300), P(40, 300), P(60, 280)}, "linie");
    const host::Layer* marks = doc->layerByTitle("MARKIERUNG Point Elimination");
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->root->children.size(), 4u);
    for (const auto& circle : marks->root->children) {
        ASSERT_EQ(circle->segments.size(), 4u);
        EXPECT_NEAR(circle->segments[1].anchor.x - circle->segments[3].anchor.x, 1.0, 1e-4);  // radius 0.5
    }
    fs::remove(out);
    fs::remove(script);
}

TEST(RaviskFilter, CancelOrNothingSelectedChangesNothingAndWritesNoEntry) {
    const std::string script = WriteScript("cancel", R"({"set":4,"value":"5"},{"press":2})");
    const std::string out = Unique("cancel.svg");
    const ProcessResult cancelled =
        RunPlughost({"run", "--filter", "Ravisk", "--in", kFixture, "--out", out, "--dialogs", script});
    EXPECT_EQ(cancelled.status, 2) << cancelled.out;
    EXPECT_EQ(cancelled.out.find("[message log]"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));

    const ProcessResult none = RunPlughost({"run", "--filter", "Ravisk", "--in", kFixture, "--out", out, "--select", "none"});
    ASSERT_EQ(none.status, 0) << none.out;
    EXPECT_EQ(none.out.find("[message log]"), std::string::npos) << none.out;
    auto doc = Read(out);
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && source);
    for (const char* name : {"links", "linie"}) EXPECT_TRUE(SameGeometry(Named(*doc, name), Named(*source, name))) << name;
    EXPECT_EQ(doc->dictionary->find("ActuellMessages"), nullptr);
    fs::remove(out);
    fs::remove(script);
}

TEST(RaviskFilter, TheDialogStoresPointsAndCancelKeepsTheStoredValues) {
    testsupport::PluginRuntime run(kFixture);
    host::FilterRecord* filter = run.Filter("Ravisk");
    ASSERT_NE(filter, nullptr);
    run.Script(R"({"dialogs":[{"dialog":"Ravisk Plug-in Dialog","actions":[{"set":4,"value":"10"},)"
               R"({"check":8,"on":true},{"set":5,"value":"45"},{"check":6,"on":true},{"press":1}]}]})");
    ASSERT_EQ(run.runtime().runFilter(*filter).code, kNoErr);
    const auto stored = run.Parameters<ravisk::RaviskParameters>(*filter);
    EXPECT_EQ(stored.maxDeviation, 28.34647f);
    EXPECT_EQ(stored.angleLimit, 45.0f);
    EXPECT_EQ(stored.angleLimitOn, 1);
    EXPECT_EQ(stored.jitter, 1);
    EXPECT_EQ(stored.markRemoved, 0);
    EXPECT_EQ(stored.effects, 0);

    run.Script(R"({"dialogs":[{"dialog":"Ravisk Plug-in Dialog","actions":[{"set":4,"value":"1"},{"press":2}]}]})");
    EXPECT_EQ(run.runtime().runFilter(*filter).code, kCancelled);
    const auto kept = run.Parameters<ravisk::RaviskParameters>(*filter);
    EXPECT_EQ(std::memcmp(&kept, &stored, sizeof kept), 0);
}

// ---- the live effect --------------------------------------------------------------------

TEST(RaviskEffect, ThinsItsInputArtWithoutNodesAndKeepsItsParametersWithTheArt) {
    const std::string script = WriteScript("effect", R"({"set":4,"value":"0.5"},{"press":1})");
    const std::string out = Unique("effect.svg");
    const ProcessResult run = RunPlughost({"effect", "--effect", "Ravisk", "--in", kFixture, "--out", out, "--select",
                                           "none", "--select", "name:gruppe", "--select", "name:linie", "--dialogs",
                                           script});
    ASSERT_EQ(run.status, 0) << run.out;
    // The mark box is shown disabled; no entry.
    EXPECT_NE(run.out.find("    7: [ ] Sollen die gelöschten Punkte markiert werden?  (disabled)\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;

    // The file shows the effect's output and keeps the art as drawn.
    auto doc = testsupport::readSvgShownChecked(out);
    auto drawn = Read(out);
    auto source = Read(kFixture);
    ASSERT_TRUE(doc && drawn && source);
    for (const char* name : {"linie", "im-gruppe", "tief"})
        EXPECT_TRUE(SameGeometry(Named(*drawn, name), Named(*source, name))) << name;
    ExpectAnchors(Named(*doc, "linie"), {P(0, 300), P(40, 300), P(60, 280)}, "linie");
    for (const char* name : {"im-gruppe", "tief"}) EXPECT_EQ(Named(*doc, name)->segments.size(), 2u) << name;
    EXPECT_TRUE(SameGeometry(Named(*doc, "verbund")->children[0].get(), Named(*source, "verbund")->children[0].get()));
    EXPECT_TRUE(SameGeometry(Named(*doc, "links"), Named(*source, "links")));
    EXPECT_EQ(doc->layerByTitle("MARKIERUNG Point Elimination"), nullptr);
    EXPECT_EQ(doc->dictionary->find("ActuellMessages"), nullptr);

    for (const char* name : {"gruppe", "linie"}) {
        const host::Art* art = Named(*doc, name);
        ASSERT_EQ(art->effects().size(), 1u) << name;
        EXPECT_EQ(art->effects()[0].effectName, "Ravisk");
        const host::Dictionary& p = *art->effects()[0].parameters;
        std::vector<std::string> keys;
        for (const auto& [key, entry] : p.entries) keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"distanz", "effects", "mark", "random", "winkel", "winkel_ja"}));
        EXPECT_NEAR(p.find("distanz")->real, 0.5 * 2.834647, 1e-5);
        EXPECT_EQ(p.find("winkel")->real, 30.0f);
        EXPECT_EQ(p.find("winkel_ja")->integer, 0);
        EXPECT_EQ(p.find("random")->integer, 0);
        EXPECT_EQ(p.find("mark")->integer, 0);
        EXPECT_EQ(p.find("effects")->integer, 1);
    }

    // Applying it again edits the instance with its stored values.
    const std::string again = Unique("effect-again.svg");
    const ProcessResult second =
        RunPlughost({"effect", "--effect", "Ravisk", "--in", out, "--out", again, "--select", "none", "--select", "name:linie"});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("    4: 0.50\n"), std::string::npos) << second.out;
    auto secondDoc = Read(again);
    ASSERT_TRUE(secondDoc);
    EXPECT_EQ(Named(*secondDoc, "linie")->effects().size(), 1u);
    fs::remove(out);
    fs::remove(again);
    fs::remove(script);
}

TEST(RaviskEffect, CancelStoresNothing) {
    const std::string script = WriteScript("effect-cancel", R"({"press":2})");
    const std::string out = Unique("effect-cancel.svg");
    const ProcessResult cancelled =
        RunPlughost({"effect", "--effect", "Ravisk", "--in", kFixture, "--out", out, "--dialogs", script});
    EXPECT_EQ(cancelled.status, 2) << cancelled.out;
    EXPECT_FALSE(fs::exists(out));
    fs::remove(script);
}

}  // namespace

// ---- the effect on the art as drawn -------------------------------------------------

// One host run (a batch) on a 60-point river line wiggling across its
// course: the effect at 0.5 mm, the same again, 0.01 mm, 0.5 mm again and a
// move, saved after each. The art as drawn keeps all 60 points throughout;
// what the file shows is the effect's output on it.
TEST(RaviskEffect, RunsOnTheArtAsDrawnWheneverItOrItsParametersChange) {
    uint32_t state = 20240611u;
    auto next = [&] { return (state = state * 214013u + 2531011u) >> 16 & 0x7FFF; };
    std::string d;
    for (int i = 0; i < 60; ++i) {
        // Each point 0.3 to 0.7 pt off the course, on alternate sides: 0.6 to
        // 1.4 pt from the line through its neighbours, below 0.5 mm and far
        // above 0.01 mm.
        const double off = (0.3 + 0.4 * next() / 32767.0) * (i % 2 ? 1 : -1);
        d += (i ? " L" : "M") + std::to_string(20 + 6 * i) + " " + std::to_string(300 + 0.1 * i + off);
    }
    const std::string in = Unique("river.svg");
    testsupport::writeFile(in, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
                               R"(width="400pt" height="600pt" viewBox="0 0 400 600"><g inkscape:groupmode="layer" )"
                               R"(inkscape:label="Gewässer"><path data-name="linie" fill="none" stroke="#268bd2" d=")" +
                                   d + R"("/></g></svg>)");
    auto setting = [](const char* mm) {
        return std::string(R"({"effect": "Ravisk", "dialogs": [{"dialog": "Ravisk Plug-in Dialog", "actions": [{"set": 4, "value": ")") +
               mm + R"("}, {"press": 1}]}]})";
    };
    const std::string saved[] = {Unique("coarse.svg"), Unique("twice.svg"), Unique("fine.svg"), Unique("moved.svg")};
    const std::string batch = Unique("river.json");
    testsupport::writeFile(batch, R"({"steps": [{"open": ")" + in + R"("}, {"select": ["none", "name:linie"]}, )" +
                                      setting("0.5") + R"(, {"save": ")" + saved[0] + R"("}, {"effect": "Ravisk"}, )"
                                      R"({"save": ")" + saved[1] + R"("}, )" + setting("0.01") + R"(, {"save": ")" +
                                      saved[2] + R"("}, )" + setting("0.5") + R"(, {"move": {"by": [10, -5]}}, )"
                                      R"({"save": ")" + saved[3] + R"("}]})");
    const ProcessResult run = RunPlughost({"batch", batch});
    ASSERT_EQ(run.status, 0) << run.out;

    auto source = Read(in);
    ASSERT_TRUE(source);
    const std::vector<FloatPoint> drawn = ArtAnchors(Named(*source, "linie"));
    ASSERT_EQ(drawn.size(), 60u);
    auto shifted = [](std::vector<FloatPoint> points, float dx, float dy) {
        for (FloatPoint& p : points) p.x += dx, p.y += dy;
        return points;
    };
    auto same = [](const std::vector<FloatPoint>& a, const std::vector<FloatPoint>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
        return true;
    };
    struct Saved {
        std::vector<FloatPoint> drawn, shown;
    };
    auto open = [&](const std::string& path) {
        auto asDrawn = Read(path);
        auto asShown = testsupport::readSvgShownChecked(path);
        if (!asDrawn || !asShown) return Saved{};
        EXPECT_EQ(Named(*asDrawn, "linie")->effects().size(), 1u) << path;
        return Saved{ArtAnchors(Named(*asDrawn, "linie")), ArtAnchors(Named(*asShown, "linie"))};
    };
    const Saved coarse = open(saved[0]), twice = open(saved[1]), fine = open(saved[2]), moved = open(saved[3]);

    // 0.5 mm thins the line: the points kept are points as drawn, in order.
    EXPECT_TRUE(same(coarse.drawn, drawn));
    EXPECT_LT(coarse.shown.size(), 45u);
    EXPECT_GE(coarse.shown.size(), 2u);
    size_t at = 0;
    for (const FloatPoint& p : coarse.shown) {
        while (at < drawn.size() && !(drawn[at].x == p.x && drawn[at].y == p.y)) ++at;
        EXPECT_LT(at, drawn.size()) << "a point the line does not have: " << p.x << " " << p.y;
    }
    // Applied again with its stored setting: what applying it once showed.
    EXPECT_TRUE(same(twice.drawn, drawn));
    EXPECT_TRUE(same(twice.shown, coarse.shown));
    // A finer setting brings back every point the coarse one removed.
    EXPECT_TRUE(same(fine.drawn, drawn));
    EXPECT_TRUE(same(fine.shown, drawn));
    // The move moves the art as drawn, and the effect runs again on it.
    ExpectAnchors(Named(*Read(saved[3]), "linie"), shifted(drawn, 10, -5), "moved as drawn");
    ASSERT_EQ(moved.shown.size(), coarse.shown.size());
    const std::vector<FloatPoint> expected = shifted(coarse.shown, 10, -5);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(moved.shown[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(moved.shown[i].y, expected[i].y, 1e-3) << i;
    }
}

// ---- jitter, then squaring ----------------------------------------------------------

namespace {

// The cosine of the angle between the edges meeting at each corner of a closed polygon.
std::vector<double> CornerCosines(const host::Art* art) {
    std::vector<double> cosines;
    const std::size_t n = art->segments.size();
    for (std::size_t i = 0; i < n; ++i) {
        const FloatPoint& a = art->segments[(i + n - 1) % n].anchor;
        const FloatPoint& b = art->segments[i].anchor;
        const FloatPoint& c = art->segments[(i + 1) % n].anchor;
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, vx = double(c.x) - b.x, vy = double(c.y) - b.y;
        cosines.push_back((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy)));
    }
    return cosines;
}

}  // namespace

TEST(RaviskFilter, AJitteredHouseStaysAPolylineThatRectifySquares) {
    // Point elimination with "symmetric segments" on, then rectifying, in one
    // host run: the jittered house keeps straight edges, so every corner is
    // squared.
    const std::string house = std::string(FIXTURE_DIR) + "/house.svg";
    const std::string out = Unique("house-squared.svg");
    const std::string jittered = Unique("house-jittered.svg");
    const std::string batch = Unique("house.json");
    testsupport::writeFile(
        batch, R"({"steps":[{"open":")" + house + R"("},{"select":"all"},)"
               R"({"filter":"Ravisk","dialogs":[{"dialog":"Ravisk Plug-in Dialog","actions":[{"check":6,"on":true},{"press":1}]}]},)"
               R"({"save":")" + jittered + R"("},{"filter":"Rectify closed path4"},{"save":")" + out + R"("}]})");
    const ProcessResult run = RunPlughost({"batch", batch});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("    Anzahl geloeschter Punkte: 1\n"), std::string::npos) << run.out;

    auto source = Read(house);
    auto thinned = Read(jittered);
    auto squared = Read(out);
    ASSERT_TRUE(source && thinned && squared);
    // After the thinning: six corners, each within 0.001 of where it was drawn, no handles.
    const host::Art* drawn = Named(*source, "Haus");
    const host::Art* after = Named(*thinned, "Haus");
    ASSERT_EQ(after->segments.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const PathSegment& s = after->segments[i];
        const FloatPoint& was = drawn->segments[i < 1 ? 0 : i + 1].anchor;
        EXPECT_NEAR(s.anchor.x, was.x, 0.001) << i;
        EXPECT_NEAR(s.anchor.y, was.y, 0.001) << i;
        EXPECT_TRUE(s.in.x == s.anchor.x && s.in.y == s.anchor.y && s.out.x == s.anchor.x && s.out.y == s.anchor.y) << i;
    }
    // The drawn house is off square by degrees; the squared one is square at every corner.
    double largest = 0;
    for (const double c : CornerCosines(after)) largest = std::max(largest, std::fabs(c));
    EXPECT_GT(largest, 0.01);
    const host::Art* result = Named(*squared, "Haus");
    ASSERT_EQ(result->segments.size(), 6u);
    for (const double c : CornerCosines(result)) EXPECT_LT(std::fabs(c), 1e-5);
    fs::remove(out);
    fs::remove(jittered);
    fs::remove(batch);
}
