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
#include <utility>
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
    // cellSize > 0; another value is taken as 1. expectedPoints reserves room.
    explicit PointGrid(double cellSize, std::size_t expectedPoints = 0);

    void Insert(int32_t id, double x, double y);  // a known id is moved
    void Move(int32_t id, double x, double y);    // an unknown id is inserted
    void Remove(int32_t id);                      // an unknown id is ignored
    bool Contains(int32_t id) const;
    std::size_t size() const { return count_; }

    // Appends candidate ids to out, in no particular order, each once.
    void Candidates(double x, double y, double reach, std::vector<int32_t>& out) const;
    // The same for every point that may lie in the box (bounds inclusive,
    // widened a little for rounding).
    void CandidatesInBox(double minX, double minY, double maxX, double maxY, std::vector<int32_t>& out) const;

private:
    // Each cell's points form a doubly linked list through the per-point
    // records, so that a move touches no allocation but the cell map's.
    struct Place {
        uint64_t cell = 0;
        int32_t previous = -1;
        int32_t next = -1;
        bool present = false;
    };
    int64_t CellIndex(double v) const;
    static uint64_t Key(int64_t ix, int64_t iy);
    void Detach(int32_t id);
    void AppendCell(int32_t head, std::vector<int32_t>& out) const;

    // Cell -> its first point: open addressing with linear probing, so that
    // a million points cost no allocation each.
    class CellHeads {
    public:
        void Reserve(std::size_t cells);
        int32_t* Find(uint64_t key);
        const int32_t* Find(uint64_t key) const;
        // The head of the key's cell, made with value when missing; answers whether it was made.
        std::pair<int32_t*, bool> FindOrAdd(uint64_t key, int32_t value);
        void Erase(uint64_t key);
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        template <class Visit>
        void ForEach(Visit&& visit) const {
            for (const Slot& slot : slots_)
                if (slot.key != kEmpty) visit(slot.key, slot.head);
        }

    private:
        static constexpr uint64_t kEmpty = ~uint64_t{0};
        struct Slot {
            uint64_t key = kEmpty;
            int32_t head = -1;
        };
        std::size_t Home(uint64_t key) const;
        void Grow();
        std::vector<Slot> slots_;
        std::size_t size_ = 0;
    };

    double cellSize_;
    std::size_t count_ = 0;
    std::vector<Place> places_;
    CellHeads heads_;
};

// A grid of points that never move, built once by sorting: the same
// answers as PointGrid for a fixed set of points, at a fraction of the
// cost of building it.
class StaticPointGrid {
public:
    struct Point {
        int32_t id;
        double x, y;
    };
    // cellSize > 0; another value is taken as 1.
    StaticPointGrid(double cellSize, std::span<const Point> points);

    // Appends the ids of every point that may lie in the box (bounds
    // inclusive, widened a little for rounding), in no particular order.
    void CandidatesInBox(double minX, double minY, double maxX, double maxY, std::vector<int32_t>& out) const;
    void Candidates(double x, double y, double reach, std::vector<int32_t>& out) const;

private:
    struct Entry {
        uint64_t cell;
        int32_t id;
    };
    double cellSize_;
    std::vector<Entry> entries_;  // by cell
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

// Whether some point of box a and some point of box b may lie within
// tolerance of each other on both axes: the boxes grown by the tolerance
// touch or overlap. A pre-check before comparing points within a tolerance
// uses this form, so that it never passes over a pair the point test would
// accept. Computed in doubles: the difference of two floats is exact there,
// so a pair whose points differ by at most the tolerance always passes.
inline bool BoxesTouchWithin(const IndexBox& a, const IndexBox& b, double tolerance) {
    return !(static_cast<double>(a.maxX) < b.minX - tolerance || static_cast<double>(b.maxX) < a.minX - tolerance ||
             static_cast<double>(a.maxY) < b.minY - tolerance || static_cast<double>(b.maxY) < a.minY - tolerance);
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
    // The same for a box of the caller's (for example box i grown): every
    // j > i whose box touches or overlaps `query`, in increasing order.
    void LaterOverlapping(int32_t i, const IndexBox& query, std::vector<int32_t>& out) const;

private:
    bool InGrid(int32_t i) const { return gridded_[static_cast<std::size_t>(i)] != 0; }
    // Appends the boxes after i listed in the cells x0..x1, y0..y1 and the
    // loose list, each once and in order, and keeps those that `keep` accepts.
    template <class Keep>
    void GatherLater(int32_t i, int64_t x0, int64_t x1, int64_t y0, int64_t y1, std::vector<int32_t>& out,
                     Keep keep) const;
    int64_t CellIndex(double v) const;

    std::vector<IndexBox> boxes_;
    std::vector<uint8_t> gridded_;
    std::vector<int32_t> loose_;  // boxes not in the grid, increasing
    double cellSize_ = 1.0;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;  // increasing ids per cell
};

#endif
