// Width indexes by direction: each case's expected indexes are read by hand
// from the shadow-side and light-side tables, for the sector edges, a
// direction in no sector, the S1 override of the previous direction and
// the rule that a previous-direction set with a greater first index wins.
#include "width_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using darkune::DirectionSector;
using darkune::EdgeStroke;
using darkune::kPi;
using darkune::Lighting;
using darkune::WidthIndexSet;

TEST(DirectionSector, EdgesAndGaps) {
    struct Case {
        double m;
        int32_t sector;
    };
    const std::vector<Case> cases = {
        {kPi / 8, 1},           {3 * kPi / 8, 1},      {9 * kPi / 8, 1},      {11 * kPi / 8, 1},
        {7 * kPi / 4, 2},       {31 * kPi / 16, 2},    {2 * kPi, 3},          {0.0, 3},
        {kPi / 8 - 1e-9, 3},    {3 * kPi / 4, 4},      {15 * kPi / 16, 0},    {15 * kPi / 16 + 1e-9, 5},
        {11 * kPi / 8 + 1e-9, 6}, {25 * kPi / 16, 6},  {7 * kPi / 4 - 1e-9, 7}, {9 * kPi / 16, 8},
        {3 * kPi / 4 - 1e-9, 9}, {2.2 * kPi, 0},       {2 * kPi + 1e-9, 0},   {-1e-9, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DirectionSector(c.m), c.sector) << "m = " << c.m / kPi << " pi";
}

// One selection: side, stroke kind, m and pm, the indexes and the
// previous-direction set before, and the indexes (and set) after.
enum class Kind { Upper, Lower, Cross };

struct SelectionCase {
    std::string what;
    Lighting lighting;
    Kind kind;
    double m;
    double pm;
    WidthIndexSet before;
    WidthIndexSet previousBefore;
    WidthIndexSet after;
    WidthIndexSet previousAfter;
};

TEST(WidthIndexes, TableOfSelections) {
    const WidthIndexSet zero{0, 0, 0, 0, 0};
    const WidthIndexSet kept{3, 1, 4, 1, 5};
    const auto S = Lighting::Shadow;
    const auto L = Lighting::Light;
    const std::vector<SelectionCase> cases = {
        // Edges of sector S1 on both strokes; pm plays no part for edges.
        {"shadow upper at pi/8", S, Kind::Upper, kPi / 8, 0, kept, zero, {10, 9, 7, 9, 10}, zero},
        {"shadow lower at 3pi/8", S, Kind::Lower, 3 * kPi / 8, 0, kept, zero, {7, 5, 4, 5, 7}, zero},
        {"shadow upper at 31pi/16 (S2)", S, Kind::Upper, 31 * kPi / 16, 0, kept, zero, {5, 4, 3, 2, 1}, zero},
        {"light lower at 31pi/16 (S2)", L, Kind::Lower, 31 * kPi / 16, 0, kept, zero, {4, 4, 3, 2, 1}, zero},
        {"shadow upper at 15pi/16 keeps", S, Kind::Upper, 15 * kPi / 16, 0, kept, zero, kept, zero},
        {"light lower at 2.2pi keeps", L, Kind::Lower, 2.2 * kPi, 0, kept, zero, kept, zero},
        {"light upper in S5", L, Kind::Upper, kPi, 0, kept, zero, {1, 2, 2, 3, 3}, zero},
        // Cross hachures. m in S1 ends the selection whatever pm says.
        {"shadow cross m=0.2pi", S, Kind::Cross, 0.2 * kPi, 17 * kPi / 16, kept, zero, {9, 8, 6, 3, 1}, zero},
        {"light cross m at pi/8", L, Kind::Cross, kPi / 8, 1.5 * kPi, kept, kept, {1, 2, 2, 3, 4}, kept},
        // m in S4 (4 3 2 2 1), pm in S5: the previous set 8 6 4 2 1 wins.
        {"shadow cross S4 after S5", S, Kind::Cross, 0.8 * kPi, kPi, zero, zero, {8, 6, 4, 2, 1}, {8, 6, 4, 2, 1}},
        // m in S2, pm in S1: the override.
        {"shadow cross S2 after S1", S, Kind::Cross, 1.8 * kPi, 0.2 * kPi, zero, zero, {8, 6, 4, 2, 1}, zero},
        {"light cross S2 after S1", L, Kind::Cross, 1.8 * kPi, 0.2 * kPi, zero, zero, {1, 2, 2, 2, 3}, zero},
        // Light side, m and pm in S4: 1 2 2 3 5 stays (first indexes equal).
        {"light cross S4 after S4", L, Kind::Cross, 0.8 * kPi, 0.8 * kPi, zero, zero, {1, 2, 2, 3, 5}, {1, 2, 2, 3, 4}},
        // m at 15pi/16 (no sector), pm in S3: the indexes stay unless the set's first index is greater.
        {"shadow cross none after S3", S, Kind::Cross, 15 * kPi / 16, 0, kept, zero, {8, 6, 4, 2, 1}, {8, 6, 4, 2, 1}},
        {"shadow cross none, high indexes", S, Kind::Cross, 15 * kPi / 16, 0, {9, 9, 9, 9, 9}, zero, {9, 9, 9, 9, 9},
         {8, 6, 4, 2, 1}},
        // m = 2.2pi: only rules 3 and 4 act; pm in no sector keeps the set.
        {"shadow cross 2.2pi, pm none", S, Kind::Cross, 2.2 * kPi, 2.2 * kPi, kept, {5, 0, 0, 0, 0}, {5, 0, 0, 0, 0},
         {5, 0, 0, 0, 0}},
        {"shadow cross 2.2pi after S1", S, Kind::Cross, 2.2 * kPi, 0.2 * kPi, kept, zero, {8, 6, 4, 2, 1}, zero},
        // Light side: the previous set replaces the indexes only when their first index is 0.
        {"light cross none, first index 0", L, Kind::Cross, 2.2 * kPi, 0.8 * kPi, {0, 4, 4, 4, 4}, zero,
         {1, 2, 2, 3, 4}, {1, 2, 2, 3, 4}},
    };
    for (const SelectionCase& c : cases) {
        WidthIndexSet indexes = c.before;
        WidthIndexSet previous = c.previousBefore;
        switch (c.kind) {
            case Kind::Upper: darkune::SelectEdgeWidths(c.lighting, EdgeStroke::Upper, c.m, indexes); break;
            case Kind::Lower: darkune::SelectEdgeWidths(c.lighting, EdgeStroke::Lower, c.m, indexes); break;
            case Kind::Cross: darkune::SelectCrossWidths(c.lighting, c.m, c.pm, indexes, previous); break;
        }
        EXPECT_EQ(indexes, c.after) << c.what;
        EXPECT_EQ(previous, c.previousAfter) << c.what;
    }
}

}  // namespace
