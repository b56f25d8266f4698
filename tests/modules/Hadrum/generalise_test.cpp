// Generalisation: the threshold, vertex removal and the shared-vertex and
// junction search against the plain pass-by-pass and pair-by-pair methods,
// and the cases that matter on real outlines: the vertex density, outlines
// touching at a vertex, the three-vertex floor.
#include "assembly.hpp"
#include "cluster_support.hpp"
#include "generalise.hpp"

#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace hadrum;
using namespace clustertest;

bool SamePoint(FloatPoint a, FloatPoint b) { return a.x == b.x && a.y == b.y; }

void ExpectSameSegments(const std::vector<PathSegment>& a, const std::vector<PathSegment>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_TRUE(SamePoint(a[k].anchor, b[k].anchor)) << k;
        EXPECT_TRUE(SamePoint(a[k].in, b[k].in)) << k;
        EXPECT_TRUE(SamePoint(a[k].out, b[k].out)) << k;
        EXPECT_EQ(a[k].corner, b[k].corner) << k;
    }
}

// ---- the plain methods ---------------------------------------------------------------

int32_t FirstJunctionNear(FloatPoint p, const std::vector<Junction>& junctions) {
    for (std::size_t j = 0; j < junctions.size(); ++j)
        if (PointsCoincide(p.x, p.y, junctions[j].x, junctions[j].y, kSharedTolerance)) return static_cast<int32_t>(j);
    return -1;
}

// Pass after pass over the whole outline, each removing at most one vertex.
bool PlainGeneralise(WorkPath& path, const std::vector<Junction>& junctions, double threshold) {
    std::vector<PathSegment>& s = path.segments;
    const uint8_t corner = s.empty() ? 1 : s.back().corner;
    std::vector<bool> fixed(s.size(), false);
    for (std::size_t v = 0; v < s.size(); ++v)
        if (const int32_t j = FirstJunctionNear(s[v].anchor, junctions); j != -1) {
            s[v].anchor = s[v].in = s[v].out = FloatPoint{junctions[j].x, junctions[j].y};
            fixed[v] = true;
        }
    std::vector<std::size_t> left(s.size());
    for (std::size_t v = 0; v < s.size(); ++v) left[v] = v;
    const std::size_t least = path.closed ? 3 : 2;
    bool first = true;
    double smallest = 0;
    while (left.size() > least && (first || smallest < threshold)) {
        first = false;
        std::size_t best = left.size();
        smallest = std::numeric_limits<double>::infinity();
        const std::size_t n = left.size();
        for (std::size_t pos = 0; pos < n; ++pos) {
            if (fixed[left[pos]] || (!path.closed && (pos == 0 || pos == n - 1))) continue;
            const FloatPoint prev = s[left[(pos + n - 1) % n]].anchor, cur = s[left[pos]].anchor,
                             next = s[left[(pos + 1) % n]].anchor;
            const double h = VertexHeight(prev, cur, next);
            if (h < smallest) {
                smallest = h;
                best = pos;
            }
        }
        if (best == left.size()) break;
        if (smallest <= threshold) left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
    }
    if (left.size() < least) return false;
    std::vector<PathSegment> kept;
    for (std::size_t v : left) {
        kept.push_back(s[v]);
        kept.back().corner = corner;
    }
    s = kept;
    return true;
}

// Every pair of outlines (no boxes), every pair of vertices; then the junction walks.
struct PlainSharing {
    std::vector<std::vector<int32_t>> marks;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::vector<Junction> junctions;
};

