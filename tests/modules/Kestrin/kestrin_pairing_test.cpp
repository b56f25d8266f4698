// The filter's pairing of paths: continuity joins, branch attachments, and
// the indexed pass against a plain transcription that compares every path
// with every earlier one.
#include "kestrin.hpp"

#include "kestrin_plain.hpp"

#include <geometry/geometry.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using kestrin::AnchorRecord;
using kestrin::AnchorTable;
using kestrin::BuildBezierPath;
using kestrin::PairPaths;
using kestrin::PathRecord;
using kestrin::RunSettings;
using kestrin::SmoothPoint;

constexpr double kSnap = 0.02834647;  // 0.01 mm

RunSettings PairingSettings(bool continuity, bool branches, double s = 0.0, double snap = kSnap) {
    RunSettings r;
    r.smoothing = s;
    r.snapDistance = snap;
    r.continuity = continuity;
    r.branches = branches;
    return r;
}

struct PathSpec {
    std::vector<FloatPoint> points;
    bool closed;
};

AnchorTable TableOf(const std::vector<PathSpec>& specs) {
    AnchorTable table;
    for (const PathSpec& p : specs) table.AddPath(nullptr, p.points, p.closed);
    return table;
}

void ExpectCollinearOpposite(FloatPoint anchor, FloatPoint in, FloatPoint out) {
    const double ux = double(in.x) - anchor.x, uy = double(in.y) - anchor.y;
    const double vx = double(out.x) - anchor.x, vy = double(out.y) - anchor.y;
    // The sine of the angle between them, within the float rounding of the handles.
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    const double rounding = 2.4e-7 * std::max(std::fabs(anchor.x), std::fabs(anchor.y)) * (1 / lu + 1 / lv);
    EXPECT_LT(std::fabs(ux * vy - uy * vx) / (lu * lv), 1e-6 + rounding);
    EXPECT_LT(ux * vx + uy * vy, 0.0);
}

// ---- continuity -----------------------------------------------------------------------

TEST(KestrinContinuity, MeetingEndsEndAtTheirMidpointWithOneTangent) {
    AnchorTable table = TableOf({{{{0, 0}, {10, 0}, {20, 5}}, false}, {{{20.01f, 5.005f}, {30, 10}, {40, 10}}, false}});
    const RunSettings settings = PairingSettings(true, false);
    PairPaths(table, settings);
    ASSERT_EQ(table.junctions.size(), 1u);
    EXPECT_EQ(table.junctions[0].earlier, 2);
    EXPECT_EQ(table.junctions[0].later, 3);
    EXPECT_FLOAT_EQ(table.junctions[0].point.x, 20.005f);
    EXPECT_FLOAT_EQ(table.junctions[0].point.y, 5.0025f);

    const std::vector<PathSegment> a = BuildBezierPath(table, 0, settings);
    const std::vector<PathSegment> b = BuildBezierPath(table, 1, settings);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    const PathSegment& end = a[2];
    const PathSegment& start = b[0];
    EXPECT_EQ(std::memcmp(&end.anchor, &start.anchor, sizeof end.anchor), 0);
    EXPECT_FLOAT_EQ(end.anchor.x, 20.005f);
    // One tangent through the junction: the first path arrives along the
    // line on which the second leaves.
    ExpectCollinearOpposite(end.anchor, end.in, start.out);
    EXPECT_EQ(end.corner, 0);
    // The free ends keep their own tangents.
    EXPECT_EQ(a[0].in.x, a[0].anchor.x);
    EXPECT_EQ(b[2].out.x, b[2].anchor.x);
}

TEST(KestrinContinuity, EndsFartherApartThanTheSnappingDistanceStayApart) {
    AnchorTable table = TableOf({{{{0, 0}, {10, 0}}, false}, {{{10.03f, 0}, {20, 0}}, false}});
    PairPaths(table, PairingSettings(true, true));
    EXPECT_TRUE(table.junctions.empty());
    EXPECT_EQ(table.anchors[2].point.x, 10.03f);
}

TEST(KestrinContinuity, OneEndJoinsSeveralEndsAndRefersToTheLastJunction) {
    // Two ends 0.04 apart do not meet each other, but the later path's first
    // anchor lies within 0.02 of both.
    AnchorTable table = TableOf({{{{0, 0}, {9.98f, 0}}, false},
                                 {{{20, 0}, {10.02f, 0}}, false},
                                 {{{10, 0}, {10, 10}, {20, 20}}, false}});
    PairPaths(table, PairingSettings(true, false));
    ASSERT_EQ(table.junctions.size(), 2u);
    EXPECT_EQ(table.junctions[0].earlier, 1);
    EXPECT_EQ(table.junctions[0].later, 4);
    EXPECT_FLOAT_EQ(table.junctions[0].point.x, 9.99f);
    EXPECT_EQ(table.junctions[1].earlier, 3);
    EXPECT_EQ(table.junctions[1].later, 4);
    EXPECT_FLOAT_EQ(table.junctions[1].point.x, 10.01f);
    EXPECT_EQ(table.anchors[4].junction, 1);
    EXPECT_EQ(table.anchors[4].endMark, 1);
    EXPECT_EQ(table.anchors[1].junction, 0);
    EXPECT_EQ(table.anchors[1].endMark, -1);
    EXPECT_EQ(table.anchors[3].endMark, -1);
}

