// Bézier to polyline in-process against the host library: the conversion
// measured against independently evaluated source curves, the values that
// reach a run from stored blocks, and the run's capacities.
#include "zentrov.hpp"
#include "tests/support/path_points.hpp"

#include <host/model/document.hpp>
#include <host/suites/handles.hpp>
#include <host/runtime/host.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using zentrov::Capacities;
using zentrov::RunCounts;
using zentrov::ZentrovParameters;

class ZentrovInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        host_.setDocument(std::make_unique<host::Document>());
        ASSERT_EQ(shell::AcquireSuiteTable(host_.basicServices(), shell::kStandardSuiteTable), kNoErr);
    }
    void TearDown() override { shell::ReleaseSuiteTable(host_.basicServices(), shell::kStandardSuiteTable); }

    host::Art* AddPath(const std::vector<PathSegment>& segments, bool closed, bool selected = true) {
        host::Document& doc = *host_.document();
        host::Art* art = doc.appendChild(doc.layers.front()->root.get(), kPathArt);
        art->segments = segments;
        art->closed = closed;
        if (selected) art->attrs |= kArtSelected;
        return art;
    }
    std::string LogLine(int line) {
        const host::DictEntry* e = host_.document()->dictionary->find("PlugInMessage" + std::to_string(line) + "0");
        return e != nullptr ? e->string : std::string();
    }

    host::Host host_;
};

using testsupport::Corner;
PathSegment Smooth(float x, float y, float inX, float inY, float outX, float outY) {
    return PathSegment{{x, y}, {inX, inY}, {outX, outY}, 0};
}

ZentrovParameters Parameters(float deviation, int32_t points) { return ZentrovParameters{deviation, points, 0, 0}; }

bool SameSegments(const std::vector<PathSegment>& a, const std::vector<PathSegment>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const PathSegment& s, const PathSegment& t) {
               return s.anchor.x == t.anchor.x && s.anchor.y == t.anchor.y && s.in.x == t.in.x && s.in.y == t.in.y &&
                      s.out.x == t.out.x && s.out.y == t.out.y;
           });
}

// ---- against the source curves ----------------------------------------------------------

struct Vec {
    double x, y;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y}; }
double Norm(Vec a) { return std::hypot(a.x, a.y); }
Vec V(FloatPoint p) { return {p.x, p.y}; }

// The source cubic of one segment, evaluated in the Bernstein form.
struct SourceCubic {
    Vec p0, p1, p2, p3;
    Vec at(double t) const {
        const double s = 1 - t;
        return (s * s * s) * p0 + (3 * s * s * t) * p1 + (3 * s * t * t) * p2 + (t * t * t) * p3;
    }
    // |B''| <= 6 max(|P0 - 2P1 + P2|, |P1 - 2P2 + P3|): B'' runs linearly between them.
    double maxSecondDerivative() const {
        return 6 * std::max(Norm(p0 - 2 * p1 + p2), Norm(p1 - 2 * p2 + p3));
    }
};

double DistanceToSegment(Vec p, Vec a, Vec b) {
    const Vec ab = b - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    double t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Norm(p - (a + t * ab));
}

