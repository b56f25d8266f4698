// Crossings against the plain method (every piece of every touching cutter,
// the scan restarted from the first segment after each insertion), against
// an independent exact segment intersection, and the written forms.
#include "yorrin.hpp"

#include "cubic_oracle.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using yorrin::CutterSet;
using yorrin::TargetPoint;

using testsupport::Corner;
PathSegment Smooth(float x, float y, float hx, float hy) {
    return PathSegment{{x, y}, {x - hx, y - hy}, {x + hx, y + hy}, 0};
}

int32_t PlainCut(std::vector<TargetPoint>& points, const IndexBox& box, const CutterSet& cutters, int16_t precision) {
    yorrin::CrossingCounts counts;
    int32_t total = 0;
    for (int32_t i = 1; i < static_cast<int32_t>(points.size()); ++i)
        for (size_t id = 0; id < cutters.pieces.size(); ++id) {
            const CutterSet::Piece& piece = cutters.pieces[id];
            if (!BoxesTouchOrOverlap(cutters.cutterBoxes[static_cast<size_t>(piece.cutter)], box)) continue;
            const int32_t added =
                yorrin::InsertCrossings(points, i, yorrin::ReadSegmentOf(points, i), piece,
                                        static_cast<int32_t>(id), precision, counts);
            if (added > 0) {
                total += added;
                i = 0;  // from the first segment again
                break;
            }
        }
    return total;
}

bool SamePoints(const std::vector<TargetPoint>& a, const std::vector<TargetPoint>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        const PathSegment &s = a[k].segment, &t = b[k].segment;
        if (s.anchor.x != t.anchor.x || s.anchor.y != t.anchor.y || s.in.x != t.in.x || s.in.y != t.in.y ||
            s.out.x != t.out.x || s.out.y != t.out.y || a[k].inserted != b[k].inserted)
            return false;
    }
    return true;
}

TEST(Crossings, TheIndexAndTheResumedScanGiveThePlainResult) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(0, 100), handle(-15, 15);
    std::uniform_int_distribution<int> count(2, 5), coin(0, 2);
    for (int round = 0; round < 90; ++round) {
        CutterSet cutters;
        const int cutterCount = count(random);
        for (int c = 0; c < cutterCount; ++c) {
            std::vector<PathSegment> cutter;
            for (int k = count(random); k > 0; --k) cutter.push_back(Corner(coordinate(random), coordinate(random)));
            cutters.AddCutter(cutter, coin(random) == 0);
        }
        const yorrin::PieceIndex index(cutters);
        for (int t = 0; t < 5; ++t) {
            std::vector<PathSegment> target;
            const bool curved = coin(random) == 0;
            for (int k = count(random); k > 0; --k)
                target.push_back(curved ? Smooth(coordinate(random), coordinate(random), handle(random), handle(random))
                                        : Corner(coordinate(random), coordinate(random)));
            const bool closed = coin(random) == 0;
            {
                // "hoch" flattens finely and costs most: every sixth round.
                const auto precision = static_cast<int16_t>(round % 6 == 5 ? 3 : 1 + round % 2);
                std::vector<TargetPoint> plain = yorrin::TargetPoints(target, closed);
                std::vector<TargetPoint> fast = plain;
                const IndexBox box = yorrin::TargetBox(plain);
                const int32_t plainCount = PlainCut(plain, box, cutters, precision);
                const int32_t fastCount = yorrin::CutTarget(fast, box, cutters, index, precision);
                ASSERT_EQ(fastCount, plainCount) << round << " " << t;
                ASSERT_TRUE(SamePoints(fast, plain)) << round << " " << t;
            }
        }
    }
}

