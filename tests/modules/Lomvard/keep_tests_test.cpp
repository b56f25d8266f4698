// The geometric tests of keep paths selected by geometry on small working
// copies, and the indexed copy and fragment tests against the pairwise
// comparison that defines them.
#include "lomvard.hpp"
#include "tests/support/path_points.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using lomvard::ExaminedPath;

LayerHandle Layer(int n) { return reinterpret_cast<LayerHandle>(static_cast<uintptr_t>(0x1000 + n)); }

using testsupport::Corner;

PathSegment Smooth(float x, float y, FloatPoint in, FloatPoint out) { return PathSegment{{x, y}, in, out, 0}; }

ExaminedPath Path(std::initializer_list<FloatPoint> anchors, bool closed = false, int layer = 0) {
    ExaminedPath path;
    for (const FloatPoint& p : anchors) path.segments.push_back(Corner(p.x, p.y));
    path.closed = closed;
    path.layer = Layer(layer);
    return path;
}

ExaminedPath Open(std::initializer_list<FloatPoint> anchors, int layer = 0) { return Path(anchors, false, layer); }
ExaminedPath Closed(std::initializer_list<FloatPoint> anchors, int layer = 0) { return Path(anchors, true, layer); }

// The path run the other way as the host reverses it: anchors backwards, in
// and out handles swapped; a closed path keeps its first anchor.
ExaminedPath Reversed(const ExaminedPath& path) {
    ExaminedPath r = path;
    const size_t n = path.segments.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t from = path.closed ? (k == 0 ? 0 : n - k) : n - 1 - k;
        r.segments[k] = path.segments[from];
        std::swap(r.segments[k].in, r.segments[k].out);
    }
    return r;
}

std::vector<int> Flags(const std::vector<ExaminedPath>& paths) {
    std::vector<int> flags;
    for (const ExaminedPath& p : paths) flags.push_back(p.keep ? 1 : 0);
    return flags;
}

// ---- coincident anchors -----------------------------------------------------

struct CoincidentCase {
    const char* name;
    std::vector<FloatPoint> anchors;
    bool closed;
    std::vector<int32_t> deleted;
};

void PrintTo(const CoincidentCase& c, std::ostream* os) { *os << c.name; }

class CoincidentAnchors : public ::testing::TestWithParam<CoincidentCase> {};

