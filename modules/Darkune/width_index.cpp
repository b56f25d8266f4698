#include "width_index.hpp"

#include <cstddef>

namespace darkune {

namespace {

// Columns of the tables.
enum Column : std::size_t { kUpperEdge = 0, kLowerEdge = 1, kCrossCurrent = 2, kCrossPrevious = 3 };

using SectorRow = std::array<WidthIndexSet, 4>;
using Table = std::array<SectorRow, 9>;  // sectors S1 to S9

// Light code 1. In the column "cross, previous" row S1 is the override of
// the cross-hachure rule, not an entry of the previous-direction set.
constexpr Table kShadowSide = {{
    {{{10, 9, 7, 9, 10}, {7, 5, 4, 5, 7}, {9, 8, 6, 3, 1}, {8, 6, 4, 2, 1}}},  // S1
    {{{5, 4, 3, 2, 1}, {4, 3, 2, 1, 1}, {4, 3, 2, 2, 1}, {4, 3, 2, 2, 1}}},    // S2
    {{{9, 6, 4, 2, 1}, {5, 4, 3, 2, 1}, {8, 6, 4, 2, 1}, {8, 6, 4, 2, 1}}},    // S3
    {{{1, 2, 3, 4, 5}, {1, 1, 2, 3, 4}, {4, 3, 2, 2, 1}, {4, 3, 2, 2, 1}}},    // S4
    {{{1, 2, 4, 6, 9}, {1, 2, 3, 4, 5}, {8, 6, 4, 2, 1}, {8, 6, 4, 2, 1}}},    // S5
    {{{9, 6, 4, 2, 1}, {5, 4, 3, 2, 1}, {8, 6, 4, 2, 1}, {8, 6, 4, 2, 1}}},    // S6
    {{{5, 4, 3, 2, 1}, {4, 3, 2, 1, 1}, {4, 3, 2, 2, 1}, {4, 3, 2, 2, 1}}},    // S7
    {{{1, 2, 4, 6, 9}, {1, 2, 3, 4, 5}, {8, 6, 4, 2, 1}, {8, 6, 4, 2, 1}}},    // S8
    {{{1, 2, 3, 4, 5}, {1, 1, 2, 3, 4}, {4, 3, 2, 2, 1}, {4, 3, 2, 2, 1}}},    // S9
}};

// Light code 31.
constexpr Table kLightSide = {{
    {{{2, 2, 3, 2, 2}, {2, 3, 4, 3, 2}, {1, 2, 2, 3, 4}, {1, 2, 2, 2, 3}}},  // S1
    {{{3, 3, 3, 2, 1}, {4, 4, 3, 2, 1}, {1, 2, 2, 3, 5}, {1, 2, 2, 3, 5}}},  // S2
    {{{3, 3, 2, 2, 1}, {3, 2, 2, 2, 1}, {1, 2, 2, 2, 3}, {1, 2, 2, 2, 3}}},  // S3
    {{{1, 2, 3, 3, 3}, {1, 2, 3, 4, 4}, {1, 2, 2, 3, 5}, {1, 2, 2, 3, 4}}},  // S4
    {{{1, 2, 2, 3, 3}, {1, 2, 2, 2, 3}, {1, 2, 2, 2, 3}, {1, 2, 2, 2, 3}}},  // S5
    {{{3, 3, 2, 2, 1}, {3, 2, 2, 2, 1}, {1, 2, 2, 2, 3}, {1, 2, 2, 2, 3}}},  // S6
    {{{3, 3, 3, 2, 1}, {4, 4, 3, 2, 1}, {1, 2, 2, 3, 5}, {1, 2, 2, 3, 4}}},  // S7
    {{{1, 2, 2, 3, 3}, {1, 2, 2, 2, 3}, {1, 2, 2, 2, 3}, {1, 2, 2, 2, 3}}},  // S8
    {{{1, 2, 3, 3, 3}, {1, 2, 3, 4, 4}, {1, 2, 2, 3, 5}, {1, 2, 2, 3, 4}}},  // S9
}};

const Table& TableOf(Lighting lighting) {
    return lighting == Lighting::Shadow ? kShadowSide : kLightSide;
}

const WidthIndexSet& Entry(Lighting lighting, int32_t sector, Column column) {
    return TableOf(lighting)[static_cast<std::size_t>(sector - 1)][column];
}

}  // namespace

int32_t DirectionSector(double m) {
    constexpr double p = kPi;
    if ((p / 8 <= m && m <= 3 * p / 8) || (9 * p / 8 <= m && m <= 11 * p / 8)) return 1;
    if (7 * p / 4 <= m && m <= 31 * p / 16) return 2;
    if ((31 * p / 16 < m && m <= 2 * p) || (0 <= m && m < p / 8)) return 3;
    if (3 * p / 4 <= m && m < 15 * p / 16) return 4;
    if (15 * p / 16 < m && m < 9 * p / 8) return 5;
    if (11 * p / 8 < m && m <= 25 * p / 16) return 6;
    if (25 * p / 16 < m && m < 7 * p / 4) return 7;
    if (3 * p / 8 < m && m <= 9 * p / 16) return 8;
    if (9 * p / 16 < m && m < 3 * p / 4) return 9;
    return 0;
}

void SelectEdgeWidths(Lighting lighting, EdgeStroke edge, double m, WidthIndexSet& indexes) {
    const int32_t sector = DirectionSector(m);
    if (sector != 0) indexes = Entry(lighting, sector, edge == EdgeStroke::Upper ? kUpperEdge : kLowerEdge);
}

void SelectCrossWidths(Lighting lighting, double m, double pm, WidthIndexSet& indexes, WidthIndexSet& previous) {
    const int32_t sector = DirectionSector(m);
    if (sector == 1) {
        indexes = Entry(lighting, 1, kCrossCurrent);
        return;
    }
    if (sector != 0) indexes = Entry(lighting, sector, kCrossCurrent);
    const int32_t previousSector = DirectionSector(pm);
    if (previousSector >= 2) previous = Entry(lighting, previousSector, kCrossPrevious);
    if (previousSector == 1) indexes = Entry(lighting, 1, kCrossPrevious);
    if (previous[0] > indexes[0]) indexes = previous;
}

}  // namespace darkune