// Random straight networks: the inserted points equal the crossings an
// exact intersection finds, wherever the crossings lie clear of the ends,
// of the anchors and of each other.
TEST(Crossings, StraightNetworksGetEveryExactCrossing) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(0, 200);
    for (int round = 0; round < 40; ++round) {
        CutterSet cutters;
        std::vector<std::pair<FloatPoint, FloatPoint>> cutterSegments;
        for (int c = 0; c < 30; ++c) {
            const FloatPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
            cutters.AddCutter(std::vector<PathSegment>{Corner(a.x, a.y), Corner(b.x, b.y)}, false);
            cutterSegments.push_back({a, b});
        }
        const yorrin::PieceIndex index(cutters);
        int checked = 0;
        for (int t = 0; t < 30; ++t) {
            const FloatPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
            // The exact crossings, and whether any pair is one the guards may decide.
            std::vector<FloatPoint> exact;
            bool doubtful = std::fabs(double(b.x) - a.x) < 0.01 || std::fabs(double(b.y) - a.y) < 0.01;
            for (const auto& [c, d] : cutterSegments) {
                const double rx = double(b.x) - a.x, ry = double(b.y) - a.y;
                const double sx = double(d.x) - c.x, sy = double(d.y) - c.y;
                const double denominator = rx * sy - ry * sx;
                if (std::fabs(sx) < 0.01 || std::fabs(sy) < 0.01 || std::fabs(ry / rx - sy / sx) < 0.01) {
                    doubtful = true;
                    continue;
                }
                const double u = ((double(c.x) - a.x) * sy - (double(c.y) - a.y) * sx) / denominator;
                const double v = ((double(c.x) - a.x) * ry - (double(c.y) - a.y) * rx) / denominator;
                if (u < -1e-3 || u > 1 + 1e-3 || v < -1e-3 || v > 1 + 1e-3) continue;
                if (u < 1e-3 || u > 1 - 1e-3 || v < 1e-3 || v > 1 - 1e-3) doubtful = true;
                exact.push_back({float(a.x + u * rx), float(a.y + u * ry)});
            }
            for (size_t p = 0; p < exact.size(); ++p) {
                if (PointsCoincide(exact[p].x, exact[p].y, a.x, a.y, 0.05) ||
                    PointsCoincide(exact[p].x, exact[p].y, b.x, b.y, 0.05))
                    doubtful = true;
                for (size_t q = p + 1; q < exact.size(); ++q)
                    if (PointsCoincide(exact[p].x, exact[p].y, exact[q].x, exact[q].y, 0.05)) doubtful = true;
            }
            if (doubtful) continue;
            std::vector<TargetPoint> points = yorrin::TargetPoints(
                std::vector<PathSegment>{Corner(a.x, a.y), Corner(b.x, b.y)}, false);
            EXPECT_EQ(yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 1),
                      static_cast<int32_t>(exact.size()))
                << round << " " << t;
            ++checked;
        }
        EXPECT_GT(checked, 5);
    }
}

// The anchors a cut should add to a target, found apart from the module:
// each segment's crossings with each cutter piece by subdivision, without
// those within 0.01 (x and y) of the segment's anchors, in order along the
// segment, those within 0.01 of the one before counting once. doubtful is
// set where rounding may decide: a crossing about 0.01 from an anchor or
// from another crossing, or at a cutter's end.
int32_t OracleAnchors(const std::vector<PathSegment>& target, bool closed,
                      const std::vector<std::pair<FloatPoint, FloatPoint>>& cutters, bool& doubtful) {
    std::vector<PathSegment> ring = target;
    if (closed) ring.push_back(target.front());
    int32_t count = 0;
    auto band = [](double d) { return d > 0.007 && d < 0.013; };
    for (size_t k = 1; k < ring.size(); ++k) {
        const PathSegment &s = ring[k - 1], &e = ring[k];
        const auto curve = oracle::CubicOf(s.anchor, s.out, e.in, e.anchor);
        std::vector<oracle::Crossing> all;
        for (const auto& [a, b] : cutters) {
            const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            for (const oracle::Crossing& x : oracle::Crossings(curve, a, b)) {
                if (std::fabs(x.along) < 0.01 || std::fabs(x.along - length) < 0.01) doubtful = true;
                const double ds = std::max(std::fabs(double(x.x) - s.anchor.x), std::fabs(double(x.y) - s.anchor.y));
                const double de = std::max(std::fabs(double(x.x) - e.anchor.x), std::fabs(double(x.y) - e.anchor.y));
                if (band(ds) || band(de)) doubtful = true;
                if (ds > 0.01 && de > 0.01) all.push_back(x);
            }
        }
        std::sort(all.begin(), all.end(), [](const auto& p, const auto& q) { return p.t < q.t; });
        for (size_t i = 0; i < all.size(); ++i) {
            if (i > 0) {
                const double d = std::max(std::fabs(double(all[i].x - all[i - 1].x)), std::fabs(double(all[i].y - all[i - 1].y)));
                if (d < 0.03) doubtful = true;
                if (d <= 0.01) continue;
            }
            ++count;
        }
    }
    return count;
}

