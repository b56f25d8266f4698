// The area builder on networks drawn the way digitisers draw them: borders
// digitised twice, curves between the same two points, lines that run on
// through a junction, a store of cycles that fills, and seeded jittered grid
// networks (sides left out, ends a little off their node, paths drawn
// twice) against a plain face finder.
#include "faces_oracle.hpp"
#include "gundrel.hpp"

#include "gundrel_fixture.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/random.hpp>
#include <host/model/document.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using gundrel::AreaSearchParameters;
using gundrel::RunCounts;

using testsupport::Corner;

class GundrelNetworks : public GundrelDocumentTest {
protected:
    GundrelNetworks() : GundrelDocumentTest("Areas") {}
    RunCounts Run(int32_t depth) {
        AreaSearchParameters b{};
        gundrel::WriteDefaults(&b);
        b.depth = depth;
        b.maxSeconds = 1000;
        std::strcpy(b.layerName, "Areas");
        RunCounts c;
        EXPECT_EQ(gundrel::BuildAreas(b, nullptr, &c), kNoErr);
        return c;
    }
};

// ---- the sweep -------------------------------------------------------------

// A grid of n x n cells of 20 pt, corners jittered by up to 3 pt, each side
// a path of two to four points (inner points up to 2 pt off the side), paths
// in a shuffled order and direction.
enum class Kind { kSidesLeftOut, kEndsOffTheirNode, kPathsTwice };

std::vector<std::vector<PathSegment>> JitteredGrid(uint32_t seed, Kind kind, int n = 6) {
    LinearCongruentialGenerator random(seed * 7919u + static_cast<uint32_t>(kind));
    const auto uniform = [&](double half) { return (random.NextUniform() - 0.5) * 2.0 * half; };
    std::vector<std::vector<oracle::Point>> corner(static_cast<std::size_t>(n + 1), std::vector<oracle::Point>(static_cast<std::size_t>(n + 1)));
    for (auto& column : corner)
        for (auto& p : column) p = {0, 0};
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            corner[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = {100 + i * 20 + uniform(3), 100 + j * 20 + uniform(3)};
    std::vector<std::vector<PathSegment>> paths;
    const auto side = [&](const oracle::Point& a, const oracle::Point& b) {
        std::vector<PathSegment> s{Corner(a.x, a.y)};
        const int inner = static_cast<int>(random.Next() % 3);
        for (int k = 1; k <= inner; ++k) {
            const double t = static_cast<double>(k) / (inner + 1);
            s.push_back(Corner(a.x + (b.x - a.x) * t + uniform(2), a.y + (b.y - a.y) * t + uniform(2)));
        }
        s.push_back(Corner(b.x, b.y));
        return s;
    };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const oracle::Point a = corner[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (i < n) paths.push_back(side(a, corner[static_cast<std::size_t>(i + 1)][static_cast<std::size_t>(j)]));
            if (j < n) paths.push_back(side(a, corner[static_cast<std::size_t>(i)][static_cast<std::size_t>(j + 1)]));
        }
    std::vector<std::vector<PathSegment>> out;
    for (auto& p : paths) {
        if (kind == Kind::kSidesLeftOut && random.Next() % 100 < 15) continue;
        if (kind == Kind::kEndsOffTheirNode)
            for (PathSegment* end : {&p.front(), &p.back()}) {
                const FloatPoint moved{static_cast<float>(end->anchor.x + uniform(0.00005)),
                                       static_cast<float>(end->anchor.y + uniform(0.00005))};
                *end = PathSegment{moved, moved, moved, 1};
            }
        if (random.Next() % 2 == 0) std::reverse(p.begin(), p.end());
        out.push_back(p);
        if (kind == Kind::kPathsTwice && random.Next() % 100 < 6) {
            std::vector<PathSegment> copy = p;
            if (random.Next() % 2 == 0) std::reverse(copy.begin(), copy.end());
            out.push_back(std::move(copy));
        }
    }
    for (std::size_t i = out.size(); i > 1; --i) std::swap(out[i - 1], out[random.Next() % i]);
    return out;
}

struct Measured {
    double area, cx, cy;
};

// Area and centroid of a straight-sided outline.
Measured Measure(const std::vector<PathSegment>& outline) {
    const double ox = outline.front().anchor.x, oy = outline.front().anchor.y;
    double a2 = 0, sx = 0, sy = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const FloatPoint& p = outline[i].anchor;
        const FloatPoint& q = outline[(i + 1) % outline.size()].anchor;
        const double px = p.x - ox, py = p.y - oy, qx = q.x - ox, qy = q.y - oy;
        const double c = px * qy - qx * py;
        a2 += c, sx += (px + qx) * c, sy += (py + qy) * c;
    }
    if (a2 == 0) return {0, ox, oy};
    return {std::fabs(a2 / 2), ox + sx / (3 * a2), oy + sy / (3 * a2)};
}

