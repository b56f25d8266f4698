// The prepared ring answers exactly as the angle sums (the closed-polygon
// rule as PointInClosedPolygon itself), and the box index
// finds exactly the boxes that a scan of every box finds.
#include <geometry/geometry.hpp>
#include <geometry/random.hpp>
#include <geometry/ring_index.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

PathSegment At(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }

// A random ring on a coarse lattice (self-intersections, collinear runs,
// repeated points, spikes), scaled and shifted; closed unless told.
std::vector<PathSegment> RandomRing(LinearCongruentialGenerator& random, float scale, bool close) {
    const int n = 3 + static_cast<int>(random.Next() % 40);
    std::vector<PathSegment> ring;
    for (int i = 0; i < n; ++i) {
        const auto x = static_cast<float>(static_cast<int>(random.Next() % 9) - 4);
        const auto y = static_cast<float>(static_cast<int>(random.Next() % 9) - 4);
        ring.push_back(At(x * scale + 100.0f, y * scale - 50.0f));
        if (random.Next() % 6 == 0) ring.push_back(ring.back());  // a repeated point
    }
    if (close) ring.push_back(ring.front());
    return ring;
}

TEST(PreparedRing, AnswersAsTheAngleSumsOnAdversarialRings) {
    LinearCongruentialGenerator random(77);
    const float scales[] = {1.0f, 0.25f, 1000.0f, 3e-3f};
    int inside = 0, tested = 0;
    for (int round = 0; round < 600; ++round) {
        const float scale = scales[round % 4];
        const std::vector<PathSegment> ring = RandomRing(random, scale, round % 17 != 0);
        const PreparedRing vertexInside(ring, AngleSumRule::kVertexInside);
        const PreparedRing skipVertex(ring, AngleSumRule::kSkipVertex);
        const PreparedRing closedPolygon(ring, AngleSumRule::kClosedPolygon);
        // The closed-polygon test's own form: the anchors without the closing
        // copy, and the place it writes.
        const bool closed = round % 17 != 0;
        std::vector<FloatPoint> polygon;
        for (const PathSegment& s : ring) polygon.push_back(s.anchor);
        if (closed) polygon.back() = FloatPoint{};
        std::vector<FloatPoint> points;
        // Lattice points and half steps: vertices, points on edges and on their lines.
        for (int i = -10; i <= 10; ++i)
            for (int j = -10; j <= 10; ++j)
                points.push_back({i * 0.5f * scale + 100.0f, j * 0.5f * scale - 50.0f});
        // Points near edges and in general position.
        for (int k = 0; k + 1 < static_cast<int>(ring.size()); ++k) {
            const FloatPoint a = ring[static_cast<size_t>(k)].anchor, b = ring[static_cast<size_t>(k) + 1].anchor;
            const double t = random.NextUniform();
            const double off = (random.Next() % 3) * 1e-7 * scale;
            points.push_back({static_cast<float>(a.x + t * (b.x - a.x) + off), static_cast<float>(a.y + t * (b.y - a.y))});
            points.push_back({std::nextafter(a.x, 1e9f), a.y});
        }
        for (int k = 0; k < 40; ++k)
            points.push_back({static_cast<float>((random.NextUniform() * 10 - 5) * scale + 100),
                              static_cast<float>((random.NextUniform() * 10 - 5) * scale - 50)});
        for (const FloatPoint& p : points) {
            const int32_t expected = PointInRingByAngleSum(ring, p.x, p.y);
            ASSERT_EQ(vertexInside.Contains(p.x, p.y), expected) << "round " << round << " at " << p.x << ", " << p.y;
            ASSERT_EQ(skipVertex.Contains(p.x, p.y), PointInRingSkipVertex(ring, p.x, p.y))
                << "round " << round << " at " << p.x << ", " << p.y;
            const int32_t closedAnswer =
                closed ? PointInClosedPolygon(polygon, static_cast<int32_t>(polygon.size()) - 1, p.x, p.y)
                       : PointInRingAsClosedPolygon(ring, p.x, p.y);
            ASSERT_EQ(closedPolygon.Contains(p.x, p.y), closedAnswer)
                << "round " << round << " at " << p.x << ", " << p.y;
            inside += expected;
            ++tested;
        }
    }
    EXPECT_GT(inside, tested / 10);  // the cases are not all outside
}

TEST(PreparedRing, OddInputsGoToTheAngleSum) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<PathSegment> square = {At(0, 0), At(4, 0), At(4, 4), At(0, 4), At(0, 0)};
    const std::vector<PathSegment> open = {At(0, 0), At(4, 0), At(4, 4), At(0, 4)};
    const std::vector<PathSegment> withNan = {At(0, 0), At(4, 0), At(nan, 4), At(0, 4), At(0, 0)};
    const std::vector<PathSegment> single = {At(1, 1)};
    const FloatPoint points[] = {{2, 2}, {nan, 2}, {inf, 2}, {2, -inf}, {1, 1}, {0, 2}, {-1, 2}};
    for (const auto* ring : {&square, &open, &withNan, &single}) {
        const PreparedRing prepared(*ring, AngleSumRule::kSkipVertex);
        for (const FloatPoint& p : points)
            EXPECT_EQ(prepared.Contains(p.x, p.y), PointInRingSkipVertex(*ring, p.x, p.y)) << p.x << ", " << p.y;
    }
    EXPECT_EQ(PreparedRing(square, AngleSumRule::kSkipVertex).Contains(2, 2), 1);
    EXPECT_EQ(PreparedRing(std::vector<PathSegment>{}, AngleSumRule::kSkipVertex).Contains(0, 0), 0);
}

TEST(BoxContainmentIndex, FindsTheBoxesAScanFinds) {
    LinearCongruentialGenerator random(3);
    const float inf = std::numeric_limits<float>::infinity();
    for (int round = 0; round < 40; ++round) {
        std::vector<IndexBox> boxes;
        const int n = static_cast<int>(random.Next() % 300);
        for (int i = 0; i < n; ++i) {
            const auto x = static_cast<float>(random.Next() % 100), y = static_cast<float>(random.Next() % 100);
            const auto w = static_cast<float>(random.Next() % (i % 10 == 0 ? 100 : 8));
            const auto h = static_cast<float>(random.Next() % 8);
            boxes.push_back({x, y, x + w, y + h});
        }
        if (round % 3 == 0) boxes.push_back({5, 5, 4, 6});          // inverted: holds nothing
        if (round % 4 == 0) boxes.push_back({-inf, 10, inf, 12});  // not finite
        const BoxContainmentIndex index(boxes);
        std::vector<int32_t> found;
        for (int k = 0; k < 500; ++k) {
            const auto x = static_cast<float>(static_cast<int>(random.Next() % 240) - 20) * 0.5f;
            const auto y = static_cast<float>(static_cast<int>(random.Next() % 240) - 20) * 0.5f;
            std::vector<int32_t> expected;
            for (size_t i = 0; i < boxes.size(); ++i)
                if (x >= boxes[i].minX && x <= boxes[i].maxX && y >= boxes[i].minY && y <= boxes[i].maxY)
                    expected.push_back(static_cast<int32_t>(i));
            index.Holding(x, y, found);
            ASSERT_EQ(found, expected) << "round " << round << " at " << x << ", " << y;
        }
    }
}

}  // namespace
