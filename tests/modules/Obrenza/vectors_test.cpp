// Pairing nodes into vectors, choosing a point's nearest vectors, the
// displacement, and the palette's number fields, in-process without a
// document. The pairing and the choice come from grids; the plain rounds and
// scans they replace are kept here as oracles and compared on random node
// sets with exact ties.
#include "fit_geometry.hpp"
#include "obrenza.hpp"
#include "plain_fitting.hpp"

#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using obrenza::FitNode;
using obrenza::FitSlot;
using obrenza::FitVector;
using plainfit::PlainNearest;
using plainfit::PlainRounds;

FitNode Node(float x, float y) {
    FitNode node;
    node.x = x;
    node.y = y;
    return node;
}

// ---- pairing ---------------------------------------------------------------------------

TEST(NodePairing, TheNearerPairWinsUnlessAnEvenNearerOneTakesItsNode) {
    // Reference 0 has actives 0 (d 1) and 1 (d 2) within L = 3; reference 1
    // is 0.5 from active 0, so it takes active 0 first, and reference 0 gets
    // active 1. Active 2 is beyond L of everything and stays unpaired.
    std::vector<FitNode> references = {Node(0, 0), Node(1.5f, 0)};
    std::vector<FitNode> actives = {Node(1, 0), Node(-2, 0), Node(50, 50)};
    const std::vector<FitVector> vectors = obrenza::PairNodes(references, actives, 3.0);
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_EQ(references[1].partner, 0);
    EXPECT_EQ(references[0].partner, 1);
    EXPECT_EQ(actives[2].partner, -1);
    // The first vector taken: reference 1 and active 0.
    EXPECT_FLOAT_EQ(vectors[0].x, 1.25f);
    EXPECT_FLOAT_EQ(vectors[0].dx, 0.5f);
    EXPECT_FLOAT_EQ(vectors[0].length, 0.5f);
    EXPECT_FLOAT_EQ(vectors[0].direction, 0.0f);  // from the active node to the reference node
    EXPECT_FLOAT_EQ(vectors[1].dx, 2.0f);
    EXPECT_FLOAT_EQ(vectors[1].direction, static_cast<float>(ComputeDirectionAngle(-2, 0, 0, 0)));

    // A tie: the first pair found (reference order, then active order) wins.
    std::vector<FitNode> r2 = {Node(0, 0), Node(2, 0)};
    std::vector<FitNode> a2 = {Node(1, 0)};
    obrenza::PairNodes(r2, a2, 5.0);
    EXPECT_EQ(r2[0].partner, 0);
    EXPECT_EQ(r2[1].partner, -1);

    // |dx| and |dy| within L but the distance beyond it: no pair.
    std::vector<FitNode> r3 = {Node(0, 0)};
    std::vector<FitNode> a3 = {Node(2, 2)};
    EXPECT_TRUE(obrenza::PairNodes(r3, a3, 2.5).empty());
    EXPECT_EQ(obrenza::PairNodes(r3, a3, 2.9).size(), 1u);
}

TEST(NodePairing, GridPairingGivesThePlainRoundsPairsInTheirOrder) {
    std::mt19937 random(77u);
    for (int round = 0; round < 80; ++round) {
        const int nr = static_cast<int>(random() % 60), na = static_cast<int>(random() % 60);
        const double L = (round % 4) * 0.5 + 0.5;
        std::vector<FitNode> references, actives;
        // A lattice of half points: many equal distances.
        for (int i = 0; i < nr; ++i)
            references.push_back(Node(0.5f * static_cast<float>(random() % 24), 0.5f * static_cast<float>(random() % 24)));
        for (int j = 0; j < na; ++j)
            actives.push_back(Node(0.5f * static_cast<float>(random() % 24), 0.5f * static_cast<float>(random() % 24)));
        const auto expected = PlainRounds(references, actives, L);
        const std::vector<FitVector> vectors = obrenza::PairNodes(references, actives, L);
        ASSERT_EQ(vectors.size(), expected.size()) << round;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const auto [i, j] = expected[k];
            EXPECT_EQ(references[static_cast<std::size_t>(i)].partner, j) << round;
            EXPECT_EQ(actives[static_cast<std::size_t>(j)].partner, i) << round;
            // The k-th vector belongs to the k-th pair taken.
            EXPECT_EQ(vectors[k].dx, static_cast<float>(static_cast<double>(references[static_cast<std::size_t>(i)].x) -
                                                        actives[static_cast<std::size_t>(j)].x))
                << round << " vector " << k;
            EXPECT_EQ(vectors[k].y, static_cast<float>((static_cast<double>(references[static_cast<std::size_t>(i)].y) +
                                                         actives[static_cast<std::size_t>(j)].y) /
                                                        2))
                << round << " vector " << k;
        }
    }
}