PlainSharing PlainShareAndJoin(WorkPaths& paths) {
    PlainSharing r;
    const std::size_t n = paths.size();
    r.marks.resize(n);
    for (std::size_t k = 0; k < n; ++k) r.marks[k].assign(paths[k].segments.size(), kNotShared);
    const auto move = [](PathSegment& s, double x, double y) {
        const double dx = x - s.anchor.x, dy = y - s.anchor.y;
        s.anchor = {static_cast<float>(x), static_cast<float>(y)};
        s.in = {static_cast<float>(s.in.x + dx), static_cast<float>(s.in.y + dy)};
        s.out = {static_cast<float>(s.out.x + dx), static_cast<float>(s.out.y + dy)};
    };
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) {
            bool shared = false;
            for (std::size_t i = 0; i < paths[a].segments.size(); ++i)
                for (std::size_t j = 0; j < paths[b].segments.size(); ++j) {
                    PathSegment& p = paths[a].segments[i];
                    PathSegment& q = paths[b].segments[j];
                    if (!PointsCoincide(p.anchor.x, p.anchor.y, q.anchor.x, q.anchor.y, kSharedTolerance)) continue;
                    const double mx = (static_cast<double>(p.anchor.x) + q.anchor.x) / 2;
                    const double my = (static_cast<double>(p.anchor.y) + q.anchor.y) / 2;
                    move(p, mx, my);
                    move(q, mx, my);
                    r.marks[a][i] = static_cast<int32_t>(b);
                    r.marks[b][j] = static_cast<int32_t>(a);
                    shared = true;
                }
            if (shared) r.pairs.emplace_back(static_cast<int32_t>(a), static_cast<int32_t>(b));
        }
    const auto walk = [&](int32_t o) {
        const std::vector<int32_t>& m = r.marks[static_cast<std::size_t>(o)];
        const std::size_t count = m.size();
        for (std::size_t v = 0; v < count; ++v) {
            if (m[v] == kNotShared) continue;
            const int32_t pred = m[(v + count - 1) % count], succ = m[(v + 1) % count];
            if (pred != kNotShared && (pred == m[v]) == (succ == m[v])) continue;
            FloatPoint& at = paths[static_cast<std::size_t>(o)].segments[v].anchor;
            const int32_t j = FirstJunctionNear(at, r.junctions);
            if (j == -1) {
                r.junctions.push_back({at.x, at.y, {o}});
                continue;
            }
            Junction& junction = r.junctions[static_cast<std::size_t>(j)];
            const double k = static_cast<double>(junction.outlines.size());
            junction.x = static_cast<float>((k * at.x + junction.x) / (k + 1));
            junction.y = static_cast<float>((k * at.y + junction.y) / (k + 1));
            at = {junction.x, junction.y};
            if (std::find(junction.outlines.begin(), junction.outlines.end(), o) == junction.outlines.end())
                junction.outlines.push_back(o);
        }
    };
    for (const auto& [a, b] : r.pairs) {
        walk(a);
        walk(b);
    }
    return r;
}

// ---- random outlines on a lattice --------------------------------------------------------

// Closed outlines with vertices on a lattice of spacing 1 (exact ties of
// positions and heights), some shifted by a hair within the tolerance.
WorkPaths LatticeOutlines(std::mt19937& random, int count, bool hairs) {
    std::uniform_int_distribution<int> cell(0, 5), step(-1, 1), size(3, 9), hair(0, 9);
    WorkPaths paths;
    for (int k = 0; k < count; ++k) {
        WorkPath path;
        path.closed = true;
        int x = cell(random), y = cell(random);
        const int n = size(random);
        for (int v = 0; v < n; ++v) {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            if (hairs && hair(random) == 0) fx += 0.00004f;
            path.segments.push_back(At(fx, fy));
            x += step(random);
            y += step(random);
        }
        path.slot = static_cast<uint32_t>(k);
        paths.push_back(path);
    }
    return paths;
}

std::vector<int32_t> AllOf(const WorkPaths& paths) {
    std::vector<int32_t> table(paths.size());
    for (std::size_t k = 0; k < paths.size(); ++k) table[k] = static_cast<int32_t>(k);
    return table;
}