// ---- branches -------------------------------------------------------------------------

TEST(KestrinBranches, AnEndOnAnInteriorAnchorIsPlacedOnItOrOnItsSmoothedPosition) {
    // The tributary (later) ends at the main river's bend.
    const std::vector<PathSpec> specs = {{{{0, 0}, {10, 0}, {20, 10}}, false}, {{{5, 10}, {8, 5}, {10.01f, 0.01f}}, false}};
    for (const double s : {0.0, 1.0}) {
        AnchorTable table = TableOf(specs);
        PairPaths(table, PairingSettings(false, true, s));
        const FloatPoint end = table.anchors[5].point;
        const auto [x, y] = SmoothPoint(s, {0, 0}, {10, 0}, {20, 10});
        EXPECT_EQ(end.x, static_cast<float>(x)) << s;
        EXPECT_EQ(end.y, static_cast<float>(y)) << s;
        if (s == 0.0) {
            EXPECT_EQ(end.x, 10.0f);
        } else {
            EXPECT_NEAR(end.y, 1.767767, 1e-5);
        }
        EXPECT_EQ(table.anchors[1].point.x, 10.0f);  // the main river does not move
    }
    // Interior points meeting interior points are left alone, and so are two ends.
    AnchorTable table = TableOf({{{{0, 0}, {10, 0}, {20, 0}}, false},
                                 {{{10, -5}, {10, 0}, {10, 5}}, false},
                                 {{{20, 0}, {25, 5}}, false}});
    PairPaths(table, PairingSettings(false, true, 1.0));
    EXPECT_EQ(table.anchors[4].point.y, 0.0f);
    EXPECT_EQ(table.anchors[6].point.x, 20.0f);
}

TEST(KestrinBranches, AnEarlierEndOnALaterPathsPointMovesToThatPointsSmoothedPosition) {
    // The earlier path's end lies on an anchor of the later closed lake
    // outline; the lake's first anchor takes its last as the neighbour before.
    const std::vector<FloatPoint> lake = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
    for (const double s : {0.0, 0.5}) {
        AnchorTable table = TableOf({{{{-20, -20}, {10.01f, -0.01f}}, false}, {lake, true}});
        PairPaths(table, PairingSettings(false, true, s));
        const auto [x, y] = SmoothPoint(s, lake[3], lake[0], lake[1]);
        EXPECT_EQ(table.anchors[1].point.x, static_cast<float>(x)) << s;
        EXPECT_EQ(table.anchors[1].point.y, static_cast<float>(y)) << s;
    }
}

TEST(KestrinBranches, ANeighbourBehindAJunctionStandsForTheJunctionPoint) {
    // The later path's last anchor joins path 0's end at (20.005, 10); its
    // middle anchor (10, 0) takes path 1's end, smoothed with that junction
    // as its neighbour.
    AnchorTable table = TableOf({{{{30, 20}, {20.01f, 10}}, false},
                                 {{{10, 10}, {10, 0.01f}}, false},
                                 {{{0, 0}, {10, 0}, {20, 10}}, false}});
    PairPaths(table, PairingSettings(true, true, 1.0));
    ASSERT_EQ(table.junctions.size(), 1u);
    const FloatPoint junction = table.junctions[0].point;
    EXPECT_FLOAT_EQ(junction.x, 20.005f);
    const auto [x, y] = SmoothPoint(1.0, {0, 0}, {10, 0}, junction);
    EXPECT_EQ(table.anchors[3].point.x, static_cast<float>(x));
    EXPECT_EQ(table.anchors[3].point.y, static_cast<float>(y));
    EXPECT_GT(table.anchors[3].point.y, 1.0f);  // inside the bend, near the river
    EXPECT_LT(table.anchors[3].point.x, 10.0f);
}

// ---- against the plain method ---------------------------------------------------------

// Paths on a coarse lattice whose anchors are nudged around the snapping
// distance, so that ends and points meet, meet several others, or just miss.
AnchorTable RandomTable(LinearCongruentialGenerator& random, double snap) {
    const double nudges[] = {0.0, 0.25, -0.5, 1.0, -1.0, 1.25};  // in units of the snapping distance
    AnchorTable table;
    const int paths = 2 + static_cast<int>(random.Next() % 14);
    for (int p = 0; p < paths; ++p) {
        const int n = 1 + static_cast<int>(random.Next() % 7);
        const bool closed = random.Next() % 4 == 0;
        std::vector<FloatPoint> points;
        int x = static_cast<int>(random.Next() % 5), y = static_cast<int>(random.Next() % 5);
        for (int i = 0; i < n; ++i) {
            points.push_back({static_cast<float>(x * 3 + nudges[random.Next() % 6] * snap),
                              static_cast<float>(y * 3 + nudges[random.Next() % 6] * snap)});
            x = (x + 1 + static_cast<int>(random.Next() % 3)) % 5;
            y = (y + static_cast<int>(random.Next() % 3)) % 5;
        }
        table.AddPath(nullptr, points, closed);
    }
    return table;
}