// ---- the nearest vectors -------------------------------------------------------------------

FitVector Vector(float x, float y, float dx, float dy) {
    FitVector v;
    v.x = x;
    v.y = y;
    v.dx = dx;
    v.dy = dy;
    return v;
}

TEST(NearestVectors, TheIndexChoosesWhatThePlainScanChooses) {
    std::mt19937 random(4242u);
    for (int round = 0; round < 60; ++round) {
        std::vector<FitVector> vectors;
        const int n = 1 + static_cast<int>(random() % 300);
        const float spread = round % 2 == 0 ? 20.0f : 400.0f;
        for (int i = 0; i < n; ++i)
            vectors.push_back(Vector(std::round(spread * static_cast<float>(random() % 1000) / 1000.0f),
                                     std::round(spread * static_cast<float>(random() % 1000) / 1000.0f), 1, 1));
        const obrenza::VectorIndex index(vectors);
        std::vector<FitSlot> slots;
        for (int q = 0; q < 40; ++q) {
            // Points on and off the lattice, inside and far outside the vectors' extent.
            const float x = std::round((1.6f * spread) * static_cast<float>(random() % 1000) / 1000.0f - 0.3f * spread);
            const float y = (q % 3 == 0) ? x : std::round(spread * static_cast<float>(random() % 1000) / 1000.0f);
            const int k = 1 + static_cast<int>(random() % 6);
            const double A = q % 5 == 0 ? 1e9 : (q % 5 == 1 ? 3.0 : 0.25 * spread * static_cast<double>(random() % 5));
            index.Nearest({x, y}, k, A, slots);
            const std::vector<int> expected = PlainNearest(vectors, {x, y}, k, A);
            ASSERT_EQ(slots.size(), expected.size()) << round << " " << q;
            for (std::size_t s = 0; s < slots.size(); ++s)
                EXPECT_EQ(slots[s].vector - vectors.data(), expected[s]) << round << " " << q << " slot " << s;
        }
    }
}

// ---- displacement -----------------------------------------------------------------------------

FloatPoint Displaced(const std::vector<FitVector>& vectors, FloatPoint p, double A, bool damping, double R = 30) {
    const obrenza::VectorIndex index(vectors);
    std::vector<FitSlot> scratch;
    obrenza::ComputeFitDisplacement(index, 6, A, scratch, R, damping, p);
    return p;
}

TEST(Displacement, WeightsByInverseSquareDistance) {
    // Distances 1 and 2, (4, 0) and (0, 4): weights 1 and 0.25 make 0.8 and 0.2.
    const FloatPoint p = Displaced({Vector(1, 0, 4, 0), Vector(0, 2, 0, 4)}, {0, 0}, 100, false);
    EXPECT_FLOAT_EQ(p.x, 3.2f);
    EXPECT_FLOAT_EQ(p.y, 0.8f);
}

// A nearer vector at direction 0 from the point (distance 1, moving by
// (1, 0)) and a farther one (distance 2, moving by (0, 1)) at half the
// doubled-direction difference: within a quarter of R = 30 its weight is 0,
// at 11.25 degrees halved, beyond 15 kept; opposite directions count as the same.
TEST(Displacement, DampingByTheDoubledDirection) {
    struct Case {
        double doubledDifference;  // degrees
        double farWeight;           // of 0.25
        bool opposite;
    };
    const Case cases[] = {{7.4, 0.0, false}, {7.4, 0.0, true}, {11.25, 0.5, false}, {15.2, 1.0, false},
                          {40.0, 1.0, false}};
    for (const Case& c : cases) {
        const double angle = (c.doubledDifference / 2 + (c.opposite ? 180 : 0)) * 3.14159265358979 / 180;
        const float fx = static_cast<float>(2 * std::cos(angle)), fy = static_cast<float>(2 * std::sin(angle));
        const std::vector<FitVector> vectors = {Vector(1, 0, 1, 0), Vector(fx, fy, 0, 1)};
        const double w = 0.25 * c.farWeight;
        const FloatPoint damped = Displaced(vectors, {0, 0}, 100, true);
        EXPECT_NEAR(damped.x, 1.0 / (1.0 + w), 1e-4) << c.doubledDifference;
        EXPECT_NEAR(damped.y, w / (1.0 + w), 1e-4) << c.doubledDifference;
        // Without damping both keep their weights.
        const FloatPoint plain = Displaced(vectors, {0, 0}, 100, false);
        EXPECT_NEAR(plain.x, 0.8, 1e-4);
        EXPECT_NEAR(plain.y, 0.2, 1e-4);
    }
}