// Each expected face matched by one area of the same size at the same place.
std::string Compare(std::vector<Measured> ours, const std::vector<oracle::Face>& expected) {
    std::string problems;
    std::vector<bool> used(ours.size(), false);
    for (const oracle::Face& f : expected) {
        bool found = false;
        for (std::size_t i = 0; i < ours.size() && !found; ++i)
            if (!used[i] && std::fabs(ours[i].area - f.area) < 0.05 && std::hypot(ours[i].cx - f.cx, ours[i].cy - f.cy) < 0.01)
                used[i] = found = true;
        if (!found)
            problems += " missing face of " + std::to_string(f.area) + " at " + std::to_string(f.cx) + "," + std::to_string(f.cy) + " (" +
                        std::to_string(f.paths) + " paths);";
    }
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (!used[i])
            problems += " extra area of " + std::to_string(ours[i].area) + " at " + std::to_string(ours[i].cx) + "," +
                        std::to_string(ours[i].cy) + ";";
    return problems;
}

// Ends moved by up to half the node tolerance (0.00005) stay within the
// tolerance of one another and of their node's mean, so they meet in one
// node; ends drawn farther apart make nodes of their own (see below).
TEST_F(GundrelNetworks, JitteredGridsGiveTheFacesOfAPlainFaceWalk) {
    constexpr int32_t kDepth = 10;
    for (const Kind kind : {Kind::kSidesLeftOut, Kind::kEndsOffTheirNode, Kind::kPathsTwice}) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            Fresh();
            const auto paths = JitteredGrid(seed, kind);
            std::vector<std::vector<oracle::Point>> lines;
            for (const auto& p : paths) {
                lines.emplace_back();
                for (const PathSegment& s : p) lines.back().push_back({s.anchor.x, s.anchor.y});
                Add(p);
            }
            const RunCounts c = Run(kDepth);
            ASSERT_FALSE(c.storeFull);
            EXPECT_EQ(c.meetingsOffNodes, 0) << static_cast<int>(kind) << " seed " << seed;
            std::vector<Measured> ours;
            for (const host::Art* a : Areas()) ours.push_back(Measure(a->segments));
            const std::vector<oracle::Face> expected = oracle::FaceFinder(lines, 0.001).Expected(kDepth);
            EXPECT_EQ(ours.size(), expected.size()) << static_cast<int>(kind) << " seed " << seed;
            const std::string problems = Compare(ours, expected);
            EXPECT_TRUE(problems.empty()) << "kind " << static_cast<int>(kind) << " seed " << seed << ":" << problems;
        }
    }
}

// Node attachment compares an end with the node's position, the mean of the
// ends joined so far, within 0.0001: four ends around one corner, each
// within the tolerance of the corner but 0.00016 from the first, make two
// nodes, and the cell they close is not found.
TEST_F(GundrelNetworks, EndsFartherApartThanTheToleranceMakeNodesOfTheirOwn) {
    const auto side = [](double x0, double y0, double x1, double y1) {
        return std::vector<PathSegment>{Corner(x0, y0), Corner((x0 + x1) / 2 + 0.5, (y0 + y1) / 2 + 0.5), Corner(x1, y1)};
    };
    for (const double off : {0.00004, 0.00008}) {
        Fresh();
        Add(side(100 + off, 100 + off, 120, 100));
        Add(side(120, 100, 120, 120));
        Add(side(120, 120, 100, 120));
        Add(side(100, 120, 100 - off, 100 - off));
        const RunCounts c = Run(4);
        EXPECT_EQ(c.areas, off < 0.00005 ? 1 : 0) << off;
    }
}

// ---- a border digitised twice ------------------------------------------------

