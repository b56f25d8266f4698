// Adaption's geometry on small fixtures: the collinearity test, the
// densification, crossing and running along a reference, a run turning
// back, the pieces written on a curved reference in both directions, a run
// across a closed reference's seam, stretches off the reference keeping
// their shape, paths that start on a curved reference (hand cases and
// seeded random rivers) following it from their first piece, pieces
// written along a curved reference lying on it everywhere (where the two
// passes over a path that meets both its ends join, shared by two meadows,
// into a closed path's first point, by meadows starting where the two
// passes meet, across a closed reference's seam), a road crossing a curved
// river keeping to its line, meadows on winding rivers that double back
// keeping to the path as drawn (dense projection both ways),
// results without handles as they were written before; and the grid
// searches against the plain scans.
#include "adaption.hpp"
#include "adaption_plain.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/bezier.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using adaption::AdaptedPath;
using adaption::Reference;

constexpr double kT = 0.5669294 * 1.414;  // the default matching radius

using testsupport::Corner;
PathSegment Smooth(FloatPoint a, FloatPoint in, FloatPoint out) { return PathSegment{a, in, out, 0}; }

bool SameSegments(const std::vector<PathSegment>& a, const std::vector<PathSegment>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i].anchor, &b[i].anchor, sizeof(FloatPoint)) != 0 ||
            std::memcmp(&a[i].in, &b[i].in, sizeof(FloatPoint)) != 0 ||
            std::memcmp(&a[i].out, &b[i].out, sizeof(FloatPoint)) != 0 || a[i].corner != b[i].corner)
            return false;
    return true;
}

AdaptedPath Adapt(const Reference& ref, const std::vector<PathSegment>& path, bool closed = false, double t = kT) {
    adaption::GridMatcher matcher(ref, t);
    return adaption::AdaptPath(ref, path, closed, t, matcher);
}

// A zigzag reference along x: vertices every 10 points from 0 to 100, at y 0 and 1 in turn.
Reference Zigzag() {
    std::vector<PathSegment> s;
    for (int i = 0; i <= 10; ++i) s.push_back(Corner(static_cast<float>(i * 10), static_cast<float>(i % 2)));
    return adaption::BuildReference(s, false, kT);
}

// The reference vertices among the written anchors, in order, as x coordinates.
std::vector<float> VertexXs(const AdaptedPath& a, float step = 10) {
    std::vector<float> xs;
    for (const PathSegment& s : a.segments)
        if (std::fmod(s.anchor.x, step) == 0 && (s.anchor.y == 0 || s.anchor.y == 1)) xs.push_back(s.anchor.x);
    return xs;
}