TEST(Generalisation, SharingAndJunctionsMatchThePairwiseMethod) {
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        const bool hairs = round % 3 == 2;  // near misses: the pairwise order decides
        WorkPaths fast = LatticeOutlines(random, 8, hairs);
        WorkPaths plain = fast;
        const std::vector<int32_t> table = AllOf(fast);
        const Sharing sharing = ShareVertices(fast, table);
        const std::vector<Junction> junctions = FindJunctions(fast, table, sharing);
        const PlainSharing expected = PlainShareAndJoin(plain);
        ASSERT_EQ(sharing.marks, expected.marks) << round;
        ASSERT_EQ(sharing.pairs, expected.pairs) << round;
        ASSERT_EQ(junctions.size(), expected.junctions.size()) << round;
        for (std::size_t j = 0; j < junctions.size(); ++j) {
            EXPECT_EQ(junctions[j].x, expected.junctions[j].x);
            EXPECT_EQ(junctions[j].y, expected.junctions[j].y);
            EXPECT_EQ(junctions[j].outlines, expected.junctions[j].outlines);
        }
        for (std::size_t k = 0; k < fast.size(); ++k) ExpectSameSegments(fast[k].segments, plain[k].segments);
    }
}

TEST(Generalisation, OutlinesDrawnALittleApartShareTheirBorder) {
    // B's left side lies 0.00005 right of A's right side: the boxes are
    // apart, the corners within the tolerance.
    const auto square = [](float x0, float x1) {
        WorkPath p;
        for (const FloatPoint c : {FloatPoint{x0, 0}, FloatPoint{x1, 0}, FloatPoint{x1, 10}, FloatPoint{x0, 10}})
            p.segments.push_back(PathSegment{c, c, c, 1});
        p.closed = true;
        return p;
    };
    WorkPaths fast = {square(0, 10), square(10.00005f, 20)};
    WorkPaths plain = fast;
    const Sharing sharing = ShareVertices(fast, AllOf(fast));
    const PlainSharing expected = PlainShareAndJoin(plain);
    EXPECT_EQ(sharing.marks, expected.marks);
    EXPECT_EQ(sharing.pairs, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
    for (std::size_t k = 0; k < fast.size(); ++k) ExpectSameSegments(fast[k].segments, plain[k].segments);
    EXPECT_EQ(fast[0].segments[1].anchor.x, fast[1].segments[0].anchor.x);
}

TEST(Generalisation, RemovalMatchesThePassByPassMethod) {
    std::mt19937 random(8);
    std::uniform_real_distribution<double> threshold(0.1, 2.5);
    for (int round = 0; round < 200; ++round) {
        WorkPaths paths = LatticeOutlines(random, 6, false);
        if (round % 4 == 1) paths[0].closed = false;  // open: its ends stay
        const std::vector<int32_t> table = AllOf(paths);
        const Sharing sharing = ShareVertices(paths, table);
        const std::vector<Junction> junctions = FindJunctions(paths, table, sharing);
        const JunctionIndex index(junctions);
        const double t = threshold(random);
        for (const WorkPath& path : paths) {
            WorkPath fast = path, plain = path;
            const bool kept = GeneraliseOutline(fast, junctions, index, t);
            ASSERT_EQ(kept, PlainGeneralise(plain, junctions, t)) << round;
            if (kept) ExpectSameSegments(fast.segments, plain.segments);
        }
    }
}

// ---- on real outlines ---------------------------------------------------------------------

TEST(Generalisation, TheThresholdFollowsTheDensity) {
    EXPECT_DOUBLE_EQ(RemovalThreshold(kD, 0), 1.5);
    EXPECT_DOUBLE_EQ(RemovalThreshold(kD, 1), 0.75);
    EXPECT_NEAR(RemovalThreshold(kD, 2), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(RemovalThreshold(0.1 * kMm, 1), 1.1 / 4);
}

// The staircase outline of one small circle.
WorkPaths CircleOutline() {
    ObjectSet set = Objects(kPointObjects);
    AddSquare(set, 0, 0, 1);
    return AssembleOutlines(TraceEdges(Rasterise(set)), set.records, 1).outlines;
}

TEST(Generalisation, MoreVerticesForAHigherDensity) {
    const WorkPaths staircase = CircleOutline();
    ASSERT_EQ(staircase.size(), 1u);
    std::size_t previous = 0;
    for (int density = 0; density <= 2; ++density) {
        WorkPaths paths = staircase;
        GeneraliseOutlines(paths, RemovalThreshold(kD, density), false);
        ASSERT_EQ(paths.size(), 1u);
        const std::size_t n = paths[0].segments.size();
        EXPECT_GE(n, 3u);
        EXPECT_LT(n, staircase[0].segments.size() / 4);
        EXPECT_GT(n, previous) << "density " << density;
        previous = n;
        for (const PathSegment& s : paths[0].segments) {
            EXPECT_EQ(s.corner, 1);  // the flag the edges carry
            // Cell corners of the disc: within d / 2 and a cell and a half (the rounding of the centre).
            EXPECT_LE(std::hypot(s.anchor.x, s.anchor.y), kD / 2 + 1.5 * kD / kCellsPerDistance);
        }
    }
}

TEST(Generalisation, AClosedOutlineKeepsThreeVertices) {
    WorkPaths paths = CircleOutline();
    GeneraliseOutlines(paths, 1000, false);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].segments.size(), 3u);
    // Two vertices of a closed path are too few: it goes.
    WorkPaths two{WorkPath{{At(0, 0), At(1, 0)}, true, 0}};
    GeneraliseOutlines(two, 0.1, false);
    EXPECT_TRUE(two.empty());
}

