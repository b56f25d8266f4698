// The two passes on one path's segments, without a host: the hand-computed
// handles of the documented examples, the mode tests, which anchors count
// as selected, merging and closing, corner flags and the run's clamping.
#include "pellitor.hpp"
#include "tests/support/path_points.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using pellitor::PellitorParameters;
using pellitor::RepairSegment;

using testsupport::Corner;
PathSegment WithHandles(float x, float y, FloatPoint in, FloatPoint out, uint8_t corner = 0) {
    return PathSegment{{x, y}, in, out, corner};
}

PellitorParameters Parameters(int32_t mode, float degree = 1.0f, float alpha = 30.0f) {
    PellitorParameters p{};
    pellitor::WriteDefaults(&p);
    p.rebuildMode = mode;
    p.interpolationDegree = degree;
    p.alpha = alpha;
    return p;
}

std::vector<RepairSegment> Selected(const std::vector<PathSegment>& segments, int16_t state = kSegmentAnchorSelected) {
    std::vector<RepairSegment> out;
    for (const PathSegment& s : segments) out.push_back(RepairSegment{s, state});
    return out;
}

struct Rebuilt {
    std::vector<PathSegment> segments;
    int32_t count;
};

Rebuilt Rebuild(const std::vector<RepairSegment>& anchors, bool closed, const PellitorParameters& p) {
    std::vector<FloatPoint> records(anchors.size() + 3);
    std::vector<PathSegment> out(anchors.size());
    const int32_t count = pellitor::RebuildHandles(anchors, closed, p, records, out);
    return Rebuilt{out, count};
}

void ExpectNear(FloatPoint actual, double x, double y, const char* what) {
    EXPECT_NEAR(actual.x, x, 1e-4) << what;
    EXPECT_NEAR(actual.y, y, 1e-4) << what;
}

bool Same(const PathSegment& a, const PathSegment& b) {
    return a.anchor.x == b.anchor.x && a.anchor.y == b.anchor.y && a.in.x == b.in.x && a.in.y == b.in.y &&
           a.out.x == b.out.x && a.out.y == b.out.y && a.corner == b.corner;
}

// ---- the documented examples ------------------------------------------------------------

TEST(PellitorRebuild, ClosedSquareInModeThree) {
    const auto square = Selected({Corner(0, 0), Corner(10, 0), Corner(10, 10), Corner(0, 10)});
    const Rebuilt r = Rebuild(square, true, Parameters(pellitor::kRebuildAll));
    EXPECT_EQ(r.count, 4);
    // Parallel to the line from (0, 0) to (10, 10), 3.9 long on both sides.
    ExpectNear(r.segments[1].in, 7.2423, -2.7577, "in of (10, 0)");
    ExpectNear(r.segments[1].out, 12.7577, 2.7577, "out of (10, 0)");
    EXPECT_EQ(r.segments[1].anchor.x, 10.0f);
    // The closing neighbours: (0, 0) lies between (0, 10) and (10, 0).
    ExpectNear(r.segments[0].in, -2.7577, 2.7577, "in of (0, 0)");
    ExpectNear(r.segments[0].out, 2.7577, -2.7577, "out of (0, 0)");
    for (const PathSegment& s : r.segments) EXPECT_EQ(s.corner, 0) << "a rebuilt anchor gets the corner rule";
}

TEST(PellitorRebuild, OpenPathInModeThree) {
    const PathSegment start = WithHandles(0, 0, {-1, -2}, {0, 0}, 1);
    const PathSegment end = WithHandles(20, 10, {20, 10}, {21, 13}, 1);
    const Rebuilt r = Rebuild(Selected({start, Corner(10, 0), end}), false, Parameters(pellitor::kRebuildAll));
    EXPECT_EQ(r.count, 3);
    ExpectNear(r.segments[1].in, 6.5117, -1.7441, "inner in");
    ExpectNear(r.segments[1].out, 14.9332, 2.4666, "inner out");
    ExpectNear(r.segments[0].out, 3.4883, -1.7441, "start out");
    ExpectNear(r.segments[2].in, 17.5334, 5.0668, "end in");
    // The outer handles of the ends keep the values read.
    EXPECT_EQ(r.segments[0].in.x, -1.0f);
    EXPECT_EQ(r.segments[0].in.y, -2.0f);
    EXPECT_EQ(r.segments[2].out.x, 21.0f);
    EXPECT_EQ(r.segments[2].out.y, 13.0f);
}