// The pieces of a split target, one after the other, as one open path
// (open targets only: the pieces share their ends).
std::vector<PathSegment> Joined(const std::vector<std::vector<PathSegment>>& pieces) {
    std::vector<PathSegment> path;
    for (const auto& piece : pieces) {
        if (!path.empty()) {
            path.back().out = piece.front().out;
            path.insert(path.end(), piece.begin() + 1, piece.end());
        } else {
            path = piece;
        }
    }
    return path;
}

// A closed path as an open one that returns to its first anchor.
std::vector<PathSegment> Reopened(std::vector<PathSegment> path) {
    path.push_back(path.front());
    return path;
}

struct CutCase {
    std::string label;
    std::vector<PathSegment> target;
    bool closed;
    std::vector<std::pair<FloatPoint, FloatPoint>> cutters;
};

// Cuts the target at the given precision and checks the new anchors against
// the oracle's count (unless doubtful) and the written forms, whole and
// split, against the original curve: within 0.01 both ways.
void ExpectCutOnTheCurve(const CutCase& c, int16_t precision, int32_t expected) {
    CutterSet cutters;
    for (const auto& [a, b] : c.cutters) cutters.AddCutter(std::vector<PathSegment>{Corner(a.x, a.y), Corner(b.x, b.y)}, false);
    const yorrin::PieceIndex index(cutters);
    std::vector<TargetPoint> points = yorrin::TargetPoints(c.target, c.closed);
    const int32_t added = yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, precision);
    const std::string label = c.label + ", precision " + std::to_string(precision);
    if (expected >= 0) {
        EXPECT_EQ(added, expected) << label;
    }
    const std::vector<PathSegment> original = c.closed ? Reopened(c.target) : c.target;
    const std::vector<PathSegment> whole = yorrin::WholeTarget(points, c.closed);
    EXPECT_LE(oracle::PathsApart(original, c.closed ? Reopened(whole) : whole), 0.01) << label;
    if (added > 0 && !c.closed) {
        EXPECT_LE(oracle::PathsApart(original, Joined(yorrin::SplitTarget(points, false))), 0.01) << label;
    }
    if (added > 0 && c.closed) {
        // Each piece lies on the ring.
        for (const auto& piece : yorrin::SplitTarget(points, true)) {
            const std::vector<FloatPoint> samples = oracle::Samples(piece, 100);
            EXPECT_LE(oracle::Deviation(samples, oracle::Samples(original, 400), 0.005), 0.01) << label;
        }
    }
}

PathSegment Curve(float x, float y, float inX, float inY, float outX, float outY) {
    PathSegment s{{x, y}, {inX, inY}, {outX, outY}, 0};
    return s;
}

