// The hash of a cell of a uniform grid of square cells, for the position
// lookups of the stages.
#ifndef HADRUM_CELL_HASH_HPP
#define HADRUM_CELL_HASH_HPP

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace hadrum {

struct CellKey {
    int64_t x, y;
    bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
    std::size_t operator()(const CellKey& k) const noexcept {
        uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(k.y);
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h);
    }
};

// The cell of a coordinate for cells of the given side. Absurd coordinates
// share the outermost cells; the callers' exact tests still decide.
inline int64_t CellOf(double v, double side) {
    return static_cast<int64_t>(std::clamp(std::floor(v / side), -1e15, 1e15));
}

}  // namespace hadrum

#endif