// Two squares of 50 pt drawn as open paths round three sides, and the side
// they share drawn twice: as polygonize has it (duplicates merged), two
// faces of 2,500, one on each side.
TEST_F(GundrelNetworks, ABorderDrawnTwiceGivesBothSquaresOnce) {
    const auto line = [](std::initializer_list<std::pair<double, double>> pts) {
        std::vector<PathSegment> s;
        for (const auto& [x, y] : pts) s.push_back(Corner(x, y));
        return s;
    };
    const std::vector<PathSegment> left = line({{100, 100}, {50, 100}, {50, 150}, {100, 150}});
    const std::vector<PathSegment> right = line({{100, 100}, {150, 100}, {150, 150}, {100, 150}});
    const std::vector<PathSegment> shared = line({{100, 100}, {100, 110}, {100, 130}, {100, 150}});
    std::vector<PathSegment> reversed(shared.rbegin(), shared.rend());
    std::vector<PathSegment> nudged = reversed;  // within the node tolerance
    for (PathSegment& p : nudged) p.anchor.x += 0.00005f, p.in = p.out = p.anchor;
    struct Case {
        const char* name;
        std::vector<std::vector<PathSegment>> paths;
    };
    const Case cases[] = {
        {"reversed", {left, right, shared, reversed}},
        {"same direction", {left, right, shared, shared}},
        {"reversed, nudged", {left, right, shared, nudged}},
        {"reversed first", {reversed, left, right, shared}},
    };
    for (const Case& c : cases) {
        Fresh();
        std::vector<host::Art*> arts;
        for (const auto& p : c.paths) arts.push_back(Add(p));
        const RunCounts counts = Run(10);
        std::vector<Measured> areas;
        for (const host::Art* a : Areas()) areas.push_back(Measure(a->segments));
        ASSERT_EQ(areas.size(), 2u) << c.name;
        std::sort(areas.begin(), areas.end(), [](const Measured& a, const Measured& b) { return a.cx < b.cx; });
        EXPECT_NEAR(areas[0].area, 2500, 0.01) << c.name;
        EXPECT_NEAR(areas[1].area, 2500, 0.01) << c.name;
        EXPECT_NEAR(areas[0].cx, 75, 0.001) << c.name;
        EXPECT_NEAR(areas[1].cx, 125, 0.001) << c.name;
        EXPECT_NEAR(areas[0].cy, 125, 0.001) << c.name;
        EXPECT_NEAR(areas[1].cy, 125, 0.001) << c.name;
        EXPECT_EQ(counts.areas, 2) << c.name;
        EXPECT_EQ(counts.paths, 4) << c.name;
    }
    // Drawn twice with other points, the copies are noded at each other's
    // points and run as one line: both squares once, nothing said.
    Fresh();
    Add(left), Add(right), Add(shared), Add(line({{100, 150}, {100, 120}, {100, 100}}));
    const RunCounts twice = Run(10);
    EXPECT_EQ(twice.meetingsOffNodes, 0);
    EXPECT_EQ(twice.areas, 2);
    for (const host::Art* a : Areas()) EXPECT_NEAR(Measure(a->segments).area, 2500, 0.01);

    // The repeat made no edge; its path stays selected, the shared one does not.
    Fresh();
    Add(left), Add(right);
    host::Art* first = Add(shared);
    host::Art* again = Add(reversed);
    Run(10);
    EXPECT_FALSE(first->attrs & kArtSelected);
    EXPECT_TRUE(again->attrs & kArtSelected);
}

TEST(GundrelRepeats, APathRepeatsAnotherOnlyWithTheSameShape) {
    const PathSegment a = Corner(0, 0), b = Corner(10, 0), c = Corner(20, 5);
    PathSegment curved = b;
    curved.out = {12, 3};
    curved.in = {8, -3};
    curved.corner = 0;
    PathSegment flipped = curved;
    std::swap(flipped.in, flipped.out);
    struct Case {
        const char* name;
        std::vector<PathSegment> first, second;
        bool repeat;
    };
    const Case cases[] = {
        {"same", {a, b, c}, {a, b, c}, true},
        {"reversed", {a, b, c}, {c, b, a}, true},
        {"reversed curve", {a, curved, c}, {c, flipped, a}, true},
        {"curve read the wrong way", {a, curved, c}, {c, curved, a}, false},
        {"a point more", {a, b, c}, {a, b, Corner(15, 2.5), c}, false},
        {"moved beyond the tolerance", {a, b, c}, {a, Corner(10, 0.0002), c}, false},
        {"a straight two-point path", {a, c}, {c, a}, true},
    };
    for (const Case& t : cases) {
        gundrel::Network network;
        EXPECT_TRUE(network.AddPath(nullptr, t.first)) << t.name;
        EXPECT_EQ(network.AddPath(nullptr, t.second), !t.repeat) << t.name;
        EXPECT_EQ(network.repeats(), t.repeat ? 1 : 0) << t.name;
    }
}