TEST(Crossings, CutCurvesKeepTheirShapeWithOneAnchorForEachCrossing) {
    // An arch from (0, 0) to (100, 0) reaching y = 75 at x = 50.
    const std::vector<PathSegment> arch{Curve(0, 0, 0, 0, 0, 100), Curve(100, 0, 100, 100, 100, 0)};
    // An S through (100, 50) at its middle, rising steeply from both anchors.
    const std::vector<PathSegment> s{Curve(0, 0, 0, 0, 50, 250), Curve(200, 100, 150, -150, 200, 100)};
    // Two arches joined at (100, 0).
    const std::vector<PathSegment> wave{Curve(0, 0, 0, 0, 0, 60), Curve(100, 0, 100, 60, 100, -60),
                                        Curve(200, 0, 200, -60, 200, 0)};
    // A circle of radius 50 about (50, 50) in four quarters.
    const float k = 27.614237f;  // 50 * 0.5522847
    const std::vector<PathSegment> circle{Curve(100, 50, 100, 50 - k, 100, 50 + k), Curve(50, 100, 50 + k, 100, 50 - k, 100),
                                          Curve(0, 50, 0, 50 + k, 0, 50 - k), Curve(50, 0, 50 - k, 0, 50 + k, 0)};
    struct Row {
        CutCase c;
        int32_t expected;
    };
    const Row rows[] = {
        {{"arch crossed once", arch, false, {{{20, -10}, {35, 90}}}}, 1},
        {{"arch crossed twice by a level line", arch, false, {{{-10, 40}, {110, 40}}}}, 2},
        {{"arch crossed by two plumb lines and a level one", arch, false,
          {{{30, -10}, {30, 100}}, {{70, -10}, {70, 100}}, {{-10, 20}, {110, 20}}}},
         4},
        {{"arch touched at its top", arch, false, {{{0, 75}, {100, 75}}}}, 1},
        {{"S crossed three times", s, false, {{{-10, 50}, {210, 50}}}}, 3},
        {{"S crossed at its middle, the cutter 0.004 from both anchors", s, false,
          {{{-10.0033f, -4.9967f}, {210.0033f, 104.9967f}}}},
         1},
        {{"waves crossed through their joint", wave, false, {{{100, -10}, {100, 10}}}}, 0},
        {{"waves crossed 0.02 beside their joint", wave, false, {{{100.02f, -10}, {100.02f, 10}}}}, 1},
        {{"waves crossed just above their axis: the upper one twice", wave, false, {{{-10, 0.5f}, {210, 0.5f}}}}, 2},
        {{"circle crossed through its middle", circle, true, {{{-10, 40}, {110, 60}}}}, 2},
        {{"circle crossed through its first anchor", circle, true, {{{90, 50}, {110, 50}}}}, 0},
        {{"circle crossed by a cross", circle, true, {{{30, -10}, {30, 110}}, {{-10, 70}, {110, 70}}}}, 4},
    };
    for (const Row& row : rows) {
        bool doubtful = false;
        ASSERT_EQ(OracleAnchors(row.c.target, row.c.closed, row.c.cutters, doubtful), row.expected) << row.c.label;
        ASSERT_FALSE(doubtful) << row.c.label;
        for (int16_t precision = 1; precision <= 3; ++precision) ExpectCutOnTheCurve(row.c, precision, row.expected);
    }
}

// Random map-like curves: open lines and closed islands of a few smooth
// anchors (some only a fraction of a point apart), cut by 15 straight
// cutters across the sheet. Every written form lies on its original curve;
// the new anchors are the oracle's wherever rounding cannot decide.
TEST(Crossings, RandomCurvesCutWhereSubdivisionFindsTheCrossings) {
    std::mt19937 random(41);
    std::uniform_real_distribution<float> unit(0, 1);
    int compared = 0, anchors = 0;
    for (int round = 0; round < 10; ++round) {
        std::vector<std::pair<FloatPoint, FloatPoint>> cutters;
        for (int c = 0; c < 15; ++c)
            cutters.push_back({{unit(random) * 400, unit(random) * 400}, {unit(random) * 400, unit(random) * 400}});
        for (int t = 0; t < 20; ++t) {
            CutCase c{"round " + std::to_string(round) + " target " + std::to_string(t), {}, unit(random) < 0.3f, cutters};
            float x = 50 + unit(random) * 300, y = 50 + unit(random) * 300, heading = unit(random) * 6.2832f;
            const int count = 3 + static_cast<int>(unit(random) * 6);
            for (int a = 0; a < count; ++a) {
                const float step = unit(random) < 0.15f ? 0.05f + unit(random) : 20 + unit(random) * 60;
                heading += (unit(random) - 0.5f) * 2.5f;
                x += step * std::cos(heading);
                y += step * std::sin(heading);
                const float h = step * (0.2f + unit(random) * 0.5f), turn = (unit(random) - 0.5f) * 1.5f;
                const float hx = h * std::cos(heading + turn), hy = h * std::sin(heading + turn);
                c.target.push_back(Curve(x, y, x - hx, y - hy, x + hx, y + hy));
            }
            bool doubtful = false;
            const int32_t expected = OracleAnchors(c.target, c.closed, c.cutters, doubtful);
            if (!doubtful) {
                ++compared;
                anchors += expected;
            }
            ExpectCutOnTheCurve(c, static_cast<int16_t>(1 + t % 3), doubtful ? -1 : expected);
        }
    }
    EXPECT_GT(compared, 150);
    EXPECT_GT(anchors, 100);
}