TEST(PellitorRebuild, TheDegreeScalesHandlesAndTurnsTheEnds) {
    // At degree 0 every handle falls on its anchor; at 0.5 the inner handles
    // are half as long and the start's handle turns halfway.
    const auto path = Selected({Corner(0, 0), Corner(10, 0), Corner(20, 10)});
    const Rebuilt none = Rebuild(path, false, Parameters(pellitor::kRebuildAll, 0.0f));
    EXPECT_EQ(none.count, 3);
    for (const PathSegment& s : none.segments) {
        EXPECT_EQ(s.in.x, s.anchor.x);
        EXPECT_EQ(s.out.y, s.anchor.y);
        EXPECT_EQ(s.corner, 1);
    }
    const Rebuilt half = Rebuild(path, false, Parameters(pellitor::kRebuildAll, 0.5f));
    const double a = std::atan2(10.0, 20.0);
    ExpectNear(half.segments[1].in, 10 - 1.95 * std::cos(a), -1.95 * std::sin(a), "half in");
    ExpectNear(half.segments[0].out, 1.95 * std::cos(-a / 2), 1.95 * std::sin(-a / 2), "half start out");
}

// ---- modes 1 and 2 ------------------------------------------------------------------------

TEST(PellitorRebuild, ModesOneAndTwoDecideByTheTangents) {
    // The middle anchor (10, 0) of an open path, alpha 30 degrees.
    auto at = [](double degrees) {
        const double r = degrees * 3.14159265358979 / 180;
        return FloatPoint{static_cast<float>(10 + std::cos(r)), static_cast<float>(std::sin(r))};
    };
    struct Case {
        const char* what;
        PathSegment middle;
        bool mode1;
        bool mode2;
    };
    const Case cases[] = {
        {"both handles on the point", Corner(10, 0), true, false},
        {"only the in handle on the point", WithHandles(10, 0, {10, 0}, {11, 0}), true, false},
        {"smooth", WithHandles(10, 0, {9, 0}, {11, 0}), false, true},
        {"smooth with a 20 degree bend", WithHandles(10, 0, {9, 0}, at(20)), false, true},
        // The in tangent (from its handle to the point) points at -179
        // degrees, the out tangent at 179: they differ by 358 degrees.
        {"179 and -179 degrees", WithHandles(10, 0, at(1), at(179)), true, false},
        {"a 90 degree kink", WithHandles(10, 0, {9, 0}, at(90)), true, false},
    };
    const auto ends = std::vector<PathSegment>{Corner(0, 0), Corner(20, 0)};
    for (const Case& c : cases) {
        const auto path = Selected({ends[0], c.middle, ends[1]});
        for (int32_t mode : {1, 2}) {
            const Rebuilt r = Rebuild(path, false, Parameters(mode));
            const bool expected = mode == 1 ? c.mode1 : c.mode2;
            // With the middle anchor both ends go along, since they follow its test.
            EXPECT_EQ(r.count, expected ? 3 : 0) << c.what << ", mode " << mode;
            EXPECT_EQ(!Same(r.segments[1], c.middle), expected) << c.what << ", mode " << mode;
        }
    }
}

TEST(PellitorRebuild, ModeFourRebuildsNothing) {
    const auto square = Selected({Corner(0, 0), Corner(10, 0), Corner(10, 10), Corner(0, 10)});
    const Rebuilt r = Rebuild(square, true, Parameters(pellitor::kRebuildNone));
    EXPECT_EQ(r.count, 0);
    for (std::size_t i = 0; i < square.size(); ++i) EXPECT_TRUE(Same(r.segments[i], square[i].segment));
}

// ---- which anchors are selected -----------------------------------------------------------

