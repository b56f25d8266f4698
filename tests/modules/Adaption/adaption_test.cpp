// Adaption's geometry on small fixtures: the collinearity test, the
// densification, crossing and running along a reference, a run turning
// back, the pieces written on a curved reference in both directions, a run
// across a closed reference's seam, stretches off the reference keeping
// their shape; and the grid searches against the plain scans.
#include "adaption.hpp"
#include "adaption_plain.hpp"

#include <geometry/bezier.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using adaption::AdaptedPath;
using adaption::Reference;

constexpr double kT = 0.5669294 * 1.414;  // the default matching radius

PathSegment Corner(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }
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
    double best = 1e9;
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
        const BezierPiece c = BezierPieceOf(curve[i], curve[i + 1]);
        const auto at = [&](double t) {
            const double u = 1 - t;
            const auto f = [&](double a, double b, double cc, double d) {
                return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * cc + t * t * t * d;
            };
            return std::hypot(f(c.anchor0.x, c.out0.x, c.in1.x, c.anchor1.x) - p.x,
                              f(c.anchor0.y, c.out0.y, c.in1.y, c.anchor1.y) - p.y);
        };
        constexpr int kSamples = 2000;
        int nearest = 0;
        for (int k = 0; k <= kSamples; ++k)
            if (at(k / double{kSamples}) < at(nearest / double{kSamples})) nearest = k;
        double lo = std::max(0, nearest - 1) / double{kSamples}, hi = std::min(kSamples, nearest + 1) / double{kSamples};
        for (int r = 0; r < 100; ++r) {
            const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
            (at(a) < at(b) ? hi : lo) = at(a) < at(b) ? b : a;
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

}  // namespace