TEST(IsCollinear, ComparesDirections) {
    struct Case {
        float x3, y3;
        int32_t expected;
    };
    // From (0, 0) to (4, 3) (36.87 degrees), then on to (x3, y3).
    const Case cases[] = {
        {8, 6, 1},          // straight on
        {8, 6.02f, 1},      // a turn well below the limit
        {7, 7, 0},          // on at 53.13 degrees: a corner, although the slope ratios agree
        {0, 0, 0},          // straight back
        {4, 3, 1},          // a zero direction
        {8, 7, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(adaption::IsCollinear(0, 0, 4, 3, c.x3, c.y3), c.expected) << c.x3 << "," << c.y3;
}

TEST(DensifyStraightSegment, PlacesPointsAlongTheLargerAxis) {
    std::vector<SubdivisionPoint> out;
    EXPECT_EQ(adaption::DensifyStraightSegment(Corner(0, 0), Corner(10, 2), 0.5, out, 1000), 40);
    ASSERT_EQ(out.size(), 40u);
    EXPECT_EQ(out[20].anchor.x, 5.0f);
    EXPECT_EQ(out[20].anchor.y, 1.0f);
    EXPECT_EQ(adaption::DensifyStraightSegment(Corner(0, 0), Corner(0.01f, 0), 0.5, out, 1000), 2);
    EXPECT_EQ(adaption::DensifyStraightSegment(Corner(0, 0), Corner(100, 0), 0.5, out, 200), 400);
    EXPECT_EQ(out.size(), 200u);  // an adapted path keeps the first 200
}

TEST(BuildReference, ASegmentNeedingMoreThanASubdivisionMakesGetsThatMany) {
    const Reference ref = adaption::BuildReference(
        std::vector<PathSegment>{Smooth({0, 0}, {0, 0}, {3000, 500}), Smooth({10000, 0}, {7000, 500}, {10000, 0})},
        false, 0.2);
    EXPECT_EQ(ref.points.size(), 8194u);
    EXPECT_TRUE(ref.hasHandles);
    EXPECT_FALSE(ref.points[1].inserted == false);
}

TEST(AdaptPath, AFarPathStaysAndACornerAt36And53DegreesIsKept) {
    const Reference ref = adaption::BuildReference(std::vector<PathSegment>{Corner(9, -5), Corner(12, -5)}, false, 4 * 1.414);
    const AdaptedPath far = Adapt(ref, {Corner(40, 40), Corner(50, 45)}, false, 4 * 1.414);
    EXPECT_FALSE(far.near);
    EXPECT_FALSE(far.written);
    // Near the reference's box but no point within t: densified and thinned back to its corners.
    const AdaptedPath corner = Adapt(ref, {Corner(0, 0), Corner(4, 3), Corner(7, 7)}, false, 4 * 1.414);
    ASSERT_TRUE(corner.written);
    ASSERT_EQ(corner.segments.size(), 3u);
    EXPECT_EQ(corner.segments[1].anchor.x, 4.0f);
    EXPECT_EQ(corner.segments[1].anchor.y, 3.0f);
    EXPECT_EQ(corner.segments[1].corner, 1);  // written as read: its flag kept
}

TEST(AdaptPath, ACrossingPathTakesAReferencePointAtTheCrossing) {
    const Reference ref = Zigzag();
    // Across the rise from (40, 0) to (50, 1) at (45.1, 0.51), bending there a little.
    const AdaptedPath a = Adapt(ref, {Corner(44.1f, -9.49f), Corner(45.1f, 0.51f), Corner(47.1f, 10.51f)});
    ASSERT_TRUE(a.written);
    EXPECT_EQ(a.segments.front().anchor.y, -9.49f);
    EXPECT_EQ(a.segments.back().anchor.y, 10.51f);
    // The points within t of the crossing span at most two reference points
    // (the run's first one, and its last when they are two apart).
    int onReference = 0;
    for (const PathSegment& s : a.segments) {
        if (std::fabs(s.anchor.y - (s.anchor.x - 40) / 10) > 1e-4) continue;
        ++onReference;
        EXPECT_LT(std::hypot(s.anchor.x - 45.1, s.anchor.y - 0.51), kT);
    }
    EXPECT_GE(onReference, 1);
    EXPECT_LE(onReference, 2);
    EXPECT_LE(a.segments.size(), 6u);
}

TEST(AdaptPath, APathAlongAStretchTakesTheReferenceVerticesInItsDirection) {
    const Reference ref = Zigzag();
    std::vector<PathSegment> along = {Corner(25, 10)};
    for (int x = 25; x <= 75; x += 10) along.push_back(Corner(static_cast<float>(x), 0.5f));
    along.push_back(Corner(75, 10));
    const AdaptedPath forward = Adapt(ref, along);
    ASSERT_TRUE(forward.written);
    EXPECT_EQ(VertexXs(forward), (std::vector<float>{30, 40, 50, 60, 70}));
    const std::vector<PathSegment> back(along.rbegin(), along.rend());
    EXPECT_EQ(VertexXs(Adapt(ref, back)), (std::vector<float>{70, 60, 50, 40, 30}));
    EXPECT_GT(forward.deleted, 0);  // the densified points thinned out again
}

TEST(AdaptPath, ARunTurningBackSplitsAtTheTurn) {
    // Along the reference in straight segments, back with handles along the
    // line: a curved segment is densified every 5 t, so the step back at the
    // turn skips more than two reference points.
    const auto h = [](float x, float y) { return Smooth({x, y}, {x - 1, y}, {x + 1, y}); };
    const Reference ref = Zigzag();
    std::vector<PathSegment> path = {Corner(15, 8)};
    for (int x = 15; x <= 65; x += 10) path.push_back(Corner(static_cast<float>(x), 0.4f));
    for (const PathSegment& s : {h(65, 0.6f), h(35, 0.6f), Corner(35, 8)}) path.push_back(s);
    const AdaptedPath a = Adapt(ref, path);
    ASSERT_TRUE(a.written);
    const std::vector<float> xs = VertexXs(a);
    // Up the reference to 60, then back down.
    ASSERT_GE(xs.size(), 7u);
    EXPECT_EQ(std::vector<float>(xs.begin(), xs.begin() + 5), (std::vector<float>{20, 30, 40, 50, 60}));
    EXPECT_EQ(xs.back(), 40.0f);
    // The point where it turned stays a point of the path.
    bool turning = false;
    for (const PathSegment& s : a.segments) turning |= s.anchor.y == 0.6f && s.anchor.x > 55 && s.anchor.x < 65;
    EXPECT_TRUE(turning);
}

// ---- curved references ------------------------------------------------------------

// A smooth S of two cubic pieces.
std::vector<PathSegment> SCurve() {
    return {Smooth({0, 0}, {0, 0}, {13, 10}), Smooth({40, 0}, {27, -10}, {53, 10}), Smooth({80, 0}, {67, -10}, {80, 0})};
}

FloatPoint OnCubic(const BezierPiece& c, double t) {
    const double u = 1 - t;
    const auto f = [&](float a, float b, float cc, float d) {
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * cc + t * t * t * d;
    };
    return {static_cast<float>(f(c.anchor0.x, c.out0.x, c.in1.x, c.anchor1.x)),
            static_cast<float>(f(c.anchor0.y, c.out0.y, c.in1.y, c.anchor1.y))};
}

// The distance from p to a curve made of pieces: the nearest of dense
// samples, refined by a ternary search around it.
double DistanceToCurve(const std::vector<PathSegment>& curve, FloatPoint p) {
    // A piece lies in the box of its control points: pieces are visited nearest box first, and
    // those whose box lies farther than the best distance so far are passed over.
    std::vector<std::pair<double, BezierPiece>> pieces;
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
        const BezierPiece c = BezierPieceOf(curve[i], curve[i + 1]);
        const double loX = std::min({c.anchor0.x, c.out0.x, c.in1.x, c.anchor1.x}), hiX = std::max({c.anchor0.x, c.out0.x, c.in1.x, c.anchor1.x});
        const double loY = std::min({c.anchor0.y, c.out0.y, c.in1.y, c.anchor1.y}), hiY = std::max({c.anchor0.y, c.out0.y, c.in1.y, c.anchor1.y});
        pieces.emplace_back(std::hypot(std::max({loX - p.x, 0.0, p.x - hiX}), std::max({loY - p.y, 0.0, p.y - hiY})), c);
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    double best = 1e9;
    for (const auto& [box, c] : pieces) {
        if (box > best) break;
        const auto at = [&](double t) {
            const double u = 1 - t;
            const auto f = [&](double a, double b, double cc, double d) {
                return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * cc + t * t * t * d;
            };
            return std::hypot(f(c.anchor0.x, c.out0.x, c.in1.x, c.anchor1.x) - p.x,
                              f(c.anchor0.y, c.out0.y, c.in1.y, c.anchor1.y) - p.y);
        };
        constexpr int kSamples = 800;
        int nearest = 0;
        double nearestDistance = at(0);
        for (int k = 1; k <= kSamples; ++k)
            if (const double d = at(k / double{kSamples}); d < nearestDistance) nearest = k, nearestDistance = d;
        double lo = std::max(0, nearest - 1) / double{kSamples}, hi = std::min(kSamples, nearest + 1) / double{kSamples};
        for (int r = 0; r < 100; ++r) {
            const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
            if (at(a) < at(b))
                hi = b;
            else
                lo = a;
        }
        best = std::min(best, at((lo + hi) / 2));
    }
    return best;
}

// Every written piece whose two ends lie on the curve lies on it; answers how many there were.
int PiecesOnCurve(const AdaptedPath& a, const std::vector<PathSegment>& curve) {
    int pieces = 0;
    for (size_t i = 0; i + 1 < a.segments.size(); ++i) {
        if (DistanceToCurve(curve, a.segments[i].anchor) > 1e-3 || DistanceToCurve(curve, a.segments[i + 1].anchor) > 1e-3)
            continue;
        ++pieces;
        const BezierPiece c = BezierPieceOf(a.segments[i], a.segments[i + 1]);
        for (const double t : {0.25, 0.5, 0.75}) EXPECT_LT(DistanceToCurve(curve, OnCubic(c, t)), 0.01) << i << " at " << t;
    }
    return pieces;
}

// A polyline 0.2 points beside the curve from t = 0.1 on its first piece to
// t = 0.9 on its second, with an approach and a departure off it.
std::vector<PathSegment> Beside(const std::vector<PathSegment>& curve, float offset) {
    std::vector<PathSegment> p{Corner(2, 8)};
    for (int k = 10; k <= 190; k += 2) {
        const double t = k / 100.0;
        const FloatPoint q = OnCubic(BezierPieceOf(curve[t < 1 ? 0 : 1], curve[t < 1 ? 1 : 2]), t < 1 ? t : t - 1);
        p.push_back(Corner(q.x, q.y + offset));
    }
    p.push_back(Corner(78, 8));
    return p;
}

TEST(AdaptPath, OnACurvedReferenceTheWrittenPiecesLieOnItBothWaysAndForASecondPath) {
    const std::vector<PathSegment> curve = SCurve();
    const Reference ref = adaption::BuildReference(curve, false, kT);
    adaption::GridMatcher matcher(ref, kT);
    const std::vector<PathSegment> first = Beside(curve, 0.2f);
    const std::vector<PathSegment> backward(first.rbegin(), first.rend());
    const std::vector<PathSegment> second = Beside(curve, -0.25f);
    for (const auto* path : {&first, &backward, &second}) {
        const AdaptedPath a = adaption::AdaptPath(ref, *path, false, kT, matcher);
        ASSERT_TRUE(a.written);
        // From the run's start to the middle vertex, and from there to the run's end.
        EXPECT_GE(PiecesOnCurve(a, curve), 2);
        bool middle = false;
        for (const PathSegment& s : a.segments) middle |= s.anchor.x == 40 && s.anchor.y == 0;
        EXPECT_TRUE(middle);
    }
    // The reference list is as built after the runs.
    const Reference again = adaption::BuildReference(curve, false, kT);
    ASSERT_EQ(again.points.size(), ref.points.size());
    for (size_t i = 0; i < ref.points.size(); ++i)
        EXPECT_EQ(std::memcmp(&again.points[i].point, &ref.points[i].point, sizeof(SubdivisionPoint)), 0) << i;
}

// The largest distance from the curve of samples along every written piece
// (kSamples per piece, ends included).
double FarthestFromCurve(const std::vector<PathSegment>& written, const std::vector<PathSegment>& curve,
                         std::size_t first, std::size_t last) {
    constexpr int kSamples = 24;
    double farthest = 0;
    for (std::size_t i = first; i < last; ++i) {
        const BezierPiece c = BezierPieceOf(written[i], written[i + 1]);
        for (int k = 0; k <= kSamples; ++k)
            farthest = std::max(farthest, DistanceToCurve(curve, OnCubic(c, k / double{kSamples})));
    }
    return farthest;
}

// Points along the curve's pieces from parameter u0 to u1 (the whole part
// of u picks the piece), moved by (dx, dy), as a polyline.
std::vector<PathSegment> Along(const std::vector<PathSegment>& curve, double u0, double u1, int count, float dx,
                               float dy) {
    std::vector<PathSegment> p;
    for (int k = 0; k <= count; ++k) {
        const double u = u0 + (u1 - u0) * k / count;
        const auto piece = std::min(static_cast<std::size_t>(u), curve.size() - 2);
        const FloatPoint q = OnCubic(BezierPieceOf(curve[piece], curve[piece + 1]), u - static_cast<double>(piece));
        p.push_back(Corner(q.x + dx, q.y + dy));
    }
    return p;
}

// The path drawn the other way: segments in reverse order, handles swapped.
std::vector<PathSegment> Reversed(std::vector<PathSegment> path) {
    std::reverse(path.begin(), path.end());
    for (PathSegment& s : path) std::swap(s.in, s.out);
    return path;
}

// A straight road across a curved river, 0.25 points beside the river's
// vertex (100, 100) and across two of its inserted points, at 0.5 mm: the
// road's points near the crossing give way to one reference point, and the
// road keeps to its line there (no piece leaves it by more than that point
// does) and to its length, both ways.
TEST(AdaptPath, ARoadCrossingACurvedRiverKeepsToItsLine) {
    const std::vector<PathSegment> river = {Smooth({20, 110}, {20, 110}, {40, 100}), Smooth({100, 100}, {70, 100}, {130, 100}),
                                            Smooth({180, 90}, {160, 100}, {180, 90})};
    const double t = static_cast<double>(0.5f * 2.834647f) * 1.414;
    const Reference ref = adaption::BuildReference(river, false, t);
    for (const float x : {100.25f, 90.3f, 141.1f}) {
        const std::vector<PathSegment> road = {Corner(x, 60), Corner(x, 140)};
        for (const bool back : {false, true}) {
            const AdaptedPath a = Adapt(ref, back ? Reversed(road) : road, false, t);
            ASSERT_TRUE(a.written) << x;
            int onRiver = 0;
            double off = 0;
            for (const PathSegment& s : a.segments)
                if (DistanceToCurve(river, s.anchor) < 1e-3) ++onRiver, off = std::fabs(s.anchor.x - x);
            EXPECT_EQ(onRiver, 1) << x << " back " << back;
            EXPECT_LT(off, t) << x;
            double length = 0, farthest = 0;
            for (std::size_t i = 0; i + 1 < a.segments.size(); ++i) {
                const BezierPiece c = BezierPieceOf(a.segments[i], a.segments[i + 1]);
                FloatPoint last = c.anchor0;
                for (int k = 1; k <= 64; ++k) {
                    const FloatPoint p = OnCubic(c, k / 64.0);
                    length += std::hypot(p.x - last.x, p.y - last.y);
                    farthest = std::max(farthest, static_cast<double>(std::fabs(p.x - x)));
                    last = p;
                }
            }
            EXPECT_LE(farthest, off + 1e-4) << x << " back " << back;
            EXPECT_LT(length, 80 + 2 * off + 1e-3) << x << " back " << back;
        }
    }
}

TEST(AdaptPath, APathThatStartsOnACurvedReferenceFollowsItFromItsFirstPiece) {
    const std::vector<PathSegment> curve = SCurve();
    const Reference ref = adaption::BuildReference(curve, false, kT);
    adaption::GridMatcher matcher(ref, kT);
    // A polyline beside the curve from inside its first piece to inside its
    // second; each piece of the curve moved a little (starting by a vertex,
    // carrying handles); each both ways. (None meets both ends of the
    // reference.)
    std::vector<PathSegment> moved = curve;
    for (PathSegment& s : moved)
        for (FloatPoint* q : {&s.in, &s.anchor, &s.out}) q->x += 0.3f, q->y += 0.2f;
    const std::vector<PathSegment> firstPiece(moved.begin(), moved.begin() + 2);
    const std::vector<PathSegment> secondPiece(moved.begin() + 1, moved.end());
    const std::vector<PathSegment> beside = Along(curve, 0.05, 1.95, 90, 0, 0.2f);
    // Runs that begin on the middle vertex and end inside the next piece.
    const std::vector<PathSegment> fromMiddle = Along(curve, 1.0, 1.6, 30, 0, 0.2f);
    const std::vector<PathSegment> toMiddle = Along(curve, 0.4, 1.0, 30, 0, 0.2f);
    for (const auto& [what, path] : std::vector<std::pair<const char*, std::vector<PathSegment>>>{
             {"polyline", beside},
             {"polyline backwards", Reversed(beside)},
             {"first piece", firstPiece},
             {"first piece backwards", Reversed(firstPiece)},
             {"second piece", secondPiece},
             {"second piece backwards", Reversed(secondPiece)},
             {"from the middle vertex on", fromMiddle},
             {"from the middle vertex back", Reversed(toMiddle)}}) {
        const AdaptedPath a = adaption::AdaptPath(ref, path, false, kT, matcher);
        ASSERT_TRUE(a.written) << what;
        ASSERT_GE(a.segments.size(), 2u) << what;
        // Every written point lies on the reference, and so does every piece between them.
        for (const PathSegment& s : a.segments) EXPECT_LT(DistanceToCurve(curve, s.anchor), 1e-3) << what;
        EXPECT_LT(FarthestFromCurve(a.segments, curve, 0, 1), 0.05) << what << ": the first piece";
        EXPECT_LT(FarthestFromCurve(a.segments, curve, 0, a.segments.size() - 1), 0.05) << what;
    }
}

TEST(AdaptPath, AClosedPathStartingOnACurvedReferenceFollowsItThere) {
    // An area whose first edge runs along the curve, then leaves it.
    const std::vector<PathSegment> curve = SCurve();
    const Reference ref = adaption::BuildReference(curve, false, kT);
    std::vector<PathSegment> area = Along(curve, 0.3, 1.7, 60, 0, -0.2f);
    area.push_back(Corner(60, -30));
    area.push_back(Corner(20, -30));
    const AdaptedPath a = Adapt(ref, area, true);
    ASSERT_TRUE(a.written);
    // The written points up to the last on the curve, and the pieces between them.
    std::size_t last = 0;
    while (last + 1 < a.segments.size() && DistanceToCurve(curve, a.segments[last + 1].anchor) < 1e-3) ++last;
    ASSERT_GE(last, 2u);
    EXPECT_LT(FarthestFromCurve(a.segments, curve, 0, last), 0.05);
}

// Seeded smooth curves like rivers and contour lines: 3 to 6 cubic pieces
// (or as many as asked for) whose handles lie on one line through each vertex.
// With pieces > 0, that many pieces.
std::vector<PathSegment> RandomRiver(LinearCongruentialGenerator& random, int pieces = 0) {
    const int n = pieces > 0 ? pieces + 1 : 4 + static_cast<int>(random.Next() % 4);
    std::vector<PathSegment> river;
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        const double a = (random.NextUniform() - 0.5) * std::numbers::pi / 3;
        const double reach = 8 + random.NextUniform() * 10;
        const auto at = [&](double f) {
            return FloatPoint{static_cast<float>(x + f * reach * std::cos(a)), static_cast<float>(y + f * reach * std::sin(a))};
        };
        river.push_back(Smooth(at(0), at(-1), at(1)));
        x += 25 + random.NextUniform() * 25;
        y += (random.NextUniform() - 0.5) * 30;
    }
    return river;
}

TEST(AdaptPath, PathsAlongRandomCurvedReferencesFollowThemBothWays) {
    LinearCongruentialGenerator random(17);
    for (int round = 0; round < 24; ++round) {
        const std::vector<PathSegment> river = RandomRiver(random);
        const Reference ref = adaption::BuildReference(river, false, kT);
        adaption::GridMatcher matcher(ref, kT);
        const double span = static_cast<double>(river.size() - 1);
        const double u0 = 0.1 + random.NextUniform() * (span / 2 - 0.2);
        const double u1 = u0 + 0.8 + random.NextUniform() * (span - 0.1 - u0 - 0.8);
        const auto dx = static_cast<float>((random.NextUniform() - 0.5) * 0.4);
        const auto dy = static_cast<float>((random.NextUniform() - 0.5) * 0.4);
        std::vector<PathSegment> path = Along(river, u0, u1, static_cast<int>((u1 - u0) * 20), dx, dy);
        if (round % 2 == 1) path = Reversed(path);
        const AdaptedPath a = adaption::AdaptPath(ref, path, false, kT, matcher);
        ASSERT_TRUE(a.written) << round;
        for (const PathSegment& s : a.segments) ASSERT_LT(DistanceToCurve(river, s.anchor), 1e-3) << round;
        EXPECT_LT(FarthestFromCurve(a.segments, river, 0, a.segments.size() - 1), 0.05) << round;
    }
}

// ---- pieces along a curved reference wherever they are written ---------------------

// The point and the unit normal (to the left) of the curve at u (the whole
// part of u picks the piece), in doubles.
void PointAndNormal(const std::vector<PathSegment>& curve, double u, double& x, double& y, double& nx, double& ny) {
    const auto piece = std::min(static_cast<std::size_t>(u), curve.size() - 2);
    const BezierPiece c = BezierPieceOf(curve[piece], curve[piece + 1]);
    const double t = u - static_cast<double>(piece), v = 1 - t;
    const double px[4] = {c.anchor0.x, c.out0.x, c.in1.x, c.anchor1.x}, py[4] = {c.anchor0.y, c.out0.y, c.in1.y, c.anchor1.y};
    x = v * v * v * px[0] + 3 * v * v * t * px[1] + 3 * v * t * t * px[2] + t * t * t * px[3];
    y = v * v * v * py[0] + 3 * v * v * t * py[1] + 3 * v * t * t * py[2] + t * t * t * py[3];
    const double dx = 3 * (v * v * (px[1] - px[0]) + 2 * v * t * (px[2] - px[1]) + t * t * (px[3] - px[2]));
    const double dy = 3 * (v * v * (py[1] - py[0]) + 2 * v * t * (py[2] - py[1]) + t * t * (py[3] - py[2]));
    const double length = std::hypot(dx, dy);
    nx = -dy / length, ny = dx / length;
}

// An edge digitised beside the curve from u0 to u1 (either way), each point
// 0.4 to 0.6 points off it on the given side (+1 left, -1 right).
std::vector<PathSegment> Digitised(const std::vector<PathSegment>& curve, double u0, double u1, int count, int side,
                                   LinearCongruentialGenerator& random) {
    std::vector<PathSegment> p;
    for (int k = 0; k <= count; ++k) {
        double x = 0, y = 0, nx = 0, ny = 0;
        PointAndNormal(curve, u0 + (u1 - u0) * k / count, x, y, nx, ny);
        const double off = side * (0.4 + 0.2 * random.NextUniform());
        p.push_back(Corner(static_cast<float>(x + off * nx), static_cast<float>(y + off * ny)));
    }
    return p;
}

// The pieces of a written path that lie along the curve (both ends within
// 1e-3 of it, the closing piece of a closed path included): how many, and
// the largest distance from the curve of 48 samples along each.
struct AlongCurve {
    int pieces = 0;
    double farthest = 0;
    std::size_t worst = 0;  // the piece that comes farthest
};

AlongCurve PiecesAlong(const std::vector<PathSegment>& written, bool closed, const std::vector<PathSegment>& curve) {
    AlongCurve a;
    const std::size_t n = written.size();
    for (std::size_t i = 0; i < (closed ? n : n - 1); ++i) {
        const PathSegment& s = written[i];
        const PathSegment& e = written[(i + 1) % n];
        if (DistanceToCurve(curve, s.anchor) > 1e-3 || DistanceToCurve(curve, e.anchor) > 1e-3) continue;
        ++a.pieces;
        const BezierPiece c = BezierPieceOf(s, e);
        for (int k = 0; k <= 48; ++k) {
            const double d = DistanceToCurve(curve, OnCubic(c, k / 48.0));
            if (d > a.farthest) a.farthest = d, a.worst = i;
        }
    }
    return a;
}

std::string PieceText(const std::vector<PathSegment>& w, std::size_t i) {
    const PathSegment& s = w[i];
    const PathSegment& e = w[(i + 1) % w.size()];
    char text[200];
    std::snprintf(text, sizeof text, "M%g,%g C%g,%g %g,%g %g,%g", s.anchor.x, s.anchor.y, s.out.x, s.out.y, e.in.x, e.in.y,
                  e.anchor.x, e.anchor.y);
    return text;
}

// Rivers of five cubic pieces, matching radius 2 points. On river 210 the
// vertex before the middle of the reference list lies within t of it.
constexpr double kRiverT = 2.0;
constexpr uint32_t kRiverSeeds[] = {23, 71, 210};

TEST(AdaptPath, APathCoveringBothEndsOfACurvedReferenceFollowsItWhereThePassesMeet) {
    for (const uint32_t seed : kRiverSeeds) {
        LinearCongruentialGenerator random(seed);
        const std::vector<PathSegment> river = RandomRiver(random, 5);
        const Reference ref = adaption::BuildReference(river, false, kRiverT);
        for (const int side : {1, -1}) {
            // From beyond the river's start to beyond its end, and back the other way.
            std::vector<PathSegment> edge = Digitised(river, 0, 5, 160, side, random);
            for (const bool back : {false, true}) {
                std::vector<PathSegment> path = back ? Reversed(edge) : edge;
                const AdaptedPath a = Adapt(ref, path, false, kRiverT);
                ASSERT_TRUE(a.written);
                const AlongCurve along = PiecesAlong(a.segments, false, river);
                EXPECT_GE(along.pieces, 5) << seed;
                EXPECT_LT(along.farthest, 1e-3) << "seed " << seed << " side " << side << " back " << back << ": "
                                                 << PieceText(a.segments, along.worst);
            }
        }
    }
}

// The pieces of a written path that lie along the curve, each from its
// lower end (by x, then y), as text.
std::vector<std::string> PiecesAlongAsText(const std::vector<PathSegment>& written, const std::vector<PathSegment>& curve) {
    std::vector<std::string> pieces;
    const std::size_t n = written.size();
    for (std::size_t i = 0; i < n; ++i) {
        PathSegment s = written[i], e = written[(i + 1) % n];
        if (DistanceToCurve(curve, s.anchor) > 1e-3 || DistanceToCurve(curve, e.anchor) > 1e-3) continue;
        if (std::make_pair(e.anchor.x, e.anchor.y) < std::make_pair(s.anchor.x, s.anchor.y)) {
            std::swap(s, e);
            std::swap(s.in, s.out);
            std::swap(e.in, e.out);
        }
        pieces.push_back(PieceText(std::vector<PathSegment>{s, e}, 0));
    }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

// A meadow beside the whole river on one side: its edge along the river
// (left: downstream, right: upstream), closed 30 points away from it.
std::vector<PathSegment> Meadow(const std::vector<PathSegment>& river, int side, LinearCongruentialGenerator& random) {
    const auto end = static_cast<double>(river.size() - 1);
    const int count = 32 * static_cast<int>(river.size() - 1);
    std::vector<PathSegment> meadow =
        side > 0 ? Digitised(river, 0, end, count, side, random) : Digitised(river, end, 0, count, side, random);
    for (const double u : side > 0 ? std::vector<double>{end, 0} : std::vector<double>{0, end}) {
        double x = 0, y = 0, nx = 0, ny = 0;
        PointAndNormal(river, u, x, y, nx, ny);
        meadow.push_back(Corner(static_cast<float>(x + side * 30 * nx), static_cast<float>(y + side * 30 * ny)));
    }
    return meadow;
}

TEST(AdaptPath, TwoMeadowsOnACurvedReferenceShareItsPiecesAlongItsWholeLength) {
    for (const uint32_t seed : kRiverSeeds) {
        LinearCongruentialGenerator random(seed);
        const std::vector<PathSegment> river = RandomRiver(random, 5);
        const Reference ref = adaption::BuildReference(river, false, kRiverT);
        adaption::GridMatcher matcher(ref, kRiverT);
        const AdaptedPath left = adaption::AdaptPath(ref, Meadow(river, 1, random), true, kRiverT, matcher);
        const AdaptedPath right = adaption::AdaptPath(ref, Meadow(river, -1, random), true, kRiverT, matcher);
        ASSERT_TRUE(left.written && right.written) << seed;
        for (const AdaptedPath* a : {&left, &right}) {
            const AlongCurve along = PiecesAlong(a->segments, true, river);
            EXPECT_GE(along.pieces, 5) << seed;
            EXPECT_LT(along.farthest, 1e-3) << "seed " << seed << ": " << PieceText(a->segments, along.worst);
        }
        EXPECT_EQ(PiecesAlongAsText(left.segments, river), PiecesAlongAsText(right.segments, river)) << seed;
    }
}

TEST(AdaptPath, AClosedPathWhoseFirstVertexLiesOnACurvedReferenceFollowsItIntoThatVertex) {
    for (const uint32_t seed : kRiverSeeds) {
        LinearCongruentialGenerator random(seed);
        const std::vector<PathSegment> river = RandomRiver(random, 5);
        const Reference ref = adaption::BuildReference(river, false, kRiverT);
        for (const int side : {1, -1}) {
            // From a point on the river along it, away, back to it and along it into the first point.
            double x = 0, y = 0, nx = 0, ny = 0;
            PointAndNormal(river, 2.5, x, y, nx, ny);
            std::vector<PathSegment> area{Corner(static_cast<float>(x), static_cast<float>(y))};
            const std::vector<PathSegment> out = Digitised(river, 2.5, 3.6, 40, side, random);
            area.insert(area.end(), out.begin() + 1, out.end());
            for (const double u : {3.6, 1.4}) {
                PointAndNormal(river, u, x, y, nx, ny);
                area.push_back(Corner(static_cast<float>(x + side * 30 * nx), static_cast<float>(y + side * 30 * ny)));
            }
            const std::vector<PathSegment> back = Digitised(river, 1.4, 2.5, 40, side, random);
            area.insert(area.end(), back.begin(), back.end() - 1);
            const AdaptedPath a = Adapt(ref, area, true, kRiverT);
            ASSERT_TRUE(a.written);
            ASSERT_LT(DistanceToCurve(river, a.segments.front().anchor), 1e-3) << seed;
            ASSERT_LT(DistanceToCurve(river, a.segments.back().anchor), 1e-3) << seed;  // the closing piece lies along it
            const AlongCurve along = PiecesAlong(a.segments, true, river);
            EXPECT_LT(along.farthest, 1e-3) << "seed " << seed << " side " << side << ": " << PieceText(a.segments, along.worst);
        }
    }
}

// Every meadow takes every inner vertex of the river: their borders there
// are the same curve.
void ExpectEveryInnerVertex(const std::vector<PathSegment>& river, const std::vector<AdaptedPath>& meadows,
                            uint32_t seed) {
    for (const PathSegment& v : std::span(river).subspan(1, river.size() - 2))
        for (const AdaptedPath& a : meadows)
            EXPECT_TRUE(std::any_of(a.segments.begin(), a.segments.end(), [&](const PathSegment& s) {
                return std::memcmp(&s.anchor, &v.anchor, sizeof s.anchor) == 0;
            })) << seed << " vertex " << (&v - river.data()) << " of " << river.size() << " meadow " << (&a - meadows.data());
}

// Meadows on both banks of seeded rivers of 4 to 11 cubic pieces, each
// closed and starting at a random point of its edge along the river (a
// digitised bank point, or the river's own point there): every piece of
// either meadow between two points on the river, the closing piece
// included, lies on the river (dense projection onto its cubic pieces), and
// both meadows take every inner vertex of the river.
TEST(AdaptPath, MeadowsStartingOnTheBankOfRandomRiversShareTheRiversPieces) {
    for (uint32_t seed = 300; seed < 340; ++seed) {
        LinearCongruentialGenerator random(seed);
        const std::vector<PathSegment> river = RandomRiver(random, 4 + static_cast<int>(random.Next() % 8));
        const double t = seed % 3 == 0 ? kT : kRiverT;
        const Reference ref = adaption::BuildReference(river, false, t);
        adaption::GridMatcher matcher(ref, t);
        std::vector<AdaptedPath> meadows;
        for (const int side : {1, -1}) {
            std::vector<PathSegment> meadow = Meadow(river, side, random);
            const std::size_t along = meadow.size() - 2;
            const std::size_t first = 1 + random.Next() % (along - 2);
            std::rotate(meadow.begin(), meadow.begin() + static_cast<std::ptrdiff_t>(first), meadow.end());
            if (seed % 2 == 0) {
                const double u = static_cast<double>(river.size() - 1) * static_cast<double>(side > 0 ? first : along - 1 - first) /
                                 static_cast<double>(along - 1);
                double x = 0, y = 0, nx = 0, ny = 0;
                PointAndNormal(river, u, x, y, nx, ny);
                meadow.front() = Corner(static_cast<float>(x), static_cast<float>(y));
            }
            meadows.push_back(adaption::AdaptPath(ref, meadow, true, t, matcher));
            const AdaptedPath& a = meadows.back();
            ASSERT_TRUE(a.written) << seed;
            const AlongCurve on = PiecesAlong(a.segments, true, river);
            EXPECT_GE(on.pieces, static_cast<int>(river.size() - 1)) << seed;
            EXPECT_LT(on.farthest, 1e-3) << "seed " << seed << " side " << side << " first " << first << ": "
                                         << PieceText(a.segments, on.worst) << " piece " << on.worst << " of "
                                         << a.segments.size();
        }
        ExpectEveryInnerVertex(river, meadows, seed);
    }
}

// ---- meadows on seeded rivers ------------------------------------------------------

// Seeded polylines like rivers: pieces 25 to 50 points long, turning 8 to
// 35 degrees either way at each inner vertex, heading within 60 degrees of x.
std::vector<PathSegment> RandomPolylineRiver(LinearCongruentialGenerator& random, int pieces) {
    std::vector<PathSegment> river{Corner(0, 0)};
    double x = 0, y = 0, heading = (random.NextUniform() - 0.5) * std::numbers::pi / 3;
    for (int i = 0; i < pieces; ++i) {
        if (i > 0) {
            const double turn = (8 + 27 * random.NextUniform()) * std::numbers::pi / 180;
            const bool left = heading + turn <= std::numbers::pi / 3 && (random.Next() % 2 == 0 || heading - turn < -std::numbers::pi / 3);
            heading += left ? turn : -turn;
        }
        const double length = 25 + 25 * random.NextUniform();
        x += length * std::cos(heading), y += length * std::sin(heading);
        river.push_back(Corner(static_cast<float>(x), static_cast<float>(y)));
    }
    return river;
}

// The point on a polyline at u (the whole part of u picks the piece,
// linearly along it) and the unit normal (to the left) of that piece.
void PolylinePointAndNormal(const std::vector<PathSegment>& line, double u, double& x, double& y, double& nx, double& ny) {
    const auto piece = std::min(static_cast<std::size_t>(u), line.size() - 2);
    const FloatPoint a = line[piece].anchor, b = line[piece + 1].anchor;
    const double f = u - static_cast<double>(piece);
    x = a.x + f * (static_cast<double>(b.x) - a.x);
    y = a.y + f * (static_cast<double>(b.y) - a.y);
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y, length = std::hypot(dx, dy);
    nx = -dy / length, ny = dx / length;
}

// The distance from p to a polyline: the nearest of its pieces, each by projection.
double DistanceToPolyline(const std::vector<PathSegment>& line, double px, double py) {
    double best = 1e18;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double ax = line[i].anchor.x, ay = line[i].anchor.y;
        const double dx = line[i + 1].anchor.x - ax, dy = line[i + 1].anchor.y - ay;
        const double f = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(ax + f * dx - px, ay + f * dy - py));
    }
    return best;
}

