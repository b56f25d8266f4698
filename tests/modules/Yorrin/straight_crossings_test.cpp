// Straight target segments against straight cutter pieces, checked against
// an exact segment intersection written here: the coordinates (floats) are
// scaled by a power of two to integers, the sides and the meeting test are
// decided in 128-bit integers, and the crossing point is formed in long
// double from those exact values.
#include "yorrin.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

using yorrin::CutterSet;
using yorrin::TargetPoint;

using Int128 = __int128;

using testsupport::Corner;

// ---- the oracle -------------------------------------------------------------------

// The smallest power of two that makes every value an integer.
int ScaleFor(std::initializer_list<float> values) {
    int scale = 0;
    for (float v : values) {
        if (v == 0.0f) continue;
        int exponent = 0;
        std::frexp(v, &exponent);
        // v = m * 2^(exponent - 24) with an integer m.
        scale = std::max(scale, 24 - exponent);
    }
    return scale;
}

struct Lattice {
    int scale;
    Int128 Of(float v) const { return static_cast<Int128>(std::ldexp(static_cast<long double>(v), scale)); }
};

struct IntPoint {
    Int128 x, y;
};

Int128 Side(IntPoint a, IntPoint b, IntPoint c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
int Sign(Int128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

struct ExactCrossing {
    bool exists = false;
    long double x = 0, y = 0;
};

// Where the cutter piece p-q meets the target segment a-b. Along one line,
// the piece's start when it lies on the target (as the segment routine of
// the plug-ins answers for collinear segments).
ExactCrossing Exact(FloatPoint p, FloatPoint q, FloatPoint a, FloatPoint b) {
    const Lattice l{ScaleFor({p.x, p.y, q.x, q.y, a.x, a.y, b.x, b.y})};
    const IntPoint P{l.Of(p.x), l.Of(p.y)}, Q{l.Of(q.x), l.Of(q.y)}, A{l.Of(a.x), l.Of(a.y)}, B{l.Of(b.x), l.Of(b.y)};
    for (const IntPoint& v : {P, Q, A, B}) {
        // The products must stay within 128 bits.
        EXPECT_LT(v.x < 0 ? -v.x : v.x, Int128(1) << 60);
        EXPECT_LT(v.y < 0 ? -v.y : v.y, Int128(1) << 60);
    }
    const int sp = Sign(Side(A, B, P)), sq = Sign(Side(A, B, Q));
    const Int128 da = Side(P, Q, A), db = Side(P, Q, B);
    ExactCrossing result;
    if (sp * sq > 0 || Sign(da) * Sign(db) > 0) return result;
    if (sp == 0 && sq == 0) {
        // One line (or a piece of no length on the target's line).
        const bool within = std::min(A.x, B.x) <= P.x && P.x <= std::max(A.x, B.x) && std::min(A.y, B.y) <= P.y &&
                            P.y <= std::max(A.y, B.y);
        if (within) result = {true, p.x, p.y};
        return result;
    }
    if (da == db) return result;  // a target of no length off the piece's line: apart
    const long double s = static_cast<long double>(da) / static_cast<long double>(da - db);
    result.exists = true;
    result.x = a.x + (static_cast<long double>(b.x) - a.x) * s;
    result.y = a.y + (static_cast<long double>(b.y) - a.y) * s;
    return result;
}

// The anchor a crossing would become (the nearest floats) within 0.01 of
// an anchor on both axes: such a crossing adds nothing.
bool NearAnchor(long double x, long double y, FloatPoint anchor) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    return std::fabs(double(fx) - anchor.x) <= 0.01 && std::fabs(double(fy) - anchor.y) <= 0.01;
}

// How far a float may lie from the exact value it rounds: half its step.
long double HalfStep(long double v) {
    const float f = static_cast<float>(std::fabs(v));
    return 0.5L * (std::nextafter(f, INFINITY) - f) * (1 + 1e-6L);
}

// ---- running the module -------------------------------------------------------------

struct Cut {
    int32_t added;
    std::vector<TargetPoint> points;
};

Cut CutBy(const std::vector<FloatPoint>& target, const std::vector<std::vector<FloatPoint>>& cutters) {
    CutterSet set;
    for (const auto& cutter : cutters) {
        std::vector<PathSegment> segments;
        for (const FloatPoint& c : cutter) segments.push_back(Corner(c.x, c.y));
        set.AddCutter(segments, false);
    }
    const yorrin::PieceIndex index(set);
    std::vector<PathSegment> segments;
    for (const FloatPoint& t : target) segments.push_back(Corner(t.x, t.y));
    Cut cut{0, yorrin::TargetPoints(segments, false)};
    cut.added = yorrin::CutTarget(cut.points, yorrin::TargetBox(cut.points), set, index, 1);
    return cut;
}

std::vector<FloatPoint> Inserted(const Cut& cut) {
    std::vector<FloatPoint> anchors;
    for (const TargetPoint& p : cut.points)
        if (p.inserted) anchors.push_back(p.segment.anchor);
    return anchors;
}

// The crossings a cut should add, by the oracle: each original segment
// against every cutter piece, those near the segment's anchors left out,
// one for each place.
std::vector<ExactCrossing> Expected(const std::vector<FloatPoint>& target,
                                    const std::vector<std::vector<FloatPoint>>& cutters) {
    std::vector<ExactCrossing> all;
    for (size_t k = 1; k < target.size(); ++k) {
        std::vector<ExactCrossing> here;
        for (const auto& cutter : cutters)
            for (size_t j = 1; j < cutter.size(); ++j) {
                const ExactCrossing c = Exact(cutter[j - 1], cutter[j], target[k - 1], target[k]);
                if (!c.exists || NearAnchor(c.x, c.y, target[k - 1]) || NearAnchor(c.x, c.y, target[k])) continue;
                const bool seen = std::any_of(here.begin(), here.end(),
                                              [&](const ExactCrossing& h) { return h.x == c.x && h.y == c.y; });
                if (!seen) here.push_back(c);
            }
        all.insert(all.end(), here.begin(), here.end());
    }
    return all;
}

// Every expected crossing has its own inserted anchor within float rounding
// of it, and nothing else is inserted.
void ExpectTheExactCrossings(const std::vector<FloatPoint>& target, const std::vector<std::vector<FloatPoint>>& cutters,
                             const std::string& label) {
    const std::vector<ExactCrossing> expected = Expected(target, cutters);
    const Cut cut = CutBy(target, cutters);
    std::vector<FloatPoint> inserted = Inserted(cut);
    EXPECT_EQ(cut.added, static_cast<int32_t>(expected.size())) << label;
    ASSERT_EQ(inserted.size(), expected.size()) << label;
    for (const ExactCrossing& c : expected) {
        const auto match = std::find_if(inserted.begin(), inserted.end(), [&](const FloatPoint& h) {
            return std::fabs(h.x - c.x) <= HalfStep(c.x) && std::fabs(h.y - c.y) <= HalfStep(c.y);
        });
        ASSERT_NE(match, inserted.end()) << label << ": no anchor at (" << double(c.x) << ", " << double(c.y) << ")";
        inserted.erase(match);
    }
}

// ---- hand cases --------------------------------------------------------------------

TEST(StraightCrossings, ACutterEndingOnTheTargetCrossesItThere) {
    struct Row {
        std::string label;
        std::vector<FloatPoint> target, cutter;
        FloatPoint at;
    };
    const Row rows[] = {
        {"plumb cutter ending on a slanted target", {{100, 100}, {300, 120}}, {{200, 200}, {200, 110}}, {200, 110}},
        {"plumb cutter starting on a slanted target", {{100, 100}, {300, 120}}, {{200, 110}, {200, 200}}, {200, 110}},
        {"level cutter ending on a target of slope 0.1", {{100, 300}, {300, 320}}, {{0, 310}, {200, 310}}, {200, 310}},
        {"level cutter ending on a plumb target", {{50, 0}, {50, 100}}, {{0, 40}, {50, 40}}, {50, 40}},
        {"slanted cutter ending on a level target", {{0, 7}, {100, 7}}, {{10, 50}, {33.25f, 7}}, {33.25f, 7}},
    };
    for (const Row& row : rows) {
        const Cut cut = CutBy(row.target, {row.cutter});
        ASSERT_EQ(Inserted(cut).size(), 1u) << row.label;
        EXPECT_EQ(Inserted(cut)[0].x, row.at.x) << row.label;
        EXPECT_EQ(Inserted(cut)[0].y, row.at.y) << row.label;
        ExpectTheExactCrossings(row.target, {row.cutter}, row.label);
    }
}

TEST(StraightCrossings, ShallowCrossingsOfALevelTargetLieOnIt) {
    // Cutters through (213.7, 100) at shallow angles: the anchor is the
    // exact crossing of the float segments, rounded, and lies on the
    // target's line.
    const std::vector<FloatPoint> target{{0, 100}, {400, 100}};
    for (const double degrees : {10.0, 5.0, 2.0, 1.0, 0.8, 0.6, 0.1}) {
        const double t = degrees * 3.14159265358979 / 180, length = 150;
        const std::vector<FloatPoint> cutter{
            {float(213.7 - length * std::cos(t)), float(100 - length * std::sin(t))},
            {float(213.7 + length * std::cos(t)), float(100 + length * std::sin(t))}};
        const std::string label = std::to_string(degrees) + " degrees";
        const Cut cut = CutBy(target, {cutter});
        ASSERT_EQ(Inserted(cut).size(), 1u) << label;
        EXPECT_EQ(Inserted(cut)[0].y, 100.0f) << label;
        EXPECT_NEAR(Inserted(cut)[0].x, 213.7, 0.001) << label;
        ExpectTheExactCrossings(target, {cutter}, label);
    }
}

TEST(StraightCrossings, FarFromTheOriginNoCrossingIsLost) {
    // An L-shaped target, a plumb, a level and a diagonal cutter: four
    // crossings at whole points, also shifted by 1e6 and 1e7.
    for (const float shift : {0.0f, 1e6f, 1e7f}) {
        auto at = [&](float x, float y) { return FloatPoint{shift + x, shift + y}; };
        const std::vector<FloatPoint> target{at(0, 100), at(0, 0), at(100, 0)};
        const std::vector<std::vector<FloatPoint>> cutters{{at(50, -10), at(50, 110)},
                                                           {at(-10, 50), at(40, 50)},
                                                           {at(-20, 80), at(80, -20)}};
        const std::string label = "shift " + std::to_string(shift);
        const Cut cut = CutBy(target, cutters);
        std::vector<FloatPoint> inserted = Inserted(cut);
        ASSERT_EQ(inserted.size(), 4u) << label;
        const FloatPoint expected[] = {at(0, 60), at(0, 50), at(50, 0), at(60, 0)};  // along the target
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(inserted[k].x, expected[k].x) << label << " " << k;
            EXPECT_EQ(inserted[k].y, expected[k].y) << label << " " << k;
        }
        ExpectTheExactCrossings(target, cutters, label);
    }
}

