// The main orientation of a set of edges: the right-angle fold, and the
// indexed choice of the least deviating edges against the pairwise sums.
#include <geometry/geometry.hpp>
#include <geometry/orientation.hpp>
#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(FoldToRightAngle, FindsTheNearestMultipleOf90WithTheSmallerShiftOnATie) {
    struct Case {
        double difference, deviation, shift;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0},       {30.0, 30.0, 0.0},     {60.0, 30.0, -90.0},  {45.0, 45.0, -90.0},
        {-45.0, 45.0, 0.0},    {359.0, 1.0, -360.0},  {-359.0, 1.0, 360.0}, {-180.0, 0.0, 180.0},
        {135.0, 45.0, -180.0}, {269.5, 0.5, -270.0},  {-91.0, 1.0, 90.0},
    };
    for (const Case& c : cases) {
        const RightAngleFold fold = FoldToRightAngle(c.difference);
        EXPECT_DOUBLE_EQ(fold.deviation, c.deviation) << c.difference;
        EXPECT_EQ(fold.shift, c.shift) << c.difference;
    }
    const RightAngleFold nan = FoldToRightAngle(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan.deviation, 720.0);
    EXPECT_EQ(nan.shift, 0.0);
}

// The pairwise method as the operations describe it: every sum over all
// other edges, then count times the first unchosen edge with the smallest sum.
std::vector<uint8_t> PairwiseChoice(const std::vector<double>& d, std::size_t count) {
    const std::size_t n = d.size();
    std::vector<double> sums(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (j != i) sums[i] += FoldToRightAngle(d[i] - d[j]).deviation;
    std::vector<uint8_t> chosen(n, 0);
    for (std::size_t round = 0; round < count && round < n; ++round) {
        std::size_t best = n;
        for (std::size_t i = 0; i < n; ++i)
            if (chosen[i] == 0 && (best == n || sums[i] < sums[best])) best = i;
        chosen[best] = 1;
    }
    return chosen;
}

// Directions as the operations make them: from float points.
double Direction(float x1, float y1, float x2, float y2) {
    return ComputeDirectionAngle(x1, y1, x2, y2) * 180.0 / 3.1415926535;
}

TEST(ChooseLeastDeviatingEdges, ChoosesWhatThePairwiseSumsChooseOnRandomSets) {
    LinearCongruentialGenerator random(20240611);
    for (int trial = 0; trial < 160; ++trial) {
        const std::size_t n = 40 + random.Next() % 500;
        std::vector<double> d(n);
        const int style = trial % 4;
        const double base = random.NextUniform() * 360.0 - 180.0;
        for (std::size_t i = 0; i < n; ++i) {
            switch (style) {
                case 0:  // a few exact directions, many exact ties
                    d[i] = std::remainder(base + 90.0 * (random.Next() % 4) + 0.5 * (random.Next() % 3), 360.0);
                    break;
                case 1:  // noisy outlines around one orientation
                    d[i] = std::remainder(base + 90.0 * (random.Next() % 4) + (random.NextUniform() - 0.5) * 6.0,
                                          360.0);
                    break;
                case 2:  // no orientation at all: nearly equal sums
                    d[i] = random.NextUniform() * 360.0 - 180.0;
                    break;
                default: {  // edges of float points on a turned grid, with repeats
                    const float a = static_cast<float>(random.Next() % 50), b = static_cast<float>(random.Next() % 50);
                    const float c = static_cast<float>(random.Next() % 50), e = static_cast<float>(random.Next() % 50);
                    const bool keepX = random.Next() % 2 == 0, keepY = random.Next() % 2 == 0;
                    d[i] = Direction(a, b, keepX ? a : c, keepY ? b : e);
                    break;
                }
            }
        }
        for (std::size_t count : {n / 2, (n + 1) / 2, std::size_t{1}, n}) {
            const std::vector<uint8_t> expected = PairwiseChoice(d, count);
            ASSERT_EQ(ChooseLeastDeviatingEdges(d, count), expected) << "trial " << trial << " count " << count;
            EXPECT_EQ(MeanChosenDirection(d, ChooseLeastDeviatingEdges(d, count)), MeanChosenDirection(d, expected));
        }
    }
}

TEST(ChooseLeastDeviatingEdges, EqualDirectionsHaveEqualSumsAndTheLowerIndexWins) {
    // 100 edges at 10 degrees and 100 at 55: the 10-degree edges deviate 45
    // from the others, and so do the 55-degree ones: every sum is 4500, so
    // the first edges by index are chosen.
    std::vector<double> d;
    for (int i = 0; i < 100; ++i) {
        d.push_back(55.0);
        d.push_back(10.0);
    }
    const std::vector<uint8_t> chosen = ChooseLeastDeviatingEdges(d, 100);
    for (std::size_t i = 0; i < d.size(); ++i) EXPECT_EQ(chosen[i], i < 100 ? 1 : 0) << i;
    EXPECT_EQ(chosen, PairwiseChoice(d, 100));
    EXPECT_EQ(DeviationSum(d, 0), 4500.0);
    EXPECT_EQ(DeviationSum(d, 1), 4500.0);
}

TEST(ChooseLeastDeviatingEdges, ASumOf72000IsASumLikeAnyOther) {
    // One edge at 0 and 1,600 at 45: the lone edge's sum is exactly 72,000
    // and it is not chosen; the mean is 45.
    std::vector<double> d(1601, 45.0);
    d[0] = 0.0;
    EXPECT_EQ(DeviationSum(d, 0), 72000.0);
    std::vector<uint8_t> chosen = ChooseLeastDeviatingEdges(d, 801);
    EXPECT_EQ(chosen[0], 0);
    EXPECT_EQ(MeanChosenDirection(d, chosen), 45.0);
    // Every sum 72,000 or more: the edges are chosen in index order all the same.
    std::vector<double> even(3200);
    for (std::size_t i = 0; i < even.size(); ++i) even[i] = i % 2 == 0 ? 0.0 : 45.0;
    chosen = ChooseLeastDeviatingEdges(even, 1600);
    for (std::size_t i = 0; i < even.size(); ++i) ASSERT_EQ(chosen[i], i < 1600 ? 1 : 0) << i;
}

TEST(MeanChosenDirection, FoldsEachChosenEdgeOntoTheFirst) {
    const std::vector<double> d = {30.0, 121.0, -151.0, -59.0, 80.0};
    // 121 - 90, -151 + 180, -59 + 90 fold onto 30; the last is not chosen.
    EXPECT_DOUBLE_EQ(MeanChosenDirection(d, std::vector<uint8_t>{1, 1, 1, 1, 0}), (30.0 + 31.0 + 29.0 + 31.0) / 4);
    EXPECT_EQ(MeanChosenDirection(d, std::vector<uint8_t>{0, 0, 0, 0, 0}), 0.0);
    EXPECT_EQ(MeanChosenDirection(d, std::vector<uint8_t>{0, 0, 0, 0, 1}), 80.0);
}

}  // namespace