// Seeded rivers that wind and double back on themselves: pieces 12 to 20
// points long whose heading turns 35 to 65 degrees at each inner vertex,
// the same way for three to five vertices and then the other way, so that
// the river bends into hairpins whose arms lie within the meadows' reach
// (their closing legs cross them); arms three or more pieces apart stay 10
// points apart. Curved: handles along the tangent, a third of the shorter
// neighbouring piece long; otherwise a polyline.
std::vector<PathSegment> RandomWindingRiver(LinearCongruentialGenerator& random, int pieces, bool curved) {
    for (;;) {
        std::vector<double> xs{0}, ys{0}, headings;
        double heading = random.NextUniform() * 2 * std::numbers::pi;
        int sign = random.Next() % 2 == 0 ? 1 : -1;
        int bends = 3 + static_cast<int>(random.Next() % 3);
        for (int i = 0; i < pieces; ++i) {
            const double length = 12 + 8 * random.NextUniform();
            headings.push_back(heading);
            xs.push_back(xs.back() + length * std::cos(heading));
            ys.push_back(ys.back() + length * std::sin(heading));
            heading += sign * (35 + 30 * random.NextUniform()) * std::numbers::pi / 180;
            if (--bends == 0) sign = -sign, bends = 3 + static_cast<int>(random.Next() % 3);
        }
        std::vector<PathSegment> river;
        for (int k = 0; k <= pieces; ++k) {
            const auto x = static_cast<float>(xs[static_cast<std::size_t>(k)]), y = static_cast<float>(ys[static_cast<std::size_t>(k)]);
            if (!curved) {
                river.push_back(Corner(x, y));
                continue;
            }
            const auto h = [&](int i) { return headings[static_cast<std::size_t>(std::clamp(i, 0, pieces - 1))]; };
            const auto length = [&](int i) {
                const auto a = static_cast<std::size_t>(std::clamp(i, 0, pieces - 1));
                return std::hypot(xs[a + 1] - xs[a], ys[a + 1] - ys[a]);
            };
            double d = h(k);
            if (k > 0 && k < pieces) d = h(k - 1) + std::remainder(h(k) - h(k - 1), 2 * std::numbers::pi) / 2;
            const double reach = std::min(length(k - 1), length(k)) / 3;
            const auto at = [&](double f) {
                return FloatPoint{static_cast<float>(xs[static_cast<std::size_t>(k)] + f * reach * std::cos(d)),
                                  static_cast<float>(ys[static_cast<std::size_t>(k)] + f * reach * std::sin(d))};
            };
            river.push_back(Smooth({x, y}, k == 0 ? FloatPoint{x, y} : at(-1), k == pieces ? FloatPoint{x, y} : at(1)));
        }
        bool apart = true;
        for (int i = 0; i < pieces && apart; ++i)
            for (int j = i + 3; j < pieces && apart; ++j)
                for (int a = 0; a <= 8 && apart; ++a)
                    for (int b = 0; b <= 8 && apart; ++b) {
                        const FloatPoint p = OnCubic(BezierPieceOf(river[static_cast<std::size_t>(i)], river[static_cast<std::size_t>(i) + 1]), a / 8.0);
                        const FloatPoint q = OnCubic(BezierPieceOf(river[static_cast<std::size_t>(j)], river[static_cast<std::size_t>(j) + 1]), b / 8.0);
                        apart = std::hypot(p.x - q.x, p.y - q.y) >= 10;
                    }
        if (apart) return river;
    }
}