TEST(StraightCrossings, APlumbCutterBesideACornersSideCrossesNothing) {
    // The cutter runs 0.005 beside the plumb side, never touching it; where
    // it crosses the level side it lies within 0.01 of the corner.
    int rows = 0;
    for (const float side : {300.0f, -100.0f})          // the plumb side runs up or down from the corner
        for (const float x : {299.995f, 300.005f})      // the cutter on either side of it
            for (const bool reversed : {false, true}) {
                std::vector<FloatPoint> target{{100, 100}, {300, 100}, {300, side}};
                if (reversed) std::reverse(target.begin(), target.end());
                const std::vector<FloatPoint> cutter{{x, 100 - 150}, {x, 100 + 150}};
                const std::string label = "side to " + std::to_string(side) + ", cutter at " + std::to_string(x);
                const Cut cut = CutBy(target, {cutter});
                EXPECT_EQ(cut.added, 0) << label;
                EXPECT_EQ(cut.points.size(), 3u) << label;
                ExpectTheExactCrossings(target, {cutter}, label);
                ++rows;
            }
    EXPECT_EQ(rows, 8);
}

TEST(StraightCrossings, ACutterAlongTheTargetGivesItsStartWhereThatLiesOnIt) {
    const std::vector<FloatPoint> target{{0, 0}, {100, 50}};
    struct Row {
        std::string label;
        std::vector<FloatPoint> cutter;
        size_t anchors;
    };
    const Row rows[] = {
        {"start inside, end beyond", {{40, 20}, {140, 70}}, 1},
        {"start beyond, end inside", {{140, 70}, {40, 20}}, 0},
        {"both inside", {{20, 10}, {60, 30}}, 1},
        {"apart along the line", {{120, 60}, {140, 70}}, 0},
        {"parallel, beside", {{20, 10.5f}, {60, 30.5f}}, 0},
        {"no length, on the target", {{60, 30}, {60, 30}}, 1},
        {"no length, beside", {{60, 30.25f}, {60, 30.25f}}, 0},
    };
    for (const Row& row : rows) {
        const Cut cut = CutBy(target, {row.cutter});
        ASSERT_EQ(Inserted(cut).size(), row.anchors) << row.label;
        if (row.anchors == 1) {
            EXPECT_EQ(Inserted(cut)[0].x, row.cutter[0].x) << row.label;
            EXPECT_EQ(Inserted(cut)[0].y, row.cutter[0].y) << row.label;
        }
        ExpectTheExactCrossings(target, {row.cutter}, row.label);
    }
}