// The curve search takes crossings up to 0.001 beyond a cutter's end; a
// cutter whose box misses the target's box cuts nothing all the same, also
// where the index hands its piece to the target's segments.
TEST(Crossings, ACutterWhoseBoxMissesTheTargetsCutsNothing) {
    // A curve leaving (0, 10) along its box's top side, 0.0003 below it at x = 0.3.
    const std::vector<PathSegment> curve{Curve(0, 10, 0, 10, 30, 10), Curve(100, 0, 70, 0, 100, 0)};
    struct Row {
        float start;
        int32_t expected;
    };
    for (const Row row : {Row{9.9999f, 1}, Row{10.0003f, 0}}) {
        CutterSet cutters;
        cutters.AddCutter(std::vector<PathSegment>{Corner(0.3f, row.start), Corner(0.3f, 20)}, false);
        const yorrin::PieceIndex index(cutters);
        std::vector<TargetPoint> points = yorrin::TargetPoints(curve, false);
        const IndexBox box = yorrin::TargetBox(points);
        ASSERT_EQ(box.maxY, 10.0f);
        EXPECT_EQ(yorrin::CutTarget(points, box, cutters, index, 3), row.expected) << row.start;
    }
}

// Far from the origin a float step is wider than the anchor tolerance: a
// crossing found again on the piece its own split left, one step from the
// new anchor, must not become an anchor of its own. Sheets of curves cut by
// straight cutters, at offsets where a step is 1/16 and 1 point: the new
// anchors are the exact crossings, each once, and no two anchors of a
// result lie within two steps of each other (no sliver piece), wherever
// the crossings lie clear of the anchors, of each other and of the cutters'
// ends.
struct FarSheetCount {
    int32_t expected = 0;
    bool doubtful = false;
};

// The exact crossings of a target with the cutters: each segment's,
// without those within 0.01 of its anchors, in order along it, those within
// 0.01 of the one before counting once. Doubtful where rounding to floats
// (steps of `step`) may decide.
FarSheetCount ExactFarAnchors(const std::vector<PathSegment>& target,
                              const std::vector<std::pair<FloatPoint, FloatPoint>>& cutters, double step) {
    FarSheetCount result;
    for (size_t k = 1; k < target.size(); ++k) {
        const PathSegment &s = target[k - 1], &e = target[k];
        const auto curve = oracle::CubicOf(s.anchor, s.out, e.in, e.anchor);
        std::vector<oracle::Crossing> all;
        for (const auto& [a, b] : cutters) {
            const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            for (const oracle::Crossing& x : oracle::Crossings(curve, a, b)) {
                // Curve pieces split in floats lie a few steps off the curve;
                // a crossing moves by that over the sine of its angle.
                const double clear = 3 * step / std::max<double>(x.sine, 0.05) + 0.02;
                if (std::fabs(x.along) < clear || std::fabs(x.along - length) < clear || x.sine < 0.05)
                    result.doubtful = true;
                const double ds = std::max(std::fabs(double(x.x) - s.anchor.x), std::fabs(double(x.y) - s.anchor.y));
                const double de = std::max(std::fabs(double(x.x) - e.anchor.x), std::fabs(double(x.y) - e.anchor.y));
                if (ds < clear || de < clear) result.doubtful = true;
                all.push_back(x);
            }
        }
        std::sort(all.begin(), all.end(), [](const auto& p, const auto& q) { return p.t < q.t; });
        for (size_t i = 1; i < all.size(); ++i) {
            const double clear = 3 * step / std::max<double>(std::min(all[i].sine, all[i - 1].sine), 0.05) + 0.02;
            if (std::max(std::fabs(double(all[i].x - all[i - 1].x)), std::fabs(double(all[i].y - all[i - 1].y))) < clear)
                result.doubtful = true;
        }
        result.expected += static_cast<int32_t>(all.size());
    }
    return result;
}

// Cuts the target; answers the anchors added (-1 when a sliver was made).
int32_t CutFar(const std::vector<PathSegment>& target, const std::vector<std::pair<FloatPoint, FloatPoint>>& lines,
               double step) {
    CutterSet cutters;
    for (const auto& [a, b] : lines) cutters.AddCutter(std::vector<PathSegment>{Corner(a.x, a.y), Corner(b.x, b.y)}, false);
    const yorrin::PieceIndex index(cutters);
    std::vector<TargetPoint> points = yorrin::TargetPoints(target, false);
    const int32_t added = yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 1);
    for (size_t k = 1; k < points.size(); ++k) {
        const FloatPoint p = points[k - 1].segment.anchor, q = points[k].segment.anchor;
        if (std::max(std::fabs(double(p.x) - q.x), std::fabs(double(p.y) - q.y)) <= 2 * step) return -1;
    }
    return added;
}