// A river shape for the meadows: how a seeded river is made, its point and
// normal at a piece parameter u, a bank from u0 to u1 (digitised beside the
// river or drawn on it), the distance of a point from the river (dense
// projection onto its pieces, to 1e-6), and into how many chords each of its
// pieces is cut where a coarser measure will do.
struct RiverShape {
    std::function<std::vector<PathSegment>(LinearCongruentialGenerator&, int)> river;
    std::function<void(const std::vector<PathSegment>&, double, double&, double&, double&, double&)> pointAndNormal;
    std::function<std::vector<PathSegment>(const std::vector<PathSegment>&, LinearCongruentialGenerator&, double, double, int)>
        bank;
    std::function<double(const std::vector<PathSegment>&, FloatPoint)> distance;
    int chords;
};

// Cubic rivers, each bank digitised beside the river or drawn on it
// through its vertices.
RiverShape CubicShape(std::function<std::vector<PathSegment>(LinearCongruentialGenerator&, int)> river) {
    return RiverShape{
        std::move(river), PointAndNormal,
        [](const std::vector<PathSegment>& curve, LinearCongruentialGenerator& random, double u0, double u1, int side) {
            const int count = static_cast<int>(std::fabs(u1 - u0) * 8) + 1;
            if (random.Next() % 2 == 0) return Digitised(curve, u0, u1, count, side, random);
            std::vector<PathSegment> on;  // on the river, through its vertices
            double x = 0, y = 0, nx = 0, ny = 0;
            for (int k = 0; k <= count; ++k) {
                PointAndNormal(curve, u0 + (u1 - u0) * k / count, x, y, nx, ny);
                on.push_back(Corner(static_cast<float>(x), static_cast<float>(y)));
            }
            return on;
        },
        DistanceToCurve, 128};
}