TEST(PellitorRebuild, AHandleOnlySelectionCountsInClosedPathsOnly) {
    const std::vector<PathSegment> points = {Corner(0, 0), Corner(10, 0), Corner(10, 10), Corner(0, 10)};
    for (int16_t state : {kSegmentInSelected, kSegmentOutSelected, kSegmentInOutSelected}) {
        auto open = Selected(points, kSegmentNotSelected);
        open[1].selection = state;
        EXPECT_EQ(Rebuild(open, false, Parameters(pellitor::kRebuildAll)).count, 0) << "open, state " << state;
        auto closed = Selected(points, kSegmentNotSelected);
        closed[1].selection = state;
        const Rebuilt r = Rebuild(closed, true, Parameters(pellitor::kRebuildAll));
        EXPECT_EQ(r.count, 1) << "closed, state " << state;
        ExpectNear(r.segments[1].in, 7.2423, -2.7577, "closed, handle only");
    }
    // An open path's end anchor follows its inner neighbour's test, but only
    // when the end itself is selected.
    auto ends = Selected({Corner(0, 0), Corner(10, 0), Corner(20, 10)}, kSegmentNotSelected);
    ends[0].selection = kSegmentAnchorSelected;
    const Rebuilt r = Rebuild(ends, false, Parameters(pellitor::kRebuildAll));
    EXPECT_EQ(r.count, 1);
    ExpectNear(r.segments[0].out, 3.4883, -1.7441, "selected start");
    EXPECT_TRUE(Same(r.segments[1], ends[1].segment));
    EXPECT_TRUE(Same(r.segments[2], ends[2].segment));
}

TEST(PellitorRebuild, AnchorsWrittenAsReadKeepTheirCornerFlags) {
    // A flag that disagrees with the host's rule survives when the anchor is
    // not rebuilt; paths of two anchors are left alone.
    auto path = Selected({WithHandles(0, 0, {-1, 0}, {1, 0}, 1), WithHandles(10, 0, {9, 0}, {11, 0}, 1),
                          WithHandles(20, 0, {19, 0}, {21, 0}, 1)});
    const Rebuilt r = Rebuild(path, false, Parameters(pellitor::kRebuildMissingOrKinked));
    EXPECT_EQ(r.count, 0);
    for (const PathSegment& s : r.segments) EXPECT_EQ(s.corner, 1);
    const auto two = Selected({Corner(0, 0), Corner(10, 0)});
    EXPECT_EQ(Rebuild(two, false, Parameters(pellitor::kRebuildAll)).count, 0);
}

// ---- merging and closing ------------------------------------------------------------------

struct Merged {
    std::vector<PathSegment> segments;
    std::vector<std::size_t> origin;
    pellitor::MergeOutcome outcome;
};

Merged Merge(const std::vector<PathSegment>& segments, bool closed, const PellitorParameters& p) {
    Merged m{std::vector<PathSegment>(segments.size()), std::vector<std::size_t>(segments.size()), {}};
    std::size_t count = 0;
    m.outcome = pellitor::MergeAndClose(segments, closed, p, m.segments, &count, m.origin);
    m.segments.resize(count);
    m.origin.resize(count);
    return m;
}

PellitorParameters Merging(float distance, float snapWidth = 0.0f, bool close = false) {
    PellitorParameters p = Parameters(pellitor::kRebuildNone);
    p.mergePoints = 1;
    p.mergeDistance = distance;
    p.closeOpenPaths = close ? 1 : 0;
    p.snapWidth = snapWidth;
    return p;
}