// ---- two curves between the same two points ---------------------------------

// The area between a cubic's chord and the curve, by a dense polyline.
double SegmentBulge(FloatPoint p0, FloatPoint p1, FloatPoint p2, FloatPoint p3) {
    double a2 = 0;
    oracle::Point prev{p0.x, p0.y};
    constexpr int kSteps = 20000;
    for (int i = 1; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps, u = 1 - t;
        const oracle::Point p{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                      u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
        a2 += (prev.x - p0.x) * (p.y - p0.y) - (p.x - p0.x) * (prev.y - p0.y);
        prev = p;
    }
    return std::fabs(a2 / 2);
}

TEST_F(GundrelNetworks, TwoCurvesBetweenTheSameEndsMakeOneLens) {
    PathSegment a = Corner(100, 100), b = Corner(160, 100);
    std::vector<PathSegment> upper{a, b}, lower{a, b};
    upper[0].out = {110, 60}, upper[1].in = {150, 60};
    lower[0].out = {110, 140}, lower[1].in = {150, 140};
    upper[0].corner = upper[1].corner = lower[0].corner = lower[1].corner = 0;
    Add(upper);
    Add(lower);
    const RunCounts c = Run(10);
    ASSERT_EQ(c.areas, 1);
    const auto areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    // The outline follows both curves as drawn, without the added middles.
    const std::vector<PathSegment>& s = areas[0]->segments;
    ASSERT_EQ(s.size(), 2u);
    const double expected = SegmentBulge({100, 100}, {110, 60}, {150, 60}, {160, 100}) +
                            SegmentBulge({100, 100}, {110, 140}, {150, 140}, {160, 100});
    double outline = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const PathSegment& p = s[i];
        const PathSegment& q = s[(i + 1) % s.size()];
        outline += SegmentBulge(p.anchor, p.out, q.in, q.anchor);
    }
    EXPECT_NEAR(outline, expected, 0.01);
    std::set<std::tuple<float, float, float, float>> handles;  // out of one end, in of the next
    for (std::size_t i = 0; i < s.size(); ++i) handles.insert({s[i].out.x, s[i].out.y, s[(i + 1) % 2].in.x, s[(i + 1) % 2].in.y});
    EXPECT_TRUE(handles.count({110, 60, 150, 60}) + handles.count({150, 60, 110, 60}) == 1);
    EXPECT_TRUE(handles.count({110, 140, 150, 140}) + handles.count({150, 140, 110, 140}) == 1);
}

// A curved two-point path's middle lies on the curve at t = 0.5; where a
// line ends there, the outline passes the middle, which keeps the halves'
// handles, so the outline still follows the curve.
TEST_F(GundrelNetworks, WhereALineMeetsACurveAtItsMiddleTheOutlineHoldsTheMiddleOnTheCurve) {
    PathSegment a = Corner(100, 100), b = Corner(160, 100);
    std::vector<PathSegment> arc{a, b};
    arc[0].out = {110, 60}, arc[1].in = {150, 60};
    arc[0].corner = arc[1].corner = 0;
    gundrel::Network network;
    network.AddPath(nullptr, arc);
    bool middle = false;
    for (const gundrel::NetworkNode& n : network.nodes()) middle |= std::fabs(n.x - 130) < 1e-4 && std::fabs(n.y - 70) < 1e-4;
    EXPECT_TRUE(middle);
    // The arc, a line from its middle down to the chord's middle, and the chord in two.
    Add(arc);
    Add({Corner(130, 70), Corner(130, 85), Corner(130, 100)});
    Add({Corner(100, 100), Corner(115, 100), Corner(130, 100)});
    Add({Corner(130, 100), Corner(145, 100), Corner(160, 100)});
    const RunCounts c = Run(10);
    ASSERT_EQ(c.areas, 2);
    double total = 0;
    for (const host::Art* area : Areas()) {
        const std::vector<PathSegment>& s = area->segments;
        double polygon = 0, bulges = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const PathSegment& p = s[i];
            const PathSegment& q = s[(i + 1) % s.size()];
            polygon += (static_cast<double>(p.anchor.x) - 100) * (q.anchor.y - 100) - (q.anchor.x - 100.0) * (p.anchor.y - 100.0);
            bulges += SegmentBulge(p.anchor, p.out, q.in, q.anchor);
        }
        total += std::fabs(polygon) / 2 + bulges;  // the curved side bulges outwards
    }
    EXPECT_NEAR(total, SegmentBulge({100, 100}, {110, 60}, {150, 60}, {160, 100}), 0.01);
}