// Polyline rivers, each bank drawn on the river or digitised beside it.
RiverShape PolylineShape(std::function<std::vector<PathSegment>(LinearCongruentialGenerator&, int)> river) {
    return RiverShape{
        std::move(river), PolylinePointAndNormal,
        [](const std::vector<PathSegment>& line, LinearCongruentialGenerator& random, double u0, double u1, int side) {
            const int count = static_cast<int>(std::fabs(u1 - u0) * 8) + 1;
            const bool beside = random.Next() % 2 == 0;
            std::vector<PathSegment> edge;
            double x = 0, y = 0, nx = 0, ny = 0;
            for (int k = 0; k <= count; ++k) {
                PolylinePointAndNormal(line, u0 + (u1 - u0) * k / count, x, y, nx, ny);
                const double o = beside ? side * (0.4 + 0.2 * random.NextUniform()) : 0.0;
                edge.push_back(Corner(static_cast<float>(x + o * nx), static_cast<float>(y + o * ny)));
            }
            return edge;
        },
        [](const std::vector<PathSegment>& line, FloatPoint p) { return DistanceToPolyline(line, p.x, p.y); }, 1};
}

// A path sampled densely for distances by projection: each piece taken as
// a cubic and cut into `samples` chords; a point's distance is the nearest
// of those chords, pieces and runs of 8 chords visited only where their
// box comes nearer than the best so far.
class DenseCurve {
public:
    DenseCurve(const std::vector<PathSegment>& path, bool closed, int samples) {
        const std::size_t n = path.size();
        for (std::size_t i = 0; i < (closed ? n : n - 1); ++i) {
            const BezierPiece c = BezierPieceOf(path[i], path[(i + 1) % n]);
            const std::size_t first = points_.size();
            for (int k = 0; k <= samples; ++k) points_.push_back(OnCubic(c, k / double(samples)));
            Box piece{1e18, 1e18, -1e18, -1e18, chunks_.size(), 0};
            for (int k = 0; k < samples; k += kChunk) {
                Box chunk{1e18, 1e18, -1e18, -1e18, first + static_cast<std::size_t>(k),
                          static_cast<std::size_t>(std::min(kChunk, samples - k))};
                for (std::size_t j = chunk.first; j <= chunk.first + chunk.count; ++j) chunk.Add(points_[j]), piece.Add(points_[j]);
                chunks_.push_back(chunk);
            }
            piece.count = chunks_.size() - piece.first;
            pieces_.push_back(piece);
        }
    }
    // The first distance found within `enough` ends the search.
    double Distance(FloatPoint p, double enough = 0) const {
        double best = 1e18, bestSquared = 1e36;
        for (const Box& piece : pieces_) {
            if (piece.Away(p) > best) continue;
            for (std::size_t c = piece.first; c < piece.first + piece.count; ++c) {
                const Box& chunk = chunks_[c];
                if (chunk.Away(p) > best) continue;
                for (std::size_t k = chunk.first; k < chunk.first + chunk.count; ++k) {
                    const double ax = points_[k].x, ay = points_[k].y, dx = points_[k + 1].x - ax, dy = points_[k + 1].y - ay;
                    const double length = dx * dx + dy * dy;
                    const double f = length > 0 ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / length, 0.0, 1.0) : 0.0;
                    const double ex = ax + f * dx - p.x, ey = ay + f * dy - p.y;
                    bestSquared = std::min(bestSquared, ex * ex + ey * ey);
                }
                best = std::sqrt(bestSquared);
            }
            if (best <= enough) break;
        }
        return best;
    }
    // The samples of piece i (samples + 1 points, its ends included).
    std::span<const FloatPoint> Piece(std::size_t i, int samples) const {
        return std::span(points_).subspan(i * static_cast<std::size_t>(samples + 1), static_cast<std::size_t>(samples + 1));
    }

