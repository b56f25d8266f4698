// Runs along closed paths: positions wrap past the closing point in either
// direction, backward walks swap the handles, and the ends of marked runs
// treat the first and last positions as neighbours.
#include "geometry/ring_run.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using V = std::vector<int32_t>;
constexpr RingDirection kF = RingDirection::kForward;
constexpr RingDirection kB = RingDirection::kBackward;

TEST(RingRun, PositionsWrapPastTheClosingPointInBothDirections) {
    struct Case {
        RingRun run;
        int32_t n;
        V positions;
    };
    const Case cases[] = {
        {{3, 4, kF}, 5, {3, 4, 0, 1}},
        {{1, 4, kB}, 5, {1, 0, 4, 3}},
        {{2, 6, kF}, 5, {2, 3, 4, 0, 1, 2}},  // longer than the ring: round again
        {{0, 1, kB}, 1, {0}},
        {{0, 0, kF}, 5, {}},
        {{5, 2, kF}, 5, {}},  // start outside the ring
        {{0, 2, kF}, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RingRunPositions(c.run, c.n), c.positions) << c.run.start << "+" << c.run.count;

    EXPECT_EQ(RingPosition(4, 1, 5), 0);
    EXPECT_EQ(RingPosition(0, 1, 5, kB), 4);
    EXPECT_EQ(RingPosition(2, -7, 5), 0);
    EXPECT_EQ(RingPosition(2, 3'000'000'000LL, 5), 2);
    EXPECT_EQ(RingPrevious(0, 3), 2);
    EXPECT_EQ(RingNext(2, 3), 0);
    EXPECT_EQ(RingPosition(3, 1, 3), -1);

    EXPECT_EQ(RingRunLength(4, 1, 6, kF), 4);  // 4 5 0 1
    EXPECT_EQ(RingRunLength(1, 4, 6, kB), 4);  // 1 0 5 4
    EXPECT_EQ(RingRunLength(2, 2, 6, kB), 1);
    EXPECT_EQ(RingRunPositions(RingRunBetween(1, 4, 6, kB), 6), (V{1, 0, 5, 4}));
}

TEST(RingRun, BackwardRunsSwapTheHandlesOfEverySegment) {
    std::vector<PathSegment> ring;
    for (int i = 0; i < 4; ++i) {
        const auto f = static_cast<float>(i);
        ring.push_back(PathSegment{{f, 0}, {f - 0.25f, 1}, {f + 0.25f, 2}, static_cast<uint8_t>(i % 2)});
    }
    std::vector<PathSegment> out;
    AppendRingRun(ring, RingRun{0, 3, kB}, out);
    ASSERT_EQ(out.size(), 3u);
    const float anchors[] = {0, 3, 2};
    for (size_t i = 0; i < out.size(); ++i) {
        const PathSegment& source = ring[static_cast<size_t>(anchors[i])];
        EXPECT_EQ(out[i].anchor.x, anchors[i]);
        EXPECT_EQ(out[i].in.y, source.out.y);
        EXPECT_EQ(out[i].out.y, source.in.y);
        EXPECT_EQ(out[i].corner, source.corner);
    }
    out.clear();
    AppendRingRun(ring, RingRun{3, 2, kF}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].anchor.x, 0.0f);
    EXPECT_EQ(out[1].in.y, 1.0f);
}

TEST(RingRun, MarkedRunsAndTheirEndsJoinAcrossTheClosingPoint) {
    struct Case {
        V marked;
        int32_t n;
        std::vector<std::pair<int32_t, int32_t>> runs;  // start, count
        V ends;
    };
    const Case cases[] = {
        {{1, 2, 3}, 8, {{1, 3}}, {1, 3}},
        {{0, 1, 6, 7}, 8, {{6, 4}}, {1, 6}},          // one run through the closing point
        {{0, 3, 7}, 8, {{3, 1}, {7, 2}}, {0, 3, 7}},  // a single point is both ends
        {{0, 1, 2, 3}, 4, {{0, 4}}, {}},              // all shared: no ends
        {{0}, 1, {{0, 1}}, {}},
        {{0, 1}, 2, {{0, 2}}, {}},
        {{}, 5, {}, {}},
        {{2, 4}, 5, {{2, 1}, {4, 1}}, {2, 4}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int32_t, int32_t>> runs;
        for (const RingRun& r : MarkedRingRuns(c.marked, c.n)) runs.emplace_back(r.start, r.count);
        EXPECT_EQ(runs, c.runs) << "n = " << c.n;
        EXPECT_EQ(MarkedRunEnds(c.marked, c.n), c.ends) << "n = " << c.n;
    }
}

}  // namespace