// ---- the entry says what the run could not do -------------------------------

TEST_F(GundrelNetworks, FieldsLeftOutAreSaid) {
    // Every cell once at depth 10, nothing left out: the entry's five lines.
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 30; ++j) {
            if (i < 30) Add({Corner(i * 10, j * 10), Corner(i * 10 + 10, j * 10)});
            if (j < 30) Add({Corner(i * 10, j * 10), Corner(i * 10, j * 10 + 10)});
        }
    const RunCounts c = Run(10);
    EXPECT_FALSE(c.storeFull);
    EXPECT_EQ(c.cycles, 900);
    EXPECT_EQ(c.areas, 900);
    EXPECT_EQ(Log().size(), 6u);

    // A field round 12 paths (a square with three paths a side) beside one
    // round 4: at depth 10 the first is left out and said, at 12 it is made.
    const auto twoFields = [&] {
        Fresh();
        for (int side = 0; side < 4; ++side)
            for (int k = 0; k < 3; ++k) {
                const auto at = [&](int step) -> std::pair<double, double> {
                    const double t = step * 10.0;
                    switch (side) {
                        case 0: return {100 + t, 100};
                        case 1: return {130, 100 + t};
                        case 2: return {130 - t, 130};
                        default: return {100, 130 - t};
                    }
                };
                const auto [x0, y0] = at(k);
                const auto [x1, y1] = at(k + 1);
                Add({Corner(x0, y0), Corner(x1, y1)});
            }
        Add({Corner(200, 100), Corner(210, 100), Corner(210, 110)});
        Add({Corner(210, 110), Corner(200, 110), Corner(200, 100)});
    };
    twoFields();
    const RunCounts d = Run(10);
    EXPECT_EQ(d.areas, 1);
    EXPECT_EQ(d.overDepth, 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Gundrel", "Von 14 selektierten Paths", "und 30 selektierten Punkten",
                         "und bei 1 getesteten Flaechenvarianten", "wurden 1 Flaechen erzeugt.",
                         "Ungefaehre Laufzeit in Sekunden: 0 ",
                         "1 Flaechen nicht erzeugt: 1 mit mehr Paths als die Objektweite, 0 ueber den Speicher hinaus"}));
    twoFields();
    EXPECT_EQ(Run(12).areas, 2);
    EXPECT_EQ(Log().size(), 6u);

    // A store of 100 fields keeps the first 100 cells and counts the rest.
    gundrel::Network network;
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 30; ++j) {
            const std::vector<PathSegment> h{Corner(i * 10, j * 10), Corner(i * 10 + 10, j * 10)};
            const std::vector<PathSegment> v{Corner(i * 10, j * 10), Corner(i * 10, j * 10 + 10)};
            if (i < 30) network.AddPath(nullptr, h);
            if (j < 30) network.AddPath(nullptr, v);
        }
    const gundrel::FieldSearchResult kept = gundrel::FindFields(network, 10, 100);
    EXPECT_EQ(kept.fields.size(), 100u);
    EXPECT_EQ(kept.overStore, 800);
    EXPECT_EQ(kept.overDepth, 0);
}