private:
    static constexpr int kChunk = 8;
    struct Box {
        double minX, minY, maxX, maxY;
        std::size_t first, count;  // a piece: its chunks; a chunk: its chords (from its first point on)
        void Add(FloatPoint p) {
            minX = std::min<double>(minX, p.x), maxX = std::max<double>(maxX, p.x);
            minY = std::min<double>(minY, p.y), maxY = std::max<double>(maxY, p.y);
        }
        double Away(FloatPoint p) const { return std::max({minX - p.x, p.x - maxX, minY - p.y, p.y - maxY}); }
    };
    std::vector<FloatPoint> points_;
    std::vector<Box> chunks_;
    std::vector<Box> pieces_;
};

// The pieces of a closed written path that lie along the river (both ends
// within 1e-3 of it): how many, and the largest distance from it of 48
// samples along each.
AlongCurve PiecesAlongRiver(const std::vector<PathSegment>& written, const std::vector<PathSegment>& river,
                            const RiverShape& shape) {
    AlongCurve on;
    const std::size_t n = written.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PathSegment& s = written[i];
        const PathSegment& e = written[(i + 1) % n];
        if (shape.distance(river, s.anchor) > 1e-3 || shape.distance(river, e.anchor) > 1e-3) continue;
        ++on.pieces;
        const BezierPiece c = BezierPieceOf(s, e);
        for (int k = 0; k <= 48; ++k)
            if (const double d = shape.distance(river, OnCubic(c, k / 48.0)); d > on.farthest) on.farthest = d, on.worst = i;
    }
    return on;
}

// A written path against the path as drawn (a polyline) and the river, by
// dense projection both ways: every written piece lies on the river (five
// of its samples within 0.01 of it) or within 1.5 t of the path as drawn
// (64 samples of each piece), and every point of the path as drawn (every t / 4
// along it) that lies farther than t from the river, outside the stretches
// adapted to it, lies within 1.5 t of the written path (sampled as densely).
void ExpectTrueToThePathAsDrawn(const std::vector<PathSegment>& written, const std::vector<PathSegment>& drawn,
                                const DenseCurve& river, double t, const std::string& what) {
    constexpr int kSamples = 64;
    const double reach = 1.5 * t;
    const DenseCurve drawnLine(drawn, true, 1);
    const DenseCurve writtenLine(written, true, kSamples);
    double farthest = 0;
    std::size_t worst = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const std::span<const FloatPoint> piece = writtenLine.Piece(i, kSamples);
        if (std::all_of(piece.begin(), piece.end(), [&, k = 0](FloatPoint p) mutable {
                return k++ % (kSamples / 4) != 0 || river.Distance(p, 0.01) <= 0.01;
            }))
            continue;
        for (const FloatPoint p : piece)
            if (const double d = drawnLine.Distance(p, reach); d > farthest) farthest = d, worst = i;
    }
    EXPECT_LE(farthest, reach) << what << ": " << PieceText(written, worst) << " piece " << worst << " of " << written.size();
    double missed = 0;
    FloatPoint worstDrawn{};
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const FloatPoint a = drawn[i].anchor, b = drawn[(i + 1) % drawn.size()].anchor;
        const int steps = 1 + static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / (t / 4));
        for (int k = 0; k < steps; ++k) {
            const FloatPoint p{static_cast<float>(a.x + (b.x - a.x) * k / double(steps)),
                               static_cast<float>(a.y + (b.y - a.y) * k / double(steps))};
            if (river.Distance(p, t) <= t) continue;
            if (const double d = writtenLine.Distance(p, reach); d > missed) missed = d, worstDrawn = p;
        }
    }
    EXPECT_LE(missed, reach) << what << ": the path as drawn at " << worstDrawn.x << "," << worstDrawn.y;
}

// Where a meadow's first vertex lies on its edge along the river: within
// three reference points of the middle of the reference list, where a path
// that meets both ends of the river is taken in two halves, or anywhere
// between an eighth and seven eighths of it.
enum class MeadowStart { kWhereTheHalvesMeet, kAnywhere };