// ---- random segments ---------------------------------------------------------------

// Coordinates on a lattice of step `unit` around `origin`, which floats hold
// exactly, far from the origin included.
struct Sheet {
    double origin, unit;
    int reach;  // lattice steps either side
};
constexpr Sheet kSheets[] = {{0, 1.0 / 64, 32000}, {0, 1.0 / 1024, 4000}, {1000, 1.0 / 64, 32000},
                             {1e6, 1.0 / 16, 8000}, {1e7, 1.0, 500}, {-1e7, 1.0, 500}};

struct Shapes {
    int tJunctions = 0, sharedEnds = 0, alongTheLine = 0, levelOrPlumb = 0, crossings = 0, misses = 0;
};

// One target segment and one cutter piece: a random general, level or
// plumb target a + n·d and a cutter that crosses it anywhere, ends or starts
// on it (T-junctions, also at a lattice point one step beside it), shares an
// end with it, runs along its line, or has no length.
void RandomPair(LinearCongruentialGenerator& random, const Sheet& sheet, std::vector<FloatPoint>& target,
                std::vector<FloatPoint>& cutter, Shapes& shapes) {
    auto draw = [&](int reach) { return static_cast<int>(random.Next() % (2 * reach + 1)) - reach; };
    auto point = [&](long kx, long ky) {
        return FloatPoint{float(sheet.origin + sheet.unit * double(kx)), float(sheet.origin + sheet.unit * double(ky))};
    };
    const int reach = sheet.reach / 2;
    const long ax = draw(reach), ay = draw(reach);
    const int n = 1 + static_cast<int>(random.Next() % 8);
    long dx = draw(reach / 8), dy = draw(reach / 8);
    const int targetKind = static_cast<int>(random.Next() % 4);
    if (targetKind == 1) dy = 0;  // level
    if (targetKind == 2) dx = 0;  // plumb
    if (dx == 0 && dy == 0) dx = 1;
    auto on = [&](long j) { return point(ax + j * dx, ay + j * dy); };
    auto anywhere = [&] { return point(draw(sheet.reach), draw(sheet.reach)); };
    target = {on(0), on(n)};
    if (targetKind == 1 || targetKind == 2) ++shapes.levelOrPlumb;

    const long j = 1 + static_cast<long>(random.Next() % static_cast<uint32_t>(std::max(1, n - 1)));
    FloatPoint p = anywhere(), q = anywhere();
    switch (random.Next() % 9) {
        case 0:
        case 1:
            break;  // anywhere
        case 2: {  // level or plumb, through the target's box
            const FloatPoint m = on(j);
            if (random.Next() % 2)
                p.y = q.y = m.y;
            else
                p.x = q.x = m.x;
            ++shapes.levelOrPlumb;
            break;
        }
        case 3:  // ending on the target
            q = on(j);
            if (random.Next() % 2) p.y = q.y;  // a level one
            ++shapes.tJunctions;
            break;
        case 4:  // starting on the target
            p = on(j);
            if (random.Next() % 2) q.x = p.x;  // a plumb one
            ++shapes.tJunctions;
            break;
        case 5: {  // ending one lattice step beside it, in x or in y
            const long step = random.Next() % 2 ? 1 : -1;
            q = random.Next() % 2 ? point(ax + j * dx + step, ay + j * dy) : point(ax + j * dx, ay + j * dy + step);
            break;
        }
        case 6:  // sharing an end
            (random.Next() % 2 ? p : q) = on(random.Next() % 2 ? 0 : n);
            ++shapes.sharedEnds;
            break;
        case 7:  // along the target's line
            p = on(draw(n + 3) + n / 2);
            q = on(draw(n + 3) + n / 2);
            ++shapes.alongTheLine;
            break;
        default:  // no length
            p = q = random.Next() % 2 ? on(j) : anywhere();
            break;
    }
    cutter = {p, q};
}