TEST(PellitorMerge, CloseAnchorsMeetAtTheirMidpointExceptAtEitherEnd) {
    const float halfMillimetre = 1.4173235f;
    struct Case {
        const char* what;
        std::vector<float> xs;
        std::vector<float> expected;
        int32_t deleted;
    };
    const Case cases[] = {
        {"the documented example", {0, 10, 10.3f, 20, 30}, {0, 10.15f, 20, 30}, 1},
        {"the first two", {0, 0.3f, 10, 20, 30}, {0, 0.3f, 10, 20, 30}, 0},
        {"the last two", {0, 10, 20, 30, 30.3f}, {0, 10, 20, 30, 30.3f}, 0},
        // A merged anchor meets the next one again: 10 and 11 give 10.5,
        // which meets 11.6 at 11.05.
        {"a run of three", {0, 10, 11, 11.6f, 20, 30}, {0, 11.05f, 20, 30}, 2},
        // The one inner pair of four anchors.
        {"four anchors", {0, 10, 10.5f, 20}, {0, 10.25f, 20}, 1},
        {"three anchors", {0, 0.1f, 0.2f}, {0, 0.1f, 0.2f}, 0},
    };
    for (const Case& c : cases) {
        std::vector<PathSegment> path;
        for (float x : c.xs) path.push_back(Corner(x, 0));
        const Merged m = Merge(path, false, Merging(halfMillimetre));
        ASSERT_EQ(m.segments.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(m.segments[i].anchor.x, c.expected[i], 1e-5) << c.what;
        EXPECT_EQ(m.outcome.deleted, c.deleted) << c.what;
        EXPECT_FALSE(m.outcome.closed) << c.what;
    }
    // A merged anchor's handles move with it, its flag stays.
    const Merged m = Merge({Corner(0, 0), Corner(5, 0), WithHandles(10, 0, {9, 1}, {11, -1}, 0), Corner(10.3f, 0),
                            Corner(20, 0)},
                           false, Merging(halfMillimetre));
    ASSERT_EQ(m.segments.size(), 4u);
    ExpectNear(m.segments[2].in, 9.15, 1, "moved in");
    ExpectNear(m.segments[2].out, 11.15, -1, "moved out");
    EXPECT_EQ(m.segments[2].corner, 0);
    EXPECT_EQ(m.origin, (std::vector<std::size_t>{0, 1, 2, 4}));
}

TEST(PellitorMerge, NearEndsCloseThePath) {
    const float tenthMillimetre = 0.2834647f;
    struct Case {
        const char* what;
        FloatPoint last;
        bool alreadyClosed;
        bool closes;
    };
    const Case cases[] = {
        {"0.2 point apart in x", {0.2f, 0}, false, true},
        {"0.2 point apart in x and y", {0.2f, -0.2f}, false, true},
        {"0.3 point apart", {0.3f, 0}, false, false},
        {"a closed path", {0.2f, 0}, true, false},
    };
    for (const Case& c : cases) {
        const std::vector<PathSegment> path = {Corner(0, 0), Corner(10, 0), Corner(10, 10), Corner(c.last.x, c.last.y)};
        PellitorParameters p = Merging(0.0f, tenthMillimetre, true);
        p.mergePoints = 0;
        const Merged m = Merge(path, c.alreadyClosed, p);
        EXPECT_EQ(m.outcome.closed, c.closes) << c.what;
        if (!c.closes) {
            EXPECT_EQ(m.segments.size(), 4u) << c.what;
            continue;
        }
        // The first anchor moves to the midpoint of the ends; the last goes.
        ASSERT_EQ(m.segments.size(), 3u) << c.what;
        ExpectNear(m.segments[0].anchor, c.last.x / 2, c.last.y / 2, c.what);
    }
}

// ---- the run's parameters -------------------------------------------------------------

TEST(PellitorParameters, StoredValuesAreClampedToTheDialogRanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PellitorParameters p{};
    p.snapWidth = -1;
    p.mergeDistance = 100;
    p.rebuildMode = 9;
    p.interpolationDegree = nan;
    p.alpha = 400;
    PellitorParameters c = pellitor::ClampedForRun(p);
    EXPECT_EQ(c.snapWidth, 0.0f);
    EXPECT_EQ(c.mergeDistance, pellitor::kMaxDistance);
    EXPECT_EQ(c.rebuildMode, 4);
    EXPECT_EQ(c.interpolationDegree, 0.0f);
    EXPECT_EQ(c.alpha, 180.0f);
    p.rebuildMode = 0;
    p.interpolationDegree = 1.5f;
    p.alpha = -3;
    c = pellitor::ClampedForRun(p);
    EXPECT_EQ(c.rebuildMode, 1);
    EXPECT_EQ(c.interpolationDegree, 1.0f);
    EXPECT_EQ(c.alpha, 0.0f);
    PellitorParameters defaults{};
    pellitor::WriteDefaults(&defaults);
    c = pellitor::ClampedForRun(defaults);
    EXPECT_EQ(std::memcmp(&c, &defaults, sizeof c), 0) << "the defaults lie in the ranges";
}

}  // namespace