// Meadows on both banks of a seeded river of 16 to 31 pieces, each closed
// and starting on the river (as `start` says); either way round. Every
// piece of either meadow between two points on the river, the closing piece
// included, lies on the river; both take every inner vertex of the river;
// and each keeps to the path as drawn (ExpectTrueToThePathAsDrawn).
void CheckMeadows(uint32_t seed, const RiverShape& shape, MeadowStart start = MeadowStart::kWhereTheHalvesMeet) {
    LinearCongruentialGenerator random(seed);
    const std::vector<PathSegment> river = shape.river(random, 16 + static_cast<int>(random.Next() % 16));
    const double t = seed % 2 == 0 ? 2.8346457 * 1.414 : kRiverT;
    const Reference ref = adaption::BuildReference(river, false, t);
    adaption::GridMatcher matcher(ref, t);
    const DenseCurve denseRiver(river, false, shape.chords);
    const auto end = static_cast<double>(river.size() - 1);
    const auto q = static_cast<int32_t>(ref.points.size());
    const int32_t middle = (q + 1) / 2;
    std::vector<AdaptedPath> meadows;
    for (const int side : {1, -1}) {
        // The first vertex: a point of the river's subdivision, or a bank point beside it.
        const int32_t r = start == MeadowStart::kWhereTheHalvesMeet ? middle - 3 + static_cast<int32_t>(random.Next() % 7)
                                                                     : q / 8 + static_cast<int32_t>(random.Next() % static_cast<uint32_t>(q * 3 / 4));
        const adaption::ReferencePoint& at = ref.points[static_cast<std::size_t>(r)];
        const int32_t v = ref.vertices[static_cast<std::size_t>(at.piece)], w = ref.vertices[static_cast<std::size_t>(at.piece) + 1];
        const double u = at.piece + static_cast<double>(r - v) / (w - v);
        double x = 0, y = 0, nx = 0, ny = 0;
        shape.pointAndNormal(river, u, x, y, nx, ny);
        const double off = random.Next() % 2 == 0 ? 0.0 : side * (0.2 + 0.4 * random.NextUniform());
        const PathSegment first = Corner(static_cast<float>(x + off * nx), static_cast<float>(y + off * ny));
        // The bank from the first vertex downstream (left) or upstream (right) to the river's end, out
        // 30 points, back to its other end and along the bank into the first vertex.
        std::vector<PathSegment> meadow{first};
        const std::vector<PathSegment> away = shape.bank(river, random, u, side > 0 ? end : 0, side);
        meadow.insert(meadow.end(), away.begin() + 1, away.end());
        for (const double e : side > 0 ? std::vector<double>{end, 0} : std::vector<double>{0, end}) {
            shape.pointAndNormal(river, e, x, y, nx, ny);
            meadow.push_back(Corner(static_cast<float>(x + side * 30 * nx), static_cast<float>(y + side * 30 * ny)));
        }
        const std::vector<PathSegment> back = shape.bank(river, random, side > 0 ? 0 : end, u, side);
        meadow.insert(meadow.end(), back.begin(), back.end() - 1);
        // Either way round: along the river from the first vertex, or along it into the first vertex.
        for (const bool backwards : {false, true}) {
            if (backwards) std::reverse(meadow.begin() + 1, meadow.end());
            meadows.push_back(adaption::AdaptPath(ref, meadow, true, t, matcher));
            const AdaptedPath& a = meadows.back();
            ASSERT_TRUE(a.written) << seed;
            const AlongCurve on = PiecesAlongRiver(a.segments, river, shape);
            EXPECT_GE(on.pieces, static_cast<int>(river.size() - 1)) << seed;
            EXPECT_LT(on.farthest, 1e-3) << "seed " << seed << " side " << side << " backwards " << backwards << ": "
                                         << PieceText(a.segments, on.worst) << " piece " << on.worst << " of "
                                         << a.segments.size();
            ExpectTrueToThePathAsDrawn(a.segments, meadow, denseRiver, t,
                                       "seed " + std::to_string(seed) + " side " + std::to_string(side) + " backwards " +
                                           std::to_string(backwards));
        }
    }
    ExpectEveryInnerVertex(river, meadows, seed);
}

// On cubic rivers (dense projection onto the river's cubic pieces).
TEST(AdaptPath, MeadowsStartingWhereTheTwoHalvesOfTheRiverMeetShareTheRiversPieces) {
    const RiverShape cubic = CubicShape([](LinearCongruentialGenerator& random, int pieces) { return RandomRiver(random, pieces); });
    // Of seeds 400 to 639 the first four, and the five whose first vertex lies where a vertex of the
    // river parts the halves, so that the vertex came to be left out.
    for (const uint32_t seed : {400u, 401u, 402u, 403u, 404u, 416u, 492u, 508u, 607u}) CheckMeadows(seed, cubic);
}

// On polyline rivers (48 samples of each piece projected onto the river's pieces).
TEST(AdaptPath, MeadowsStartingWhereTheTwoHalvesOfAPolylineRiverMeetShareTheRiversPieces) {
    const RiverShape polyline = PolylineShape(RandomPolylineRiver);
    // Of seeds 400 to 639 the first four, and the fifteen where a vertex of the river came to be left out.
    for (const uint32_t seed : {400u, 401u, 402u, 403u, 408u, 453u, 458u, 460u, 461u, 504u, 510u, 522u, 537u, 564u, 586u,
                                590u, 596u, 622u, 636u})
        CheckMeadows(seed, polyline);
}

// Meadows on rivers that wind and double back, cubic and polyline, starting
// anywhere along the river: their closing legs cross the river's other arms.
TEST(AdaptPath, MeadowsOnWindingRiversKeepToThePathAsDrawn) {
    const RiverShape cubic = CubicShape([](LinearCongruentialGenerator& random, int pieces) {
        return RandomWindingRiver(random, pieces, true);
    });
    const RiverShape polyline = PolylineShape([](LinearCongruentialGenerator& random, int pieces) {
        return RandomWindingRiver(random, pieces, false);
    });
    for (uint32_t seed = 700; seed < 716; ++seed) {
        CheckMeadows(seed, cubic, MeadowStart::kAnywhere);
        CheckMeadows(seed, polyline, MeadowStart::kAnywhere);
    }
}

TEST(AdaptPath, PathsAcrossTheSeamOfAClosedCurvedReferenceFollowIt) {
    // A lake of four cubic pieces (a circle of radius 40 round (50, 50),
    // its seam at (90, 50)) and, 0.4 to 0.6 points outside it, an open path
    // across the seam both ways, and a closed path once round it.
    const float k = 40 * 0.5523f;
    const std::vector<PathSegment> lake = {Smooth({90, 50}, {90, 50 - k}, {90, 50 + k}), Smooth({50, 90}, {50 + k, 90}, {50 - k, 90}),
                                           Smooth({10, 50}, {10, 50 + k}, {10, 50 - k}), Smooth({50, 10}, {50 - k, 10}, {50 + k, 10})};
    std::vector<PathSegment> curve = lake;
    curve.push_back(lake.front());
    const Reference ref = adaption::BuildReference(lake, true, kRiverT);
    LinearCongruentialGenerator random(9);
    const auto joined = [](std::vector<PathSegment> a, const std::vector<PathSegment>& b) {
        a.insert(a.end(), b.begin() + 1, b.end());
        return a;
    };
    const std::vector<PathSegment> across = joined(Digitised(curve, 3.3, 4, 30, -1, random), Digitised(curve, 0, 0.7, 30, -1, random));
    std::vector<PathSegment> round = joined(Digitised(curve, 0.5, 4, 140, -1, random), Digitised(curve, 0, 0.5, 20, -1, random));
    round.pop_back();
    for (const auto& [what, path, closed] : std::vector<std::tuple<const char*, std::vector<PathSegment>, bool>>{
             {"across", across, false}, {"across backwards", Reversed(across), false}, {"round", round, true}}) {
        const AdaptedPath a = Adapt(ref, path, closed, kRiverT);
        ASSERT_TRUE(a.written) << what;
        const AlongCurve along = PiecesAlong(a.segments, closed, curve);
        EXPECT_GE(along.pieces, 2) << what;
        EXPECT_LT(along.farthest, 1e-3) << what << ": " << PieceText(a.segments, along.worst);
    }
}

TEST(AdaptPath, StretchesOffTheReferenceKeepTheirShape) {
    // One wide arc whose end runs onto a short reference.
    const std::vector<PathSegment> arc = {Smooth({0, 0}, {0, 0}, {30, 40}), Smooth({100, 0}, {70, 40}, {100, 0})};
    const Reference ref = adaption::BuildReference(std::vector<PathSegment>{Corner(99.5f, -3), Corner(100.3f, 3)}, false, kT);
    const AdaptedPath a = Adapt(ref, arc);
    ASSERT_TRUE(a.written);
    ASSERT_GT(a.segments.size(), 10u);  // the arc's densified points stay (they carry handles)
    int pieces = 0;
    for (size_t i = 1; i + 2 < a.segments.size(); ++i) {
        const BezierPiece c = BezierPieceOf(a.segments[i], a.segments[i + 1]);
        for (const double t : {0.25, 0.5, 0.75}) EXPECT_LT(DistanceToCurve(arc, OnCubic(c, t)), 0.01) << i;
        ++pieces;
    }
    EXPECT_GT(pieces, 5);
}