TEST(StraightCrossings, RandomSegmentsCrossExactlyWhereTheyShareAPoint) {
    LinearCongruentialGenerator random(40);
    Shapes shapes;
    int compared = 0;
    for (int round = 0; round < 30000; ++round) {
        const Sheet& sheet = kSheets[round % std::size(kSheets)];
        std::vector<FloatPoint> target, cutter;
        RandomPair(random, sheet, target, cutter, shapes);
        const ExactCrossing c = Exact(cutter[0], cutter[1], target[0], target[1]);
        // Where the crossing lies about 0.01 from an anchor, the rounding to
        // floats may decide whether it counts.
        bool doubtful = false;
        if (c.exists)
            for (const FloatPoint& anchor : target) {
                const long double d = std::max(std::fabs(c.x - anchor.x), std::fabs(c.y - anchor.y));
                doubtful = doubtful || std::fabs(d - 0.01L) < 1e-4L;
            }
        if (c.exists) ++shapes.crossings;
        else ++shapes.misses;
        if (doubtful) continue;
        ++compared;
        char label[300];
        std::snprintf(label, sizeof label, "round %d: target (%.9g, %.9g) (%.9g, %.9g), cutter (%.9g, %.9g) (%.9g, %.9g)",
                      round, target[0].x, target[0].y, target[1].x, target[1].y, cutter[0].x, cutter[0].y,
                      cutter[1].x, cutter[1].y);
        ExpectTheExactCrossings(target, {cutter}, label);
        if (testing::Test::HasFatalFailure()) return;
    }
    // The fixture does what it is for.
    EXPECT_GT(compared, 29000);
    EXPECT_GT(shapes.tJunctions, 5000);
    EXPECT_GT(shapes.sharedEnds, 2000);
    EXPECT_GT(shapes.alongTheLine, 2000);
    EXPECT_GT(shapes.levelOrPlumb, 15000);
    EXPECT_GT(shapes.crossings, 8000);
    EXPECT_GT(shapes.misses, 8000);
}