TEST_P(CoincidentAnchors, AreJudgedOnTheAnchorsAsGiven) {
    const CoincidentCase& c = GetParam();
    std::vector<PathSegment> segments;
    for (const FloatPoint& p : c.anchors) segments.push_back(Corner(p.x, p.y));
    EXPECT_EQ(lomvard::CoincidentAnchorsToDelete(segments, c.closed), c.deleted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoincidentAnchors,
    ::testing::Values(
        CoincidentCase{"Distinct", {{0, 0}, {10, 0}, {10, 10}}, false, {}},
        // Each anchor lies within 0.001 of the one before it, the third not of
        // the first: every anchor after the first goes.
        CoincidentCase{"Chain", {{0, 0}, {0.0008f, 0}, {0.0016f, 0}, {5, 5}}, false, {1, 2}},
        CoincidentCase{"StrictlyBelowTolerance", {{0, 0}, {0.0009f, 0.0009f}, {0.0019f, 0}}, false, {1}},
        CoincidentCase{"AtToleranceStays", {{0, 0}, {0.001f, 0}, {0.001f, 0.001f}}, false, {}},
        CoincidentCase{"CloseInXOnly", {{0, 0}, {0.0001f, 5}}, false, {}},
        // A closed square whose first anchor is repeated as its fifth.
        CoincidentCase{"RepeatedClosingAnchor", {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0.0004f, 0.0003f}}, true, {4}},
        CoincidentCase{"RepeatedClosingAnchorOfOpenPathStays", {{0, 0}, {40, 0}, {40, 40}, {0.0004f, 0.0003f}}, false, {}},
        // The last anchor coincides with the first and with the one before: deleted once.
        CoincidentCase{"ClosingAndPrevious", {{0, 0}, {40, 0}, {0.0002f, 0}, {0.0004f, 0}}, true, {3}},
        CoincidentCase{"AllOnOnePoint", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, true, {1, 2, 3}},
        // Anchor 0 is never deleted, not even as the closing anchor of itself.
        CoincidentCase{"SingleClosedAnchor", {{3, 3}}, true, {}},
        CoincidentCase{"TwoClosedAnchors", {{3, 3}, {3, 3.0005f}}, true, {1}},
        CoincidentCase{"Empty", {}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- closed, single point, too small -----------------------------------------

TEST(KeepSimpleTests, ClosedAndSinglePoint) {
    std::vector<ExaminedPath> paths{Closed({{0, 0}, {1, 0}, {1, 1}}), Open({{0, 0}, {1, 0}, {1, 1}}), Open({}),
                                    Open({{5, 5}}), Closed({{5, 5}}), Open({{5, 5}, {6, 6}})};
    lomvard::KeepClosed(paths);
    EXPECT_EQ(Flags(paths), (std::vector<int>{1, 0, 0, 0, 1, 0}));
    for (ExaminedPath& p : paths) p.keep = false;
    lomvard::KeepSinglePoint(paths);
    EXPECT_EQ(Flags(paths), (std::vector<int>{0, 0, 1, 1, 1, 0}));
}

TEST(KeepSimpleTests, TooSmallWhenTheSideExceedsWidthAndHeight) {
    constexpr float mm = 2.834647f;
    const float side = lomvard::kDefaultMinimumSide;  // 0.5 mm
    std::vector<ExaminedPath> paths{
        Open({{100, 100}, {100 + 0.4f * mm, 100}, {100 + 0.4f * mm, 100 + 0.4f * mm}}),  // 0.4 x 0.4 mm
        Open({{100, 100}, {100 + 0.4f * mm, 100}, {100 + 0.4f * mm, 100 + 0.6f * mm}}),  // 0.4 x 0.6 mm
        Open({{100, 100}, {100 + 0.6f * mm, 100 + 0.1f * mm}}),                          // 0.6 x 0.1 mm
        Open({{0, 0}, {side, 0}}),                                                       // width equals the side
        Open({{7, 7}}),                                                                  // a point
        Open({}),                                                                        // no anchors: 0 by 0
        // Handles far out do not count, only anchors.
        ExaminedPath{{Smooth(0, 0, {-50, -50}, {50, 50}), Smooth(1, 1, {-50, 50}, {50, -50})}, false, Layer(0)},
    };
    lomvard::KeepTooSmall(paths, side);
    EXPECT_EQ(Flags(paths), (std::vector<int>{1, 0, 0, 0, 1, 1, 1}));
}

// ---- copies -------------------------------------------------------------------

struct CopyCase {
    const char* name;
    std::vector<ExaminedPath> paths;
    bool tangents;
    std::vector<int> kept;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class Copies : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Copies, KeepTheEarlierAndTheOtherLayers) {
    CopyCase c = GetParam();
    lomvard::KeepCopies(c.paths, c.tangents);
    EXPECT_EQ(Flags(c.paths), c.kept);
}

const ExaminedPath kRoad = Open({{0, 0}, {10, 0}, {20, 5}, {30, 0}});
const ExaminedPath kSquare = Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});

ExaminedPath OnLayer(ExaminedPath path, int layer) {
    path.layer = Layer(layer);
    return path;
}

// A curved path whose handles are not mirror images of each other.
const ExaminedPath kCurve{{Smooth(0, 0, {-1, 0}, {1, 2}), Smooth(10, 0, {8, 3}, {12, -1}), Smooth(20, 0, {19, 1}, {21, 0})},
                          false,
                          Layer(0)};

ExaminedPath WithHandlesKeptInPlace(const ExaminedPath& path) {
    // Anchors reversed but each in and out handle left as it was: not how a
    // reversed path looks.
    ExaminedPath r = Reversed(path);
    for (PathSegment& s : r.segments) std::swap(s.in, s.out);
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Copies,
    ::testing::Values(
        CopyCase{"SameLayer", {kRoad, kRoad}, false, {1, 0}},
        CopyCase{"OtherLayer", {kRoad, OnLayer(kRoad, 1)}, false, {1, 1}},
        CopyCase{"OppositeDirection", {kRoad, Reversed(kRoad)}, false, {1, 0}},
        CopyCase{"ThreeOnOneLayer", {kRoad, kRoad, Reversed(kRoad)}, false, {1, 1, 0}},
        // The third lies on the layer of the first but has the second, on
        // another layer, before it.
        CopyCase{"ThreeOnTwoLayers", {kRoad, OnLayer(kRoad, 1), kRoad}, false, {1, 1, 1}},
        CopyCase{"LaterOnOtherLayerOnly", {kRoad, kRoad, OnLayer(kRoad, 1)}, false, {1, 1, 1}},
        CopyCase{"ClosedSameStartReversed", {kSquare, Reversed(kSquare)}, false, {1, 0}},
        CopyCase{"ClosedOtherStartIsNoCopy", {kSquare, Closed({{10, 0}, {10, 10}, {0, 10}, {0, 0}})}, false, {0, 0}},
        CopyCase{"OpenAgainstClosed", {Open({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), kSquare}, false, {0, 0}},
        CopyCase{"OtherCount", {kRoad, Open({{0, 0}, {10, 0}, {20, 5}})}, false, {0, 0}},
        CopyCase{"OneAnchorDiffers", {kRoad, Open({{0, 0}, {10, 0}, {20, 5.0001f}, {30, 0}})}, false, {0, 0}},
        CopyCase{"NegativeZeroEqualsZero", {Open({{0, 0}, {5, 5}}), Open({{-0.0f, 0}, {5, 5}})}, false, {1, 0}},
        CopyCase{"NaNEqualsNothing",
                 {Open({{std::numeric_limits<float>::quiet_NaN(), 0}, {5, 5}}),
                  Open({{std::numeric_limits<float>::quiet_NaN(), 0}, {5, 5}})},
                 false,
                 {0, 0}},
        // Handles count only with the tangent comparison.
        CopyCase{"HandlesIgnored", {kCurve, Open({{0, 0}, {10, 0}, {20, 0}})}, false, {1, 0}},
        CopyCase{"HandlesCompared", {kCurve, Open({{0, 0}, {10, 0}, {20, 0}})}, true, {0, 0}},
        CopyCase{"SameHandles", {kCurve, kCurve}, true, {1, 0}},
        // Run backwards, a path's in handles are the other's out handles.
        CopyCase{"ReversedWithHandles", {kCurve, Reversed(kCurve)}, true, {1, 0}},
        CopyCase{"ReversedHandlesInWrongRoles", {kCurve, WithHandlesKeptInPlace(kCurve)}, true, {0, 0}},
        CopyCase{"EmptyPaths", {Open({}), Open({}), Closed({})}, false, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- fragments ----------------------------------------------------------------

// A closed hexagon: anchors 0 (0,0), 1 (30,0), 2 (45,25), 3 (30,50), 4 (0,50), 5 (-15,25).
const ExaminedPath kHexagon = Closed({{0, 0}, {30, 0}, {45, 25}, {30, 50}, {0, 50}, {-15, 25}});

struct FragmentCase {
    const char* name;
    ExaminedPath whole;
    ExaminedPath part;
    bool tangents;
    bool fragment;
};

void PrintTo(const FragmentCase& c, std::ostream* os) { *os << c.name; }

class Fragments : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(Fragments, AreRunsOfAllTheirAnchors) {
    const FragmentCase& c = GetParam();
    EXPECT_EQ(lomvard::IsFragmentOf(c.part, c.whole, c.tangents), c.fragment);
    std::vector<ExaminedPath> paths{c.whole, c.part};
    lomvard::KeepFragments(paths, c.tangents);
    EXPECT_EQ(Flags(paths), (std::vector<int>{0, c.fragment ? 1 : 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fragments,
    ::testing::Values(
        FragmentCase{"Inside", kHexagon, Open({{30, 0}, {45, 25}, {30, 50}}), false, true},
        FragmentCase{"AcrossClosingPoint", kHexagon, Open({{0, 50}, {-15, 25}, {0, 0}}), false, true},
        FragmentCase{"AcrossClosingPointBackwards", kHexagon, Open({{30, 0}, {0, 0}, {-15, 25}}), false, true},
        FragmentCase{"BackwardsFromTheFirstAnchor", kHexagon, Open({{0, 0}, {-15, 25}, {0, 50}}), false, true},
        FragmentCase{"SkipsAnAnchor", kHexagon, Open({{0, 0}, {45, 25}}), false, false},
        FragmentCase{"AsManyAnchors", kHexagon, Open({{0, 0}, {30, 0}, {45, 25}, {30, 50}, {0, 50}, {-15, 25}}),
                     false, false},
        FragmentCase{"ClosedPartIsNoFragment", kHexagon, Closed({{30, 0}, {45, 25}, {30, 50}}), false, false},
        FragmentCase{"OpenWhole", kRoad, Open({{10, 0}, {20, 5}}), false, true},
        FragmentCase{"OpenWholeBackwards", kRoad, Open({{30, 0}, {20, 5}, {10, 0}}), false, true},
        // An open path has no closing point to run across.
        FragmentCase{"OpenWholeNotAcrossEnds", kRoad, Open({{30, 0}, {0, 0}}), false, false},
        // The first two anchors lie on the end of the other path, the third beyond it.
        FragmentCase{"RunsOnBeyondTheEnd", kRoad, Open({{20, 5}, {30, 0}, {40, -5}}), false, false},
        FragmentCase{"RunsOnBeyondTheStart", kRoad, Open({{10, 0}, {0, 0}, {-10, 0}}), false, false},
        // The whole path passes its first anchor twice; only the second pass continues.
        FragmentCase{"SecondPassMatches", Open({{0, 0}, {5, 0}, {5, 5}, {0, 0}, {-5, 0}, {-5, -5}}),
                     Open({{0, 0}, {-5, 0}}), false, true},
        FragmentCase{"WholeOfTwoAnchors", Open({{0, 0}, {5, 0}}), Open({{0, 0}}), false, false},
        // One anchor on another path's anchor is a run of all its anchors.
        FragmentCase{"SinglePointOnAnAnchor", kRoad, Open({{20, 5}}), false, true},
        FragmentCase{"EmptyPart", kRoad, Open({}), false, false},
        FragmentCase{"HandlesCompared", kCurve, Open({{10, 0}, {20, 0}}), true, false},
        FragmentCase{"HandlesMatch",
                     kCurve,
                     ExaminedPath{{kCurve.segments[1], kCurve.segments[2]}, false, Layer(0)},
                     true,
                     true},
        FragmentCase{"HandlesMatchBackwards",
                     kCurve,
                     Reversed(ExaminedPath{{kCurve.segments[0], kCurve.segments[1]}, false, Layer(0)}),
                     true,
                     true},
        FragmentCase{"HandlesInWrongRolesBackwards",
                     kCurve,
                     WithHandlesKeptInPlace(ExaminedPath{{kCurve.segments[0], kCurve.segments[1]}, false, Layer(0)}),
                     true,
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FragmentsAmongMany, OnlyLongerPathsHoldFragments) {
    // The first two run along the longer ones; the longest is nobody's
    // fragment although the others lie on it.
    std::vector<ExaminedPath> paths{Open({{0, 0}, {1, 0}}), Open({{0, 0}, {1, 0}, {2, 0}}),
                                    Open({{-1, 0}, {0, 0}, {1, 0}, {2, 0}})};
    lomvard::KeepFragments(paths, false);
    EXPECT_EQ(Flags(paths), (std::vector<int>{1, 1, 0}));
}

// ---- the indexed tests against the pairwise comparison ------------------------

// The linear congruential generator of the random fixtures.
struct Sequence {
    uint32_t state;
    uint32_t next(uint32_t bound) {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7FFF) % bound;
    }
};

// Many short paths on a 4 x 4 grid of points with few handle offsets, and
// copies, reversals and pieces of earlier paths, so that equal anchors,
// copies and fragments abound.
std::vector<ExaminedPath> CrowdedPaths(uint32_t seed, size_t count) {
    Sequence random{seed};
    std::vector<ExaminedPath> paths;
    auto point = [&] { return FloatPoint{static_cast<float>(random.next(4)), static_cast<float>(random.next(4))}; };
    auto handle = [&](FloatPoint a) {
        const float d = static_cast<float>(random.next(2));
        return FloatPoint{a.x + d, a.y};
    };
    while (paths.size() < count) {
        const uint32_t kind = paths.empty() ? 0 : random.next(4);
        if (kind == 0) {
            ExaminedPath p;
            const uint32_t n = random.next(7);
            for (uint32_t k = 0; k < n; ++k) {
                const FloatPoint a = point();
                p.segments.push_back(PathSegment{a, handle(a), handle(a), 1});
            }
            p.closed = random.next(3) == 0;
            p.layer = Layer(static_cast<int>(random.next(2)));
            paths.push_back(p);
        } else {
            ExaminedPath p = paths[random.next(static_cast<uint32_t>(paths.size()))];
            if (kind == 1) p = Reversed(p);
            if (kind == 2 && p.segments.size() > 1) {
                const uint32_t first = random.next(static_cast<uint32_t>(p.segments.size()));
                const uint32_t length = 1 + random.next(static_cast<uint32_t>(p.segments.size()));
                ExaminedPath piece;
                for (uint32_t k = 0; k < length; ++k)
                    piece.segments.push_back(p.segments[(first + k) % p.segments.size()]);
                if (random.next(2)) piece = Reversed(piece);
                p.segments = piece.segments;
                p.closed = false;
            }
            p.layer = Layer(static_cast<int>(random.next(2)));
            p.keep = false;
            paths.push_back(p);
        }
    }
    return paths;
}

TEST(IndexedTests, MatchThePairwiseComparison) {
    for (uint32_t seed : {1u, 7u, 42u, 2024u}) {
        for (bool tangents : {false, true}) {
            const std::vector<ExaminedPath> paths = CrowdedPaths(seed, 400);

            std::vector<ExaminedPath> pairwise = paths, indexed = paths;
            for (size_t a = 0; a < pairwise.size(); ++a)
                for (size_t b = a + 1; b < pairwise.size(); ++b)
                    if (lomvard::AreCopies(pairwise[a], pairwise[b], tangents)) {
                        pairwise[a].keep = true;
                        if (pairwise[a].layer != pairwise[b].layer) pairwise[b].keep = true;
                    }
            lomvard::KeepCopies(indexed, tangents);
            EXPECT_EQ(Flags(indexed), Flags(pairwise)) << "copies, seed " << seed << ", tangents " << tangents;

            pairwise = paths;
            indexed = paths;
            for (size_t a = 0; a < pairwise.size(); ++a)
                for (size_t b = 0; b < pairwise.size(); ++b)
                    if (a != b && lomvard::IsFragmentOf(pairwise[b], pairwise[a], tangents)) pairwise[b].keep = true;
            lomvard::KeepFragments(indexed, tangents);
            EXPECT_EQ(Flags(indexed), Flags(pairwise)) << "fragments, seed " << seed << ", tangents " << tangents;

            // The fixture is worth its name: both tests find something.
            int copies = 0, fragments = 0;
            std::vector<ExaminedPath> probe = paths;
            lomvard::KeepCopies(probe, tangents);
            for (const auto& p : probe) copies += p.keep;
            for (const auto& p : indexed) fragments += p.keep;
            EXPECT_GT(copies, 20);
            EXPECT_GT(fragments, 20);
        }
    }
}

TEST(RunTests, AnyTickedTestKeepsAPath) {
    lomvard::GeometryKeepParameters parameters{};
    lomvard::WriteDefaults(&parameters);
    std::vector<ExaminedPath> paths{kSquare, Open({{3, 3}}), kRoad, kRoad, Open({{10, 0}, {20, 5}})};
    lomvard::RunTests(paths, parameters);  // nothing ticked
    EXPECT_EQ(Flags(paths), (std::vector<int>{0, 0, 0, 0, 0}));
    parameters.keepClosed = parameters.keepSinglePoint = parameters.keepCopies = parameters.keepFragments = 1;
    lomvard::RunTests(paths, parameters);
    EXPECT_EQ(Flags(paths), (std::vector<int>{1, 1, 1, 0, 1}));
}

}  // namespace