TEST(AdaptPath, ARunCrossesAClosedReferencesSeam) {
    // A 20-gon of radius 30 whose vertex 0 lies at angle 0; the path runs
    // 0.3 outside it from -60 to 60 degrees.
    std::vector<PathSegment> ring;
    for (int k = 0; k < 20; ++k) {
        const double a = k * std::numbers::pi / 10;
        ring.push_back(Corner(static_cast<float>(30 * std::cos(a)), static_cast<float>(30 * std::sin(a))));
    }
    const Reference ref = adaption::BuildReference(ring, true, kT);
    std::vector<PathSegment> path{Corner(40, -40)};
    for (int d = -60; d <= 60; d += 3) {
        const double a = d * std::numbers::pi / 180;
        path.push_back(Corner(static_cast<float>(30.2 * std::cos(a)), static_cast<float>(30.2 * std::sin(a))));
    }
    path.push_back(Corner(40, 40));
    const AdaptedPath a = Adapt(ref, path);
    ASSERT_TRUE(a.written);
    std::vector<int> vertices;
    for (const PathSegment& s : a.segments)
        for (int k = 0; k < 20; ++k)
            if (std::memcmp(&s.anchor, &ring[static_cast<size_t>(k)].anchor, sizeof s.anchor) == 0) vertices.push_back(k);
    EXPECT_EQ(vertices, (std::vector<int>{17, 18, 19, 0, 1, 2, 3}));
    // The other way round.
    const std::vector<PathSegment> back(path.rbegin(), path.rend());
    vertices.clear();
    for (const PathSegment& s : Adapt(ref, back).segments)
        for (int k = 0; k < 20; ++k)
            if (std::memcmp(&s.anchor, &ring[static_cast<size_t>(k)].anchor, sizeof s.anchor) == 0) vertices.push_back(k);
    EXPECT_EQ(vertices, (std::vector<int>{3, 2, 1, 0, 19, 18, 17}));
}

// ---- the grid searches against the plain scans --------------------------------------

std::vector<PathSegment> RandomPath(LinearCongruentialGenerator& random, int n, bool handles) {
    std::vector<PathSegment> p;
    // On a lattice of 0.25 so that distances tie.
    const auto c = [&] { return static_cast<float>(static_cast<int>(random.Next() % 80) * 0.25); };
    for (int i = 0; i < n; ++i) {
        PathSegment s = Corner(c(), c());
        if (handles && random.Next() % 2 == 0) {
            s.in = {s.anchor.x - 1.5f, s.anchor.y + 0.5f};
            s.out = {s.anchor.x + 1.5f, s.anchor.y - 0.5f};
        }
        p.push_back(s);
    }
    return p;
}

TEST(AdaptPath, GridSearchesGiveThePlainScansResults) {
    LinearCongruentialGenerator random(3);
    for (int round = 0; round < 120; ++round) {
        const bool closed = random.Next() % 3 == 0;
        const double t = 0.5 + random.Next() % 8 * 0.25;
        const std::vector<PathSegment> refPath = RandomPath(random, 3 + static_cast<int>(random.Next() % 6), random.Next() % 2 == 0);
        const Reference ref = adaption::BuildReference(refPath, closed, t);
        adaption::GridMatcher grid(ref, t);
        plain::ScanMatcher scan(ref, t);
        for (int k = 0; k < 4; ++k) {
            // Paths near the reference: its points nudged, in either direction.
            std::vector<PathSegment> path;
            for (const PathSegment& s : refPath) {
                PathSegment q = s;
                const float dx = static_cast<float>(static_cast<int>(random.Next() % 5) - 2) * 0.25f;
                q.anchor.x += dx, q.in.x += dx, q.out.x += dx;
                path.push_back(q);
            }
            if (random.Next() % 2) path = std::vector<PathSegment>(path.rbegin(), path.rend());
            if (random.Next() % 3 == 0) path = RandomPath(random, 4, true);
            const bool pathClosed = random.Next() % 4 == 0;
            const AdaptedPath a = adaption::AdaptPath(ref, path, pathClosed, t, grid);
            const AdaptedPath b = adaption::AdaptPath(ref, path, pathClosed, t, scan);
            ASSERT_EQ(a.written, b.written) << round;
            ASSERT_EQ(a.deleted, b.deleted) << round;
            EXPECT_TRUE(SameSegments(a.segments, b.segments)) << round;
        }
    }
}

// ---- paths and references without handles ----------------------------------------

// The written segments' bytes (anchor, in, out, corner flag) and the deleted
// count, hashed (FNV-1a, 64 bits).
uint64_t Fingerprint(const AdaptedPath& a) {
    uint64_t h = 14695981039346656037ull;
    const auto add = [&](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    add(&a.written, sizeof a.written);
    add(&a.deleted, sizeof a.deleted);
    for (const PathSegment& s : a.segments) {
        add(&s.anchor, sizeof s.anchor);
        add(&s.in, sizeof s.in);
        add(&s.out, sizeof s.out);
        add(&s.corner, sizeof s.corner);
    }
    return h;
}

// Polylines on a lattice and references without handles (ties of distances
// included), and polylines that reach a curved reference only after their
// first point: each adapted, as the written segments' fingerprint.
std::vector<uint64_t> StraightCaseFingerprints() {
    std::vector<uint64_t> prints;
    LinearCongruentialGenerator random(41);
    for (int round = 0; round < 16; ++round) {
        const bool closed = random.Next() % 3 == 0;
        const double t = 0.5 + random.Next() % 8 * 0.25;
        const std::vector<PathSegment> refPath = RandomPath(random, 3 + static_cast<int>(random.Next() % 6), false);
        const Reference ref = adaption::BuildReference(refPath, closed, t);
        adaption::GridMatcher matcher(ref, t);
        for (int k = 0; k < 3; ++k) {
            std::vector<PathSegment> path;
            for (const PathSegment& s : refPath) {
                const float dx = static_cast<float>(static_cast<int>(random.Next() % 5) - 2) * 0.25f;
                path.push_back(Corner(s.anchor.x + dx, s.anchor.y));
            }
            if (random.Next() % 2) path = Reversed(path);
            if (random.Next() % 3 == 0) path = RandomPath(random, 4, false);
            prints.push_back(Fingerprint(adaption::AdaptPath(ref, path, random.Next() % 4 == 0, t, matcher)));
        }
    }
    const std::vector<PathSegment> curve = SCurve();
    const Reference ref = adaption::BuildReference(curve, false, kT);
    for (const float offset : {0.2f, -0.25f}) {
        const std::vector<PathSegment> beside = Beside(curve, offset);
        prints.push_back(Fingerprint(Adapt(ref, beside)));
        prints.push_back(Fingerprint(Adapt(ref, Reversed(beside))));
    }
    return prints;
}

TEST(AdaptPath, PathsAndReferencesWithoutHandlesAreWrittenAsBefore) {
    // The fingerprints of the results before the first point of a curved
    // path took its handles: none of these cases has one there. Cases 18,
    // 36, 37 and 38 since keep the reference's vertex where the two halves
    // meet (the tip of a narrow spike in 18, the corner at 15.25,16.5 in
    // the others), which the path as drawn runs through and the piece
    // written between the halves cut across. Cases 4, 20, 39 and 40 since
    // keep the vertices that the first half wrote, or that lie between the
    // halves where the path as drawn runs past them in its own order (20
    // takes all three vertices of the reference it runs along, where the
    // piece between the halves cut across them).
    const std::vector<uint64_t> before = {
        0x53c374e5d96d0631ull,
        0x52788c9867fbb2c0ull,
        0x5f6f61d6013f0357ull,
        0x49fcc9ed1bf66013ull,
        0x47750158860d83c1ull,
        0x6626fcded643408dull,
        0xd3ae40e09ea09909ull,
        0x523436cc9d83776bull,
        0x3d445bcdeceaacedull,
        0x88b7355e86f9443dull,
        0x2bc2467a58f50bbbull,
        0x8eae19286f6392aaull,
        0xa8d54e86c84a48c7ull,
        0x72d8ecc56616e982ull,
        0x56f4ecccaffeaad1ull,
        0x69ee8b6dafc3f31bull,
        0xae18e80c3ef81e87ull,
        0xae18e80c3ef81e87ull,
        0x860a8b1d16b22349ull,
        0x2c76bd699f41461aull,
        0x328a5b7149738a03ull,
        0xe0b2afb1c6841d2full,
        0xaa53d4b3effd39d2ull,
        0x49090db86ff79d7full,
        0xefa1a310fb066d77ull,
        0x7fdd5cc734f0d605ull,
        0xf5141b739bdd96f6ull,
        0x61858e4ce7b9621bull,
        0x6c11a5f1bbde5ba2ull,
        0x72772d4c6c4eece5ull,
        0x7ae8fa995fb5286cull,
        0xfe0f1e9f41a6eefcull,
        0x02181c9349592ec1ull,
        0x3918bfcd90eed16dull,
        0x33bcc9e3007c2447ull,
        0x7712fad2fffa211eull,
        0xc80c1e3695cd34f5ull,
        0x91f00abdb19de48dull,
        0x3009c87f77b5ec17ull,
        0x8f9babb74a89374cull,
        0xaa0f36cbb83dd77bull,
        0x832a475bcadbda9dull,
        0xd3d99f436bedc200ull,
        0x3dd9153d5ca077adull,
        0x9ab31be2320ae765ull,
        0x80aee4ace21dc4e2ull,
        0x663420433aedeebfull,
        0x34c89a54fea7b5b1ull,
        0xfaf906be4c5470d9ull,
        0x2b11abc191df6991ull,
        0x600b8f1c512120e3ull,
        0x19e2ea0239ebc1a3ull,
};
    const std::vector<uint64_t> now = StraightCaseFingerprints();
    ASSERT_EQ(now.size(), before.size());
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], before[i]) << "case " << i;
}

}  // namespace