TEST(Generalisation, AVertexSharedByTwoOutlinesStays) {
    // A square of side 4 with a staircase of extra vertices, and a second
    // outline touching its corner (4, 4) with a vertex that lies almost on
    // its own bottom side (its height is 0.05, the corners' about 3 and 5).
    WorkPath square;
    square.closed = true;
    for (float x = 0; x < 4; ++x) square.segments.push_back(At(x, 0));
    for (float y = 0; y < 4; ++y) square.segments.push_back(At(4, y));
    for (float x = 4; x > 0; --x) square.segments.push_back(At(x, 4));
    for (float y = 4; y > 0; --y) square.segments.push_back(At(0, y));
    const WorkPath other{{At(1, 4.05f), At(4, 4), At(7, 3.95f), At(7, 9), At(1, 9)}, true, 1};
    for (const bool marker : {false, true}) {
        WorkPaths paths{square, other};
        GeneraliseOutlines(paths, 1, marker);
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_EQ(paths[0].segments.size(), 4u);  // the square's corners
        int touching = 0;
        for (const WorkPath& p : paths)
            for (const PathSegment& s : p.segments) touching += s.anchor.x == 4 && s.anchor.y == 4;
        // On a marker layer the outlines are not compared: nothing is fixed.
        EXPECT_EQ(touching, marker ? 1 : 2);
        EXPECT_EQ(paths[1].segments.size(), marker ? 4u : 5u);
    }
}

TEST(Generalisation, OpenPathsKeepTheirEnds) {
    WorkPaths paths{WorkPath{{At(0, 0), At(1, 0.1f), At(2, 0), At(3, 0.1f), At(4, 0)}, false, 0},
                    WorkPath{{At(9, 9), At(10, 9)}, false, 1}};
    GeneraliseOutlines(paths, 1, false);
    ASSERT_EQ(paths.size(), 2u);
    ASSERT_EQ(paths[0].segments.size(), 2u);
    EXPECT_TRUE(SamePoint(paths[0].segments[0].anchor, {0, 0}));
    EXPECT_TRUE(SamePoint(paths[0].segments[1].anchor, {4, 0}));
    EXPECT_EQ(paths[1].segments.size(), 2u);
}

}  // namespace
