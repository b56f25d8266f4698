// Spatial indexes that let the operations find candidates near a point or a
// box without testing everything against everything. They only narrow the
// search: every index answers a superset of what an exact test accepts, and
// the caller still applies its own exact test (PointsCoincide, the box
// overlap of its own method) to each candidate, in the order its method
// prescribes, so that indexed and plain runs give the same results.
#ifndef CARTO_GEOMETRY_SPATIAL_INDEX_HPP
#define CARTO_GEOMETRY_SPATIAL_INDEX_HPP

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

// A grid of square cells holding points that may move. Points are named by
// ids from 0 that the caller chooses (storage grows to the largest id).
// Candidates(x, y, reach) answers every point whose coordinates may lie
// within reach of (x, y) on both axes, plus possibly others of the same
// cells; never a point farther than reach + 2 cells on an axis. Points with
// non-finite coordinates sit in an edge cell and are answered like any other
// of that cell. A reach much larger than the cell size scans every occupied
// cell instead of the cells in reach.
class PointGrid {
public:
    // cellSize > 0; another value is taken as 1.
    explicit PointGrid(double cellSize);

    void Insert(int32_t id, double x, double y);  // a known id is moved
    void Move(int32_t id, double x, double y);    // an unknown id is inserted
    void Remove(int32_t id);                      // an unknown id is ignored
    bool Contains(int32_t id) const;
    std::size_t size() const { return count_; }

    // Appends candidate ids to out, in no particular order, each once.
    void Candidates(double x, double y, double reach, std::vector<int32_t>& out) const;

private:
    struct Place {
        uint64_t cell = 0;
        int32_t slot = -1;  // index in the cell's list; -1 when absent
    };
    int64_t CellIndex(double v) const;
    static uint64_t Key(int64_t ix, int64_t iy);
    void Detach(int32_t id);

    double cellSize_;
    std::size_t count_ = 0;
    std::vector<Place> places_;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
};

// An axis-parallel box as the operations keep them: bounds inclusive.
struct IndexBox {
    float minX, minY, maxX, maxY;
};

// Two boxes overlap when neither lies wholly beyond the other on an axis:
// touching boxes overlap; no tolerance. A box whose minimum exceeds its
// maximum (the box of a path without anchors) overlaps a box only where this
// test says so.
inline bool BoxesTouchOrOverlap(const IndexBox& a, const IndexBox& b) {
    return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
}

// The pairs of overlapping boxes of a fixed list. LaterOverlapping(i) gives,
// in increasing order, every j > i whose box overlaps box i by
// BoxesTouchOrOverlap: exactly the partners a scan of every later box would
// find, in the scan's order. Boxes that are large against the typical box,
// inverted or not finite are tested against every later box directly.
class BoxOverlapIndex {
public:
    explicit BoxOverlapIndex(std::span<const IndexBox> boxes);

    void LaterOverlapping(int32_t i, std::vector<int32_t>& out) const;

private:
    bool InGrid(int32_t i) const { return gridded_[static_cast<std::size_t>(i)] != 0; }
    int64_t CellIndex(double v) const;

    std::vector<IndexBox> boxes_;
    std::vector<uint8_t> gridded_;
    std::vector<int32_t> loose_;  // boxes not in the grid, increasing
    double cellSize_ = 1.0;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;  // increasing ids per cell
};

#endif