TEST_F(GundrelNetworks, LinesMeetingAwayFromTheirNodesAreCountedAndSaid) {
    const auto line = [](std::initializer_list<std::pair<double, double>> pts) {
        std::vector<PathSegment> s;
        for (const auto& [x, y] : pts) s.push_back(Corner(x, y));
        return s;
    };
    const std::vector<PathSegment> top = line({{100, 100}, {130, 100}, {170, 100}, {200, 100}});
    const std::vector<PathSegment> right = line({{200, 100}, {200, 200}});
    const std::vector<PathSegment> bottom = line({{200, 200}, {100, 200}});
    const std::vector<PathSegment> left = line({{100, 200}, {100, 100}});
    struct Case {
        const char* name;
        std::vector<std::vector<PathSegment>> paths;
        int64_t places;
    };
    const Case cases[] = {
        {"a square", {top, right, bottom, left}, 0},
        // From the top side's inner point to the bottom side (between its
        // ends and its middle): the lines are noded there, no place is said.
        {"a line through two sides", {top, right, bottom, left, line({{130, 100}, {130, 200}})}, 0},
        {"ending on the top side's middle", {top, right, bottom, left, line({{170, 100}, {170, 150}})}, 0},
        // Two-point lines through one middle cross at a node; elsewhere they do not.
        {"two lines crossing at their middles", {top, right, bottom, left, line({{110, 110}, {190, 190}}), line({{110, 190}, {190, 110}})}, 0},
        {"two lines crossing", {top, right, bottom, left, line({{110, 110}, {190, 170}}), line({{110, 190}, {190, 110}})}, 1},
        {"a curve over the top side",
         {top, right, bottom, left,
          [] {
              std::vector<PathSegment> s{Corner(140, 80), Corner(160, 80)};
              s[0].out = {145, 120}, s[1].in = {155, 120};
              s[0].corner = s[1].corner = 0;
              return s;
          }()},
         2},
        // Along the left side from its end to its middle: one line there.
        {"a line along part of the left side", {top, right, bottom, left, line({{100, 100}, {100, 150}})}, 0},
        // Through the left side to beyond the square: it crosses there.
        {"a line through the left side", {top, right, bottom, left, line({{80, 130}, {90, 135}, {120, 160}})}, 1},
    };
    for (const Case& c : cases) {
        Fresh();
        for (const auto& p : c.paths) Add(p);
        const RunCounts counts = Run(10);
        EXPECT_EQ(counts.meetingsOffNodes, c.places) << c.name;
        const std::vector<std::string> log = Log();
        ASSERT_GE(log.size(), 6u) << c.name;
        if (c.places == 0) {
            EXPECT_EQ(log.size(), 6u) << c.name;
        } else {
            ASSERT_EQ(log.size(), 7u) << c.name;
            EXPECT_EQ(log[6], "An " + std::to_string(c.places) +
                                  " Stellen treffen sich Linien ausserhalb von Knoten, dort koennen Flaechen falsch sein!")
                << c.name;
        }
    }
}