TEST(Displacement, ActionRadiusMidpointsOneVectorAndEqualVectors) {
    // A vector at exactly the action radius (3-4-5) is not used.
    EXPECT_FLOAT_EQ(Displaced({Vector(3, 4, 1, 1)}, {0, 0}, 5.0, false).x, 0.0f);
    EXPECT_FLOAT_EQ(Displaced({Vector(3, 4, 1, 1)}, {0, 0}, 5.0001, false).x, 1.0f);

    // A point on a vector's midpoint moves by that vector alone, whatever is near.
    const FloatPoint on = Displaced({Vector(10, 10, 2, 3), Vector(11, 10, 50, 50)}, {10, 10}, 100, true);
    EXPECT_EQ(on.x, 12.0f);
    EXPECT_EQ(on.y, 13.0f);

    // One vector within reach: every point moves by exactly its (dx, dy).
    const std::vector<FitVector> one = {Vector(50, 50, 1.25f, -0.75f), Vector(500, 500, 9, 9)};
    for (FloatPoint p : {FloatPoint{40, 41}, FloatPoint{55.5f, 49}, FloatPoint{50, 60}}) {
        const FloatPoint moved = Displaced(one, p, 100, true);
        EXPECT_EQ(moved.x, p.x + 1.25f);
        EXPECT_EQ(moved.y, p.y - 0.75f);
    }

    // Equal vectors all round: a pure translation.
    std::vector<FitVector> equal;
    for (int i = 0; i < 12; ++i)
        equal.push_back(Vector(static_cast<float>(20 * (i % 4)), static_cast<float>(20 * (i / 4)), -1.5f, 1.0f));
    for (FloatPoint p : {FloatPoint{3, 7}, FloatPoint{41.5f, 22.25f}, FloatPoint{59, 1}}) {
        const FloatPoint moved = Displaced(equal, p, 1000, true);
        EXPECT_FLOAT_EQ(moved.x, p.x - 1.5f);
        EXPECT_FLOAT_EQ(moved.y, p.y + 1.0f);
    }

    // No vector: the point stays.
    EXPECT_FLOAT_EQ(Displaced({}, {7, 8}, 100, true).y, 8.0f);
}

// ---- the number fields ----------------------------------------------------------------------------

TEST(NumberFields, ValidatorsAndTheNumbersTheStepsRead) {
    struct Case {
        const char* text;
        double bound;
        std::size_t width;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"abc", 10, 0, "Formatfehler"},
        {"1,5", 10, 0, "Formatfehler"},
        {"-1", 10, 0, "Eingabe bitte >=  0.00"},
        {"11", 10, 0, "Eingabe bitte <= 10.00"},
        {"1000", 200, 4, "Eingabe bitte <= 200.00"},
        {"181", 180, 4, "Eingabe bitte <= 180.00"},
        {"+-1", 10, 0, "Formatfehler"},
        {"1-", 10, 0, std::nullopt},  // one sign, wherever it stands, passes
        {"1.2.3", 10, 0, "Formatfehler"},
        {"", 10, 0, "Formatfehler"},
        {". 5", 10, 0, "Formatfehler"},
        {"inf", 10, 0, "Formatfehler"},
        {"nan", 10, 0, "Formatfehler"},
        {"1e3", 10, 0, "Formatfehler"},
        {"0.5", 10, 0, std::nullopt},
        {" 2.5\n", 10, 0, std::nullopt},
        {"100.0", 200, 4, std::nullopt},
        {"1234.5", 200, 4, "Eingabe bitte <= 200.00"},
        {"10", 10, 0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(obrenza::ValidationMessage(c.text, c.bound, c.width), c.message) << c.text;

    struct Read {
        const char* text;
        std::size_t width;
        std::optional<double> number;
    };
    const Read reads[] = {
        {"1234.5", 4, 1234.0}, {"100.0", 4, 100.0}, {"30.0", 4, 30.0}, {"0.5 mm", 0, 0.5}, {"  -.25", 0, -0.25},
        {"+3", 0, 3.0},        {"abc", 0, std::nullopt}, {". 5", 0, std::nullopt}, {"-", 0, std::nullopt},
        {"1.5e2", 0, 1.5},     {"7.", 0, 7.0},       {"1.2.3", 0, 1.2},
    };
    for (const Read& r : reads) EXPECT_EQ(obrenza::ReadLeadingNumber(r.text, r.width), r.number) << r.text;
}

}  // namespace