bool SameTables(const AnchorTable& a, const AnchorTable& b, std::string& why) {
    if (a.junctions.size() != b.junctions.size()) {
        why = "junction count " + std::to_string(a.junctions.size()) + " vs " + std::to_string(b.junctions.size());
        return false;
    }
    for (size_t j = 0; j < a.junctions.size(); ++j)
        if (a.junctions[j].earlier != b.junctions[j].earlier || a.junctions[j].later != b.junctions[j].later ||
            std::memcmp(&a.junctions[j].point, &b.junctions[j].point, sizeof(FloatPoint)) != 0) {
            why = "junction " + std::to_string(j);
            return false;
        }
    for (size_t i = 0; i < a.anchors.size(); ++i)
        if (std::memcmp(&a.anchors[i].point, &b.anchors[i].point, sizeof(FloatPoint)) != 0 ||
            a.anchors[i].junction != b.anchors[i].junction || a.anchors[i].endMark != b.anchors[i].endMark) {
            why = "anchor " + std::to_string(i);
            return false;
        }
    return true;
}

TEST(KestrinPairing, IndexedPairingGivesThePlainResultsBitForBit) {
    LinearCongruentialGenerator random(77);
    int joined = 0, moved = 0;
    for (int round = 0; round < 600; ++round) {
        const double snap = round % 3 == 0 ? 0.5 : kSnap;
        const double s = static_cast<double>(round % 3) * 0.5;
        const RunSettings settings = PairingSettings(round % 4 != 1, round % 4 != 2, s, snap);
        AnchorTable indexed = RandomTable(random, snap);
        AnchorTable expected = indexed;
        const AnchorTable before = indexed;
        PairPaths(indexed, settings);
        plain::PairPaths(expected, settings);
        std::string why;
        ASSERT_TRUE(SameTables(indexed, expected, why)) << "round " << round << ": " << why;
        joined += indexed.junctions.empty() ? 0 : 1;
        std::string unchanged;
        moved += SameTables(indexed, before, unchanged) ? 0 : 1;
        // The rebuilt paths follow from the table.
        for (size_t p = 0; p < indexed.paths.size(); ++p)
            EXPECT_EQ(BuildBezierPath(indexed, static_cast<int32_t>(p), settings).size(),
                      static_cast<size_t>(indexed.paths[p].count));
    }
    EXPECT_GT(joined, 100);
    EXPECT_GT(moved, 200);
}

// Hubs: many paths drawn from one point (an end exactly on it, or nudged by
// a part of the snapping distance or just beyond it), either way round, some
// passing through it with an interior anchor, and far ends crowded along a
// line at steps around the snapping distance.
AnchorTable HubTable(LinearCongruentialGenerator& random, double snap) {
    const double nudges[] = {0.0, 0.0, 0.0, 0.25, -0.5, 1.0, 1.25};  // in units of the snapping distance
    const FloatPoint hub{5, 5};
    AnchorTable table;
    const int paths = 10 + static_cast<int>(random.Next() % 50);
    for (int p = 0; p < paths; ++p) {
        const auto nudge = [&] { return static_cast<float>(nudges[random.Next() % 7] * snap); };
        const FloatPoint near{hub.x + nudge(), hub.y + nudge()};
        const FloatPoint far{static_cast<float>(8 + (random.Next() % 40) * 0.5 * snap), static_cast<float>(9 + random.Next() % 2)};
        std::vector<FloatPoint> points;
        if (random.Next() % 5 == 0)
            points = {{near.x - 3, near.y}, near, far};  // through the hub
        else if (random.Next() % 3 == 0)
            points = {far, {far.x - 1, far.y - 2}, near};
        else
            points = {near, far};
        table.AddPath(nullptr, points, false);
    }
    return table;
}

TEST(KestrinPairing, HubsOfManyEndsGiveThePlainResultsBitForBit) {
    LinearCongruentialGenerator random(91);
    for (int round = 0; round < 60; ++round) {
        const double snap = round % 2 == 0 ? 0.5 : kSnap;
        const RunSettings settings =
            PairingSettings(round % 3 != 1, round % 3 != 2, static_cast<double>(round % 3) * 0.5, snap);
        AnchorTable indexed = HubTable(random, snap);
        AnchorTable expected = indexed;
        PairPaths(indexed, settings);
        plain::PairPaths(expected, settings);
        std::string why;
        ASSERT_TRUE(SameTables(indexed, expected, why)) << "round " << round << ": " << why;
    }
}

}  // namespace