// Every pair of pieces of two lines, curves as 200 straight steps: crossings
// and ends within 0.0001 of the other, except within 0.1 of a node both
// pieces end at; places linked by steps of at most `link` are one.
int64_t PlainMeetings(const gundrel::Network& network, double link) {
    struct Step {
        oracle::Point a, b;
        int32_t path, startNode, endNode;
    };
    std::vector<Step> steps;
    const auto& points = network.points();
    for (std::size_t e = 0; e < network.edges().size(); ++e) {
        const gundrel::NetworkEdge& ed = network.edges()[e];
        for (int32_t k = 0; k + 1 < ed.count; ++k) {
            const gundrel::NetworkPoint& p = points[static_cast<std::size_t>(ed.first + k)];
            const gundrel::NetworkPoint& q = points[static_cast<std::size_t>(ed.first + k + 1)];
            const int32_t start = k == 0 ? ed.startNode : -1, end = k + 2 == ed.count ? ed.endNode : -1;
            const bool straight = p.out.x == p.anchor.x && p.out.y == p.anchor.y && q.in.x == q.anchor.x && q.in.y == q.anchor.y;
            const int n = straight ? 1 : 200;
            const auto at = [&](double t) {
                const double u = 1 - t;
                return oracle::Point{u * u * u * p.anchor.x + 3 * u * u * t * p.out.x + 3 * u * t * t * q.in.x + t * t * t * q.anchor.x,
                                     u * u * u * p.anchor.y + 3 * u * u * t * p.out.y + 3 * u * t * t * q.in.y + t * t * t * q.anchor.y};
            };
            for (int i = 0; i < n; ++i)
                steps.push_back(Step{at(static_cast<double>(i) / n), at(static_cast<double>(i + 1) / n), static_cast<int32_t>(e / 2),
                                     start, end});
        }
    }
    const auto dist = [](oracle::Point p, oracle::Point a, oracle::Point b) {
        const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
        const double t = l > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l, 0.0, 1.0) : 0.0;
        return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
    };
    const auto side = [](oracle::Point a, oracle::Point b, oracle::Point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    std::vector<oracle::Point> meetings;
    for (std::size_t i = 0; i < steps.size(); ++i)
        for (std::size_t j = i + 1; j < steps.size(); ++j) {
            const Step& s = steps[i];
            const Step& t = steps[j];
            if (s.path == t.path) continue;
            std::vector<oracle::Point> found;
            const double d1 = side(s.a, s.b, t.a), d2 = side(s.a, s.b, t.b), d3 = side(t.a, t.b, s.a), d4 = side(t.a, t.b, s.b);
            if (d1 * d2 < 0 && d3 * d4 < 0) {
                const double u = d3 / (d3 - d4);
                found.push_back({s.a.x + u * (s.b.x - s.a.x), s.a.y + u * (s.b.y - s.a.y)});
            }
            for (const auto& [p, a, b] : {std::tuple{s.a, t.a, t.b}, {s.b, t.a, t.b}, {t.a, s.a, s.b}, {t.b, s.a, s.b}})
                if (dist(p, a, b) <= 0.0001) found.push_back(p);
            for (const oracle::Point& m : found) {
                bool atNode = false;
                for (const int32_t v : {s.startNode, s.endNode}) {
                    if (v < 0 || (v != t.startNode && v != t.endNode)) continue;
                    const gundrel::NetworkNode& n = network.nodes()[static_cast<std::size_t>(v)];
                    atNode |= std::fabs(m.x - n.x) <= 0.1 && std::fabs(m.y - n.y) <= 0.1;
                }
                if (!atNode) meetings.push_back(m);
            }
        }
    // Places: meetings linked by steps of at most `link` on each axis.
    std::vector<int> place(meetings.size(), -1);
    int64_t places = 0;
    for (std::size_t i = 0; i < meetings.size(); ++i) {
        if (place[i] >= 0) continue;
        place[i] = static_cast<int>(places++);
        std::vector<std::size_t> todo{i};
        while (!todo.empty()) {
            const std::size_t v = todo.back();
            todo.pop_back();
            for (std::size_t w = 0; w < meetings.size(); ++w)
                if (place[w] < 0 && std::fabs(meetings[v].x - meetings[w].x) <= link && std::fabs(meetings[v].y - meetings[w].y) <= link) {
                    place[w] = place[i];
                    todo.push_back(w);
                }
        }
    }
    return places;
}

// The meetings through the grid of pieces are those of every pair of pieces.
// Curves are followed to 0.01, so two meetings may lie up to 0.02 closer or
// farther apart than on the curves: the count lies between the plain counts
// with steps of 0.12 and of 0.08 (on straight lines all three agree).
TEST(GundrelMeetings, TheIndexedCountIsThePlainOne) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        LinearCongruentialGenerator random(seed);
        const auto coord = [&] { return 100 + random.NextUniform() * 60; };
        gundrel::Network network;
        std::vector<std::vector<PathSegment>> paths;
        bool curves = false;
        const int lines = 4 + static_cast<int>(random.Next() % 12);
        for (int i = 0; i < lines; ++i) {
            std::vector<PathSegment> p;
            const int n = 2 + static_cast<int>(random.Next() % 4);
            for (int k = 0; k < n; ++k) p.push_back(Corner(coord(), coord()));
            if (i > 0 && random.Next() % 2 == 0) p.front() = paths[random.Next() % paths.size()].back();  // ends at another's end
            if (random.Next() % 3 == 0 && seed % 2 == 0) {  // a curve
                curves = true;
                p[0].out = {static_cast<float>(coord()), static_cast<float>(coord())};
                p[1].in = {static_cast<float>(coord()), static_cast<float>(coord())};
                p[0].corner = p[1].corner = 0;
            }
            paths.push_back(p);
            network.AddPath(nullptr, p);
        }
        const int64_t count = gundrel::CountMeetingsOffNodes(network);
        EXPECT_LE(PlainMeetings(network, 0.12), count) << seed;
        EXPECT_GE(PlainMeetings(network, 0.08), count) << seed;
        if (!curves) {
            EXPECT_EQ(PlainMeetings(network, 0.1), count) << seed;
        }
    }
}

}  // namespace
