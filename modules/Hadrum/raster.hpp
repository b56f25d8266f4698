// Rasterisation of the cluster filter: every selected closed object is drawn
// into a grid of square cells d / 15 wide, so that objects closer than the
// distance d merge into one connected blob of marked cells; the blobs are
// tidied (diagonal closing, gap filling) and every boundary between a marked
// and an unmarked cell becomes one two-point edge.
//
// The routines here are pure: the operation (hadrum.cpp) reads the objects
// from the document into an ObjectSet and writes the edges back.
#ifndef HADRUM_RASTER_HPP
#define HADRUM_RASTER_HPP

#include <sdk/types.h>

#include <cstdint>
#include <span>
#include <vector>

namespace hadrum {

// How an object is drawn into the grid.
enum ObjectType : int16_t {
    kPointObjects = 0,    // a disc of diameter d around the centre of its bounds
    kBoxObjects = 1,      // its bounds widened by d / 2
    kExactObjects = 2,    // its anchor polygon, then dilated by a disc of diameter d
};

inline constexpr int32_t kCellsPerDistance = 15;
// The largest grid: kGridTooLarge when an axis needs this many cells or more.
inline constexpr int32_t kGridLimit = 5000;
// Types 1 and 2 keep the anchors of an object's first 99 segments.
inline constexpr int32_t kMaxObjectSegments = 99;
// Counters never pass this value.
inline constexpr int16_t kCounterLimit = 32767;
// The factor of the coordinate formula of the edges (points per millimetre).
inline constexpr double kPointsPerMillimetre = 2.834647;

// One closed object of the selection.
struct ObjectRecord {
    float centreX = 0, centreY = 0;              // centre of the path's bounds
    float left = 0, bottom = 0, right = 0, top = 0;  // the bounds widened by d / 2
    uint32_t firstPoint = 0;  // types 1 and 2: its ring in ObjectSet::points
    uint32_t pointCount = 0;  // anchors of the first 99 segments and the first again
};

// The extents of the grid: the smallest and largest centre of every path
// met (open ones included) and the largest width and height of their bounds.
struct Extents {
    double minX = 1e15, minY = 1e15, maxX = -1e15, maxY = -1e15;
    double largestWidth = -1, largestHeight = -1;

    void Add(const FloatRect& bounds);
};

// What rasterisation reads from the selection.
struct ObjectSet {
    double distance = 0;  // d in points
    int16_t type = kPointObjects;
    std::vector<ObjectRecord> records;
    std::vector<PathSegment> points;  // the rings of types 1 and 2 (anchors only)
    Extents extents;

    // A path of the selection with at least one segment: open paths only
    // widen the extents; a closed one becomes a record, for types 1 and 2
    // with its ring: the anchors given (at most the first 99 are used) and
    // the first again.
    void AddPath(const FloatRect& bounds, bool closed, std::span<const PathSegment> anchors);
    // Whether AddPath uses the anchors.
    bool NeedsAnchors() const { return type == kBoxObjects || type == kExactObjects; }
};

// The grid's frame: the origin, the cell density h (cells per point) and
// the number of cells along each axis.
struct GridFrame {
    double minX = 0, minY = 0;
    double h = 0;
    int32_t nx = 0, ny = 0;
    double spanX = 0, spanY = 0;  // the widened extents (set also when the grid is too large)

    // X(k) and Y(k): the coordinate of the k-th cell boundary, computed the
    // same way for every edge so that edges sharing a corner have identical
    // coordinates.
    float X(int32_t k) const;
    float Y(int32_t k) const;
};

// The frame for the objects: the extents widened (types 1 and 2 by half the
// largest width and height, then all by d on both sides). Returns false when
// the grid would need kGridLimit cells or more along an axis, so that a span
// of kGridLimit / h points or more is too wide.
bool FrameFor(const ObjectSet& objects, GridFrame& frame);

// The counters of nx × ny cells, cell (i, j) at i × ny + j. The grid also
// counts the marked cells of every block of kBlockRows cells of a column, so
// that the passes over the grid can leave out the stretches where nothing is
// marked nearby (a map sheet is mostly empty); their results are those of
// visiting every cell.
class ClusterGrid {
public:
    static constexpr int32_t kBlockRows = 64;

    explicit ClusterGrid(const GridFrame& frame);

    const GridFrame& frame() const { return frame_; }
    int32_t nx() const { return frame_.nx; }
    int32_t ny() const { return frame_.ny; }
    int16_t at(int32_t i, int32_t j) const { return cells_[Index(i, j)]; }
    void set(int32_t i, int32_t j, int16_t value) {
        int16_t& c = cells_[Index(i, j)];
        Count(i, j, (value != 0) - (c != 0));
        c = value;
    }
    bool marked(int32_t i, int32_t j) const { return at(i, j) != 0; }
    // +1, saturating at kCounterLimit.
    void add(int32_t i, int32_t j) {
        int16_t& c = cells_[Index(i, j)];
        if (c == 0) Count(i, j, 1);
        if (c < kCounterLimit) ++c;
    }
    // All counters at once (the block counts follow).
    void assign(std::vector<int16_t> cells);
    const std::vector<int16_t>& cells() const { return cells_; }

    // Block rows of a column, and whether no cell is marked in columns
    // i0..i1 within block rows b - 1 .. b + 1 (clamped to the grid).
    int32_t blocks() const { return blocks_; }
    bool QuietAround(int32_t i0, int32_t i1, int32_t b) const;

private:
    std::size_t Index(int32_t i, int32_t j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(frame_.ny) + static_cast<std::size_t>(j);
    }
    void Count(int32_t i, int32_t j, int32_t change) {
        marks_[static_cast<std::size_t>(i) * static_cast<std::size_t>(blocks_) +
               static_cast<std::size_t>(j / kBlockRows)] += change;
    }
    GridFrame frame_;
    int32_t blocks_ = 0;
    std::vector<int16_t> cells_;
    std::vector<int32_t> marks_;  // marked cells per column and block row
};

// The cell offsets (a, b) of the disc of diameter d: those with a and b in
// [-8, 7] whose distance from the centre cell, (|a| / h, |b| / h), is below
// d / 2 (the cells with a² + b² < 56.25), in the order a, then b.
struct CellOffset {
    int32_t a, b;
};
std::vector<CellOffset> DiscOffsets(double distance, double h, int32_t from, int32_t to);

// Draws the objects by their type.
void DrawObjects(const ObjectSet& objects, ClusterGrid& grid);

// One pass over the inner cells joining blobs that touch only at a corner
// where both corner cells hold exactly 1.
void CloseDiagonals(ClusterGrid& grid);

// Three passes filling every unmarked cell between two marked cells in a row
// or a column.
void FillGaps(ClusterGrid& grid);

// One boundary between a marked and an unmarked cell.
struct Edge {
    FloatPoint from, to;
};

// The boundaries in creation order: for each cell corner column i from 1 to
// nx - 1 and row j from 1 to ny - 1, first the vertical edge, then the
// horizontal one.
std::vector<Edge> TraceEdges(const ClusterGrid& grid);

}  // namespace hadrum

#endif