TEST(Crossings, FarFromTheOriginEachCrossingIsOneAnchor) {
    for (const double offset : {0.0, 1e6, 1e7}) {
        // The float step at the offset (1/64 at 0 stands for the tolerance).
        const double step = offset == 0 ? 1.0 / 64 : std::nextafter(float(offset), 1e30f) - float(offset);
        const auto at = [&](double x, double y) { return FloatPoint{float(offset + x), float(offset + y)}; };
        const auto curve = [&](double x, double y, double hx, double hy) {
            const FloatPoint a = at(x, y), in = at(x - hx, y - hy), out = at(x + hx, y + hy);
            return PathSegment{a, in, out, 0};
        };
        // One straight cutter crossing an arch twice.
        {
            const std::vector<PathSegment> arch{curve(0, 0, 0, 300), curve(1000, 0, 0, -300)};
            const std::vector<std::pair<FloatPoint, FloatPoint>> level{{at(-100, 120), at(1100, 120)}};
            EXPECT_EQ(CutFar(arch, level, step), 2) << "arch at " << offset;
        }
        std::mt19937 random(43);
        std::uniform_real_distribution<double> unit(0, 1);
        int compared = 0, anchors = 0;
        for (int round = 0; round < 3; ++round) {
            std::vector<std::pair<FloatPoint, FloatPoint>> cutters;
            for (int c = 0; c < 8; ++c)
                cutters.push_back({at(unit(random) * 2000, unit(random) * 2000), at(unit(random) * 2000, unit(random) * 2000)});
            for (int t = 0; t < 10; ++t) {
                std::vector<PathSegment> target;
                double x = 300 + unit(random) * 1400, y = 300 + unit(random) * 1400, heading = unit(random) * 6.2832;
                for (int a = 3 + static_cast<int>(unit(random) * 4); a > 0; --a) {
                    const double length = 100 + unit(random) * 300;
                    heading += (unit(random) - 0.5) * 2.5;
                    x += length * std::cos(heading);
                    y += length * std::sin(heading);
                    const double h = length * (0.2 + unit(random) * 0.5), turn = (unit(random) - 0.5) * 1.5;
                    target.push_back(curve(x, y, h * std::cos(heading + turn), h * std::sin(heading + turn)));
                }
                const FarSheetCount exact = ExactFarAnchors(target, cutters, step);
                const int32_t added = CutFar(target, cutters, step);
                if (exact.doubtful) continue;
                ++compared;
                anchors += exact.expected;
                EXPECT_EQ(added, exact.expected) << "offset " << offset << " round " << round << " target " << t;
            }
        }
        EXPECT_GT(compared, 15) << offset;
        EXPECT_GT(anchors, 15) << offset;
    }
}

TEST(Crossings, ACrossingOnAnAnchorDropsOnlyThatCrossing) {
    // The diagonal meets the arch first at its start anchor, then at (69.6, 69.6).
    const std::vector<PathSegment> arch{PathSegment{{0, 0}, {0, 0}, {0, 100}, 1},
                                        PathSegment{{100, 0}, {100, 100}, {100, 0}, 1}};
    CutterSet cutters;
    cutters.AddCutter(std::vector<PathSegment>{Corner(-10, -10), Corner(110, 110)}, false);
    const yorrin::PieceIndex index(cutters);
    std::vector<TargetPoint> points = yorrin::TargetPoints(arch, false);
    ASSERT_EQ(yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 3), 1);
    EXPECT_NEAR(points[1].segment.anchor.x, 69.6, 0.1);
    EXPECT_NEAR(points[1].segment.anchor.y, 69.6, 0.1);
}

TEST(Crossings, ACrossingOnAnAnchorAddsNothing) {
    CutterSet cutters;
    cutters.AddCutter(std::vector<PathSegment>{Corner(50.002f, -10), Corner(50.002f, 10)}, false);
    const yorrin::PieceIndex index(cutters);
    std::vector<TargetPoint> points =
        yorrin::TargetPoints(std::vector<PathSegment>{Corner(0, 0), Corner(50, 0), Corner(100, 0)}, false);
    EXPECT_EQ(yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 1), 0);
    EXPECT_EQ(points.size(), 3u);
}