// Random targets of several straight segments (level, plumb and slanted
// ones) cut by several cutters of a few pieces, some ending on the target,
// on every sheet: as many anchors as the oracle's crossings and each within
// float rounding of its crossing, wherever the crossings lie clear of each
// other and of the anchors (a later crossing is found on the piece that an
// earlier one left, whose end is rounded).
TEST(StraightCrossings, RandomStraightNetworksGetTheExactCrossings) {
    LinearCongruentialGenerator random(41);
    int compared = 0, anchors = 0, tEnds = 0;
    for (int round = 0; round < 4000; ++round) {
        const Sheet& sheet = kSheets[round % std::size(kSheets)];
        auto draw = [&](int reach) { return static_cast<int>(random.Next() % (2 * reach + 1)) - reach; };
        auto point = [&](long kx, long ky) {
            return FloatPoint{float(sheet.origin + sheet.unit * double(kx)),
                              float(sheet.origin + sheet.unit * double(ky))};
        };
        const int reach = sheet.reach / 4;
        // The target: a walk of level, plumb and slanted steps.
        std::vector<FloatPoint> target;
        std::vector<std::pair<long, long>> lattice;
        long x = draw(reach), y = draw(reach);
        const int count = 3 + static_cast<int>(random.Next() % 4);
        for (int k = 0; k < count; ++k) {
            target.push_back(point(x, y));
            lattice.push_back({x, y});
            const int kind = static_cast<int>(random.Next() % 3);
            const long sx = kind == 2 ? 0 : draw(reach / 2), sy = kind == 1 ? 0 : draw(reach / 2);
            x += sx == 0 && sy == 0 ? 1 : sx;
            y += sy;
        }
        // Cutters: polylines of two or three pieces; the last anchor of some
        // lies on a target segment (at a lattice point of it, when it has one
        // between its anchors).
        std::vector<std::vector<FloatPoint>> cutters;
        const int cutterCount = 2 + static_cast<int>(random.Next() % 4);
        for (int c = 0; c < cutterCount; ++c) {
            std::vector<FloatPoint> cutter;
            const int points = 2 + static_cast<int>(random.Next() % 2);
            for (int k = 0; k < points; ++k) cutter.push_back(point(draw(reach * 2), draw(reach * 2)));
            if (random.Next() % 3 == 0) {
                const size_t s = 1 + random.Next() % (lattice.size() - 1);
                const long ex = lattice[s].first - lattice[s - 1].first, ey = lattice[s].second - lattice[s - 1].second;
                const long g = std::max(1L, std::gcd(std::labs(ex), std::labs(ey)));
                const long step = 1 + static_cast<long>(random.Next() % static_cast<uint32_t>(g));
                cutter.back() = point(lattice[s - 1].first + ex / g * step, lattice[s - 1].second + ey / g * step);
            }
            if (random.Next() % 3 == 0) cutter.front().y = cutter[1].y;  // a level first piece
            cutters.push_back(cutter);
        }
        const std::vector<ExactCrossing> expected = Expected(target, cutters);
        // Clear: farther apart than 0.05 and a few float steps (a step is
        // 1 at 1e7).
        bool doubtful = false;
        for (size_t i = 0; i < expected.size(); ++i) {
            const ExactCrossing& c = expected[i];
            const long double clear = 0.05L + 8 * HalfStep(std::max(std::fabs(c.x), std::fabs(c.y)));
            for (size_t k = i + 1; k < expected.size(); ++k)
                doubtful = doubtful ||
                           (std::fabs(c.x - expected[k].x) < clear && std::fabs(c.y - expected[k].y) < clear);
            for (const FloatPoint& t : target)
                doubtful = doubtful || (std::fabs(c.x - t.x) < clear && std::fabs(c.y - t.y) < clear);
        }
        if (doubtful) continue;
        ++compared;
        anchors += static_cast<int>(expected.size());
        for (const ExactCrossing& c : expected)
            for (const auto& cutter : cutters)
                tEnds += c.x == cutter.back().x && c.y == cutter.back().y;
        const Cut cut = CutBy(target, cutters);
        std::vector<FloatPoint> inserted = Inserted(cut);
        std::string label = "round " + std::to_string(round) + ": target";
        char text[64];
        for (const FloatPoint& t : target) {
            std::snprintf(text, sizeof text, " (%.9g, %.9g)", t.x, t.y);
            label += text;
        }
        for (const auto& cutter : cutters) {
            label += "; cutter";
            for (const FloatPoint& c : cutter) {
                std::snprintf(text, sizeof text, " (%.9g, %.9g)", c.x, c.y);
                label += text;
            }
        }
        label += "; inserted";
        for (const FloatPoint& h : inserted) {
            std::snprintf(text, sizeof text, " (%.9g, %.9g)", h.x, h.y);
            label += text;
        }
        ASSERT_EQ(inserted.size(), expected.size()) << label;
        for (const ExactCrossing& c : expected) {
            // On the piece left by an earlier crossing, the rounding of its
            // end may move a shallow crossing along the cutter by a few steps.
            const auto match = std::find_if(inserted.begin(), inserted.end(), [&](const FloatPoint& h) {
                return std::fabs(h.x - c.x) <= 8 * HalfStep(c.x) && std::fabs(h.y - c.y) <= 8 * HalfStep(c.y);
            });
            ASSERT_NE(match, inserted.end()) << label << ": (" << double(c.x) << ", " << double(c.y) << ")";
            inserted.erase(match);
        }
    }
    EXPECT_GT(compared, 2000) << compared;
    EXPECT_GT(anchors, 3000) << anchors;
    EXPECT_GT(tEnds, 300) << tEnds;
}

}  // namespace