// The generator of the random paths: the linear congruential sequence.
struct Sequence {
    uint32_t state;
    double unit() {
        state = state * 214013u + 2531011u;
        return static_cast<double>((state >> 16) & 0x7FFF) / 32767.0;
    }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

// The angle spread of the control polygon's three legs. B'(t) is a positive
// combination of them, so below 90 degrees every arc of the curve runs
// forward along its own chord.
double LegSpreadDegrees(Vec p0, Vec p1, Vec p2, Vec p3) {
    const double base = std::atan2(p3.y - p0.y, p3.x - p0.x);
    double lo = 0, hi = 0;
    for (Vec leg : {p1 - p0, p2 - p1, p3 - p2}) {
        double a = std::atan2(leg.y, leg.x) - base;
        while (a > std::numbers::pi) a -= 2 * std::numbers::pi;
        while (a < -std::numbers::pi) a += 2 * std::numbers::pi;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    return (hi - lo) * 180 / std::numbers::pi;
}

// Random Bézier paths of 2 to 6 anchors, every third one closed. Each
// segment's handles lie inside its chord's span (so the curve advances
// along the chord) and its control polygon turns by less than 80 degrees.
struct RandomPath {
    std::vector<PathSegment> segments;
    bool closed;
};

std::vector<RandomPath> GeneratePaths(int count, uint32_t seed) {
    Sequence random{seed};
    std::vector<RandomPath> paths;
    for (int k = 0; k < count; ++k) {
        RandomPath path;
        path.closed = k % 3 == 2;
        const int n = 2 + static_cast<int>(random.unit() * 4.999);
        Vec at{random.range(200, 400), random.range(200, 400)};
        for (int i = 0; i < n; ++i) {
            const auto p = FloatPoint{static_cast<float>(at.x), static_cast<float>(at.y)};
            path.segments.push_back(PathSegment{p, p, p, 0});
            const double direction = random.range(-std::numbers::pi, std::numbers::pi);
            const double length = random.range(30, 120);
            at = at + length * Vec{std::cos(direction), std::sin(direction)};
        }
        const int pieces = path.closed ? n : n - 1;
        for (int i = 0; i < pieces; ++i) {
            PathSegment& a = path.segments[static_cast<size_t>(i)];
            PathSegment& b = path.segments[static_cast<size_t>((i + 1) % n)];
            const Vec p0 = V(a.anchor), p3 = V(b.anchor);
            const Vec chord = p3 - p0;
            const Vec normal{-chord.y, chord.x};
            for (;;) {
                const Vec p1 = p0 + random.range(0.15, 0.4) * chord + random.range(-0.35, 0.35) * normal;
                const Vec p2 = p3 - random.range(0.15, 0.4) * chord + random.range(-0.35, 0.35) * normal;
                a.out = FloatPoint{static_cast<float>(p1.x), static_cast<float>(p1.y)};
                b.in = FloatPoint{static_cast<float>(p2.x), static_cast<float>(p2.y)};
                if (LegSpreadDegrees(p0, V(a.out), V(b.in), p3) < 80) break;
            }
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

struct BoundCase {
    float deviation;
    int32_t points;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << "deviation " << c.deviation << ", points " << c.points; }

class ZentrovAgainstSourceCurves : public ZentrovInProcess, public ::testing::WithParamInterface<BoundCase> {};

// For each segment with m = points + 1 pieces, every output point between
// its two anchors is a source-curve point B(i/m), in order. Every point of
// the source curve lies within
//     m'' / (8 m^2) + r * deviation   (+ 0.001 for float rounding)
// of the output polyline, where m'' bounds |B''| and r is the number of the
// segment's samples that were dropped (at most points; 0 when the deviation
// is 0 or below): the chords between consecutive samples stay within
// m'' / (8 m^2) of the curve, and each dropped sample lay within the
// deviation of the chord of its neighbours at the time (on a curve that
// runs forward along every chord of its own), so a chain of r drops moves
// the polyline by at most r times the deviation.
TEST_P(ZentrovAgainstSourceCurves, OutputPointsLieOnTheCurveWithinTheBound) {
    const BoundCase c = GetParam();
    const int32_t m = c.points + 1;
    const std::vector<RandomPath> sources = GeneratePaths(60, 4711u + static_cast<uint32_t>(c.points));
    std::vector<host::Art*> arts;
    for (const RandomPath& path : sources) arts.push_back(AddPath(path.segments, path.closed));

    RunCounts counts;
    ASSERT_EQ(zentrov::ConvertSelection(Parameters(c.deviation, c.points), &counts), kNoErr);
    EXPECT_EQ(counts.pathsConverted, static_cast<int32_t>(sources.size()));

    double worstRatio = 0;
    for (size_t k = 0; k < sources.size(); ++k) {
        const RandomPath& source = sources[k];
        const host::Art* art = arts[k];
        SCOPED_TRACE("path " + std::to_string(k));
        ASSERT_EQ(art->closed, source.closed);
        const size_t n = source.segments.size();
        const size_t pieces = source.closed ? n : n - 1;
        size_t at = 0;  // index into the output
        for (size_t i = 0; i < pieces; ++i) {
            const PathSegment& a = source.segments[i];
            const PathSegment& b = source.segments[(i + 1) % n];
            const SourceCubic curve{V(a.anchor), V(a.out), V(b.in), V(b.anchor)};
            ASSERT_LT(at, art->segments.size());
            ASSERT_EQ(art->segments[at].anchor.x, a.anchor.x);
            ASSERT_EQ(art->segments[at].anchor.y, a.anchor.y);
            std::vector<Vec> stretch{V(a.anchor)};
            int previous = 0;
            for (++at; at < art->segments.size(); ++at) {
                const FloatPoint p = art->segments[at].anchor;
                if (p.x == b.anchor.x && p.y == b.anchor.y) break;
                // The next sample parameter i/m that lands on this point.
                int found = 0;
                for (int s = previous + 1; s < m && found == 0; ++s)
                    if (Norm(curve.at(static_cast<double>(s) / m) - V(p)) < 1e-3) found = s;
                ASSERT_NE(found, 0) << "output point " << at << " is no sample of the curve";
                previous = found;
                stretch.push_back(V(p));
            }
            stretch.push_back(V(b.anchor));
            const int kept = static_cast<int>(stretch.size()) - 2;
            const int dropped = c.points - kept;
            if (!(c.deviation > 0)) {
                EXPECT_EQ(dropped, 0);
            }
            const double bound = curve.maxSecondDerivative() / (8.0 * m * m) +
                                 dropped * std::max(static_cast<double>(c.deviation), 0.0) + 1e-3;
            double worst = 0;
            for (int s = 0; s <= 400; ++s) {
                const Vec q = curve.at(s / 400.0);
                double d = std::numeric_limits<double>::infinity();
                for (size_t e = 0; e + 1 < stretch.size(); ++e)
                    d = std::min(d, DistanceToSegment(q, stretch[e], stretch[e + 1]));
                worst = std::max(worst, d);
            }
            EXPECT_LE(worst, bound) << "segment " << i;
            worstRatio = std::max(worstRatio, worst / bound);
        }
        // A closed path ends with its last piece's samples; its first anchor is not repeated.
        EXPECT_EQ(at, source.closed ? art->segments.size() : art->segments.size() - 1);
        for (const PathSegment& s : art->segments) {
            EXPECT_TRUE(s.in.x == s.anchor.x && s.in.y == s.anchor.y && s.out.x == s.anchor.x &&
                        s.out.y == s.anchor.y);
        }
    }
    RecordProperty("worst_distance_to_bound", std::to_string(worstRatio));
}

INSTANTIATE_TEST_SUITE_P(Parameters, ZentrovAgainstSourceCurves,
                         ::testing::Values(BoundCase{0.0f, 10}, BoundCase{0.0f, 1}, BoundCase{-1.0f, 4},
                                           BoundCase{zentrov::kDefaultDeviation, 10}, BoundCase{0.01f, 100},
                                           BoundCase{1.0f, 3}, BoundCase{2.834647f, 25}, BoundCase{100.0f, 10}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- values from stored blocks and dictionaries ------------------------------------------

struct StoredCase {
    float deviation;
    int32_t points;
    size_t expectedPoints;  // of the test segment
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << "deviation " << c.deviation << ", points " << c.points; }

class ZentrovStoredValues : public ZentrovInProcess, public ::testing::WithParamInterface<StoredCase> {};

// A nearly straight segment whose middle lies 0.005 pt off its chord, and a
// wide arc whose middle lies 3,750 pt off its chord.
std::vector<PathSegment> TestSegment(const StoredCase& c) {
    if (c.deviation > 1000.0f)
        return {Smooth(0, 0, 0, 0, 0, 5000), Smooth(10000, 0, 10000, 5000, 10000, 0)};
    return {Smooth(0, 0, 0, 0, 100.0f / 3, 0.02f / 3), Smooth(100, 0, 200.0f / 3, 0.02f / 3, 100, 0)};
}

TEST_P(ZentrovStoredValues, AreBroughtIntoTheDialogRanges) {
    const StoredCase c = GetParam();
    host::Art* art = AddPath(TestSegment(c), false);
    ASSERT_EQ(zentrov::ConvertSelection(Parameters(c.deviation, c.points)), kNoErr);
    EXPECT_EQ(art->segments.size(), c.expectedPoints);

    // The effect clamps its dictionary's values the same way.
    host::Art* again = AddPath(TestSegment(c), false, false);
    zentrov::EffectRun run(Parameters(c.deviation, c.points));
    ASSERT_EQ(run.ConvertPath(host::toHandle(again)), kNoErr);
    EXPECT_EQ(again->segments.size(), c.expectedPoints);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZentrovStoredValues,
    ::testing::Values(
        // pointsPerSegment outside 1..100, no sample dropped: m - 1 samples plus the two anchors.
        StoredCase{0.0f, 0, 3}, StoredCase{0.0f, -7, 3}, StoredCase{0.0f, 1000, 102}, StoredCase{0.0f, 100000, 102},
        // 0, below 0 and not a number drop nothing.
        StoredCase{-1.0f, 1, 3}, StoredCase{std::numeric_limits<float>::quiet_NaN(), 1, 3},
        // 0.001 counts as 0.01, which drops the sample 0.005 off the chord.
        StoredCase{0.001f, 1, 2}, StoredCase{0.004f, 1, 2},
        // 1e9 counts as 100, which keeps the sample 3,750 off the chord.
        StoredCase{1e9f, 1, 3}, StoredCase{std::numeric_limits<float>::infinity(), 1, 3}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- paths that are not converted ------------------------------------------------------------

TEST_F(ZentrovInProcess, EmptyPathsAndLoneOpenAnchorsStayAsTheyAre) {
    const std::vector<PathSegment> lone = {Smooth(10, 10, 0, 0, 20, 30)};
    host::Art* emptyOpen = AddPath({}, false);
    host::Art* emptyClosed = AddPath({}, true);
    host::Art* loneOpen = AddPath(lone, false);
    // A closed path of one anchor is a loop through its handles: converted.
    host::Art* loneClosed = AddPath({Smooth(100, 100, 150, 200, 50, 200)}, true);

    RunCounts counts;
    ASSERT_EQ(zentrov::ConvertSelection(Parameters(zentrov::kDefaultDeviation, 10), &counts), kNoErr);
    EXPECT_TRUE(emptyOpen->segments.empty());
    EXPECT_TRUE(emptyClosed->segments.empty());
    EXPECT_TRUE(SameSegments(loneOpen->segments, lone));
    EXPECT_GT(loneClosed->segments.size(), 2u);
    EXPECT_TRUE(loneClosed->closed);
    // The entry counts the one path that became a polyline.
    EXPECT_EQ(counts.pathsConverted, 1);
    EXPECT_EQ(LogLine(1), "Anzahl bearbeiteter Paths: 1");
    EXPECT_EQ(counts.pointsWritten, static_cast<int32_t>(loneClosed->segments.size()));

    zentrov::EffectRun run(Parameters(zentrov::kDefaultDeviation, 10));
    for (host::Art* art : {emptyOpen, emptyClosed, loneOpen}) ASSERT_EQ(run.ConvertPath(host::toHandle(art)), kNoErr);
    EXPECT_TRUE(emptyOpen->segments.empty());
    EXPECT_TRUE(SameSegments(loneOpen->segments, lone));
    EXPECT_EQ(run.pointsWritten(), 0);
}

// More paths than the reading step once counted: each one is rewritten from
// its own anchors.
TEST_F(ZentrovInProcess, ManyPathsAreEachConvertedFromTheirOwnAnchors) {
    constexpr int kPaths = 20'005;
    std::vector<host::Art*> arts;
    for (int i = 0; i < kPaths; ++i) {
        const float x = static_cast<float>(i % 500), y = static_cast<float>(i / 500) * 3;
        arts.push_back(AddPath({Corner(x, y), Smooth(x + 1, y + 2, x + 0.5f, y + 3, x + 1, y + 2)}, false));
    }
    RunCounts counts;
    ASSERT_EQ(zentrov::ConvertSelection(Parameters(0.0f, 1), &counts), kNoErr);
    EXPECT_EQ(counts.pathsConverted, kPaths);
    EXPECT_EQ(counts.pointsWritten, 3 * kPaths);
    for (int i = 0; i < kPaths; ++i) {
        const float x = static_cast<float>(i % 500), y = static_cast<float>(i / 500) * 3;
        const auto& s = arts[static_cast<size_t>(i)]->segments;
        ASSERT_EQ(s.size(), 3u) << i;
        ASSERT_EQ(s[0].anchor.x, x) << i;
        ASSERT_EQ(s[0].anchor.y, y) << i;
        ASSERT_EQ(s[2].anchor.x, x + 1) << i;
        ASSERT_EQ(s[2].anchor.y, y + 2) << i;
    }
}

// ---- capacities ------------------------------------------------------------------------------

// An open path of n anchors along a wave whose samples all stay at the
// default deviation: (n - 1) * 11 + 1 points at the defaults.
std::vector<PathSegment> Wave(int anchors, float y0) {
    std::vector<PathSegment> segments;
    for (int i = 0; i < anchors; ++i) {
        const float x = 100.0f * static_cast<float>(i);
        const float lift = i % 2 == 0 ? 100.0f : -100.0f;
        segments.push_back(Smooth(x, y0, x - 30, y0 - lift, x + 30, y0 + lift));
    }
    return segments;
}

TEST_F(ZentrovInProcess, AFullPointListKeepsThatPathAndTheLaterOnes) {
    // 10,000 points with m = 11: full at 9,989 points. 907 pieces give
    // 9,978 points, 908 pieces 9,989.
    host::Art* fits = AddPath(Wave(908, 0), false);
    host::Art* full = AddPath(Wave(909, 1000), false);
    host::Art* later = AddPath(Wave(3, 2000), false);
    const std::vector<PathSegment> fullSource = full->segments, laterSource = later->segments;

    RunCounts counts;
    ASSERT_EQ(zentrov::ConvertSelection(Parameters(zentrov::kDefaultDeviation, 10), &counts), kNoErr);
    EXPECT_EQ(fits->segments.size(), 9978u);
    EXPECT_TRUE(SameSegments(full->segments, fullSource));
    EXPECT_TRUE(SameSegments(later->segments, laterSource));
    // The entry counts what the document shows: one polyline, two paths
    // left as they were.
    EXPECT_EQ(counts.pathsConverted, 1);
    EXPECT_EQ(counts.pathsLeftByFullList, 2);
    EXPECT_EQ(counts.segmentTotal, 908 + 909 + 3);
    EXPECT_EQ(LogLine(1), "Anzahl bearbeiteter Paths: 1");
    EXPECT_EQ(LogLine(2), "davon wegen voller Punktliste unver\xE4" "ndert: 2");
    EXPECT_EQ(LogLine(3), "Anzahl Bezier- Segmente: 1820");
    EXPECT_EQ(LogLine(4), "Anzahl interpolierter Punkte: 9978");
    EXPECT_EQ(LogLine(5), "");

    // The effect: the walk goes on without writing.
    host::Art* first = AddPath(Wave(3, 3000), false, false);
    host::Art* tooLong = AddPath(Wave(20, 4000), false, false);
    host::Art* after = AddPath(Wave(3, 5000), false, false);
    const std::vector<PathSegment> afterSource = after->segments;
    zentrov::EffectRun run(Parameters(zentrov::kDefaultDeviation, 10), Capacities{.pointListCapacity = 60});
    for (host::Art* art : {first, tooLong, after}) ASSERT_EQ(run.ConvertPath(host::toHandle(art)), kNoErr);
    EXPECT_EQ(first->segments.size(), 23u);
    EXPECT_EQ(tooLong->segments.size(), 20u);
    EXPECT_TRUE(SameSegments(after->segments, afterSource));
    EXPECT_TRUE(run.full());
}

TEST_F(ZentrovInProcess, TheAnchorLimitLeavesEveryPathButWritesTheEntry) {
    // Three open paths of four anchors: records 0-3, 4-7, 8-11.
    std::vector<host::Art*> arts;
    for (int i = 0; i < 3; ++i) arts.push_back(AddPath(Wave(4, 300.0f * static_cast<float>(i)), false));
    std::vector<std::vector<PathSegment>> sources;
    for (host::Art* art : arts) sources.push_back(art->segments);

    RunCounts counts;
    ASSERT_EQ(zentrov::ConvertSelection(Parameters(zentrov::kDefaultDeviation, 10), &counts,
                                        Capacities{.anchorLimit = 11}),
              kNoErr);
    for (size_t i = 0; i < arts.size(); ++i) EXPECT_TRUE(SameSegments(arts[i]->segments, sources[i])) << i;
    // Two paths were read, none was converted.
    EXPECT_EQ(counts.pathsConverted, 0);
    EXPECT_EQ(counts.pathsLeftByFullList, 0);
    EXPECT_EQ(LogLine(1), "Anzahl bearbeiteter Paths: 0");
    EXPECT_EQ(LogLine(2), "Anzahl Bezier- Segmente: 12");
    EXPECT_EQ(LogLine(3), "Anzahl interpolierter Punkte: 0");

    // One more place and every path is converted.
    ASSERT_EQ(zentrov::ConvertSelection(Parameters(zentrov::kDefaultDeviation, 10), &counts,
                                        Capacities{.anchorLimit = 12}),
              kNoErr);
    EXPECT_EQ(counts.pathsConverted, 3);
    EXPECT_EQ(counts.pointsWritten, 3 * 34);
}

}  // namespace