// A square crossed by two vertical cutters, one through the side across its
// first anchor.
std::vector<TargetPoint> CutSquare(bool closed) {
    CutterSet cutters;
    cutters.AddCutter(std::vector<PathSegment>{Corner(30, -10), Corner(30, 110)}, false);
    const yorrin::PieceIndex index(cutters);
    std::vector<PathSegment> square{Corner(50, 0), Corner(100, 0), Corner(100, 100), Corner(0, 100), Corner(0, 0)};
    std::vector<TargetPoint> points = yorrin::TargetPoints(square, closed);
    EXPECT_EQ(yorrin::CutTarget(points, yorrin::TargetBox(points), cutters, index, 1), 2);
    return points;
}

TEST(WrittenForms, SplitOpenTargetsInThreeClosedInTwoThroughTheFirstAnchor) {
    // Open: the cutter crosses the top side and the closing side is missing,
    // so add a second cutter crossing the bottom's first segment.
    CutterSet cutters;
    cutters.AddCutter(std::vector<PathSegment>{Corner(30, -10), Corner(30, 110)}, false);
    cutters.AddCutter(std::vector<PathSegment>{Corner(70, -10), Corner(70, 10)}, false);
    const yorrin::PieceIndex index(cutters);
    std::vector<TargetPoint> open = yorrin::TargetPoints(
        std::vector<PathSegment>{Corner(50, 0), Corner(100, 0), Corner(100, 100), Corner(0, 100)}, false);
    ASSERT_EQ(yorrin::CutTarget(open, yorrin::TargetBox(open), cutters, index, 1), 2);
    const auto pieces = yorrin::SplitTarget(open, false);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 2u);  // (50,0) (70,0)
    EXPECT_EQ(pieces[1].front().anchor.x, 70.0f);
    EXPECT_EQ(pieces[1].back().anchor.x, 30.0f);
    EXPECT_EQ(pieces[2].back().anchor.x, 0.0f);

    const std::vector<TargetPoint> closed = CutSquare(true);
    const auto rings = yorrin::SplitTarget(closed, true);
    ASSERT_EQ(rings.size(), 2u);
    // The first runs from the top crossing round to the bottom one through
    // the first anchor (50, 0), which it holds once.
    const std::vector<PathSegment>& across = rings[1];
    int firstAnchor = 0;
    for (size_t k = 0; k < across.size(); ++k) {
        firstAnchor += across[k].anchor.x == 50 && across[k].anchor.y == 0;
        if (k > 0) {
            EXPECT_FALSE(across[k].anchor.x == across[k - 1].anchor.x && across[k].anchor.y == across[k - 1].anchor.y);
        }
    }
    EXPECT_EQ(firstAnchor, 1);
    EXPECT_EQ(rings[0].front().anchor.x, rings[1].back().anchor.x);
    EXPECT_EQ(rings[1].front().anchor.x, rings[0].back().anchor.x);
}

TEST(WrittenForms, AnUnsplitClosedTargetHasNoZeroLengthSegment) {
    const std::vector<TargetPoint> closed = CutSquare(true);
    const std::vector<PathSegment> whole = yorrin::WholeTarget(closed, true);
    ASSERT_EQ(whole.size(), 7u);  // five corners, two crossings, no closing copy
    for (size_t k = 0; k < whole.size(); ++k) {
        const PathSegment& next = whole[(k + 1) % whole.size()];
        EXPECT_FALSE(whole[k].anchor.x == next.anchor.x && whole[k].anchor.y == next.anchor.y) << k;
    }
}

TEST(IntersectParameters, BlockValuesAreClamped) {
    yorrin::IntersectParameters block{};
    std::memset(&block, 'x', sizeof block);
    for (auto [given, expected] : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {-7, 1}, {2, 2}, {9, 3}}) {
        block.bezierPrecision = given;
        const yorrin::IntersectParameters clamped = yorrin::ClampedParameters(block);
        EXPECT_EQ(clamped.bezierPrecision, expected);
        EXPECT_EQ(std::strlen(clamped.cutterLayerTitle), 100u);
    }
}

}  // namespace
