// Point-in-ring tests for many points against the same rings, with the
// answers of the angle-sum tests and without a trigonometric call per vertex.
//
// For a closed ring and a point that lies farther than a small band from
// every edge, the angle sum is 2π times the ring's winding number around the
// point, which an exact count of the edges crossing a ray from the point
// gives. Points inside the band of some edge (on an edge, on a vertex, or so
// close that the sum's folding constants could matter) are decided by the
// angle sum itself. A ring that is not closed, or has non-finite anchors, is
// always decided by the angle sum.
#ifndef CARTO_GEOMETRY_RING_INDEX_HPP
#define CARTO_GEOMETRY_RING_INDEX_HPP

#include <geometry/spatial_index.hpp>
#include <geometry/types.h>

#include <cstdint>
#include <span>
#include <vector>

// Which angle-sum test a prepared ring answers like.
enum class AngleSumRule : uint8_t {
    kVertexInside,  // PointInRingByAngleSum: a vertex equal to the point is inside
    kSkipVertex,    // PointInRingSkipVertex: such a vertex is left out of the sum
    kClosedPolygon, // PointInRingAsClosedPolygon (PointInClosedPolygon's answers)
};

// Half-width of the band around an edge within which points are decided by
// the angle sum: per point of the edge's length, and absolute. A point that
// sees an edge at an angle within 1e-9 of a half turn lies within
// length·2.5e-10 of it, far inside the band.
inline constexpr double kAngleSumBandPerLength = 1e-6;
inline constexpr double kAngleSumBandAbsolute = 1e-6;

// A ring (anchors of path segments in order, closed by repeating the first
// anchor at the end) prepared for point tests: its edges in horizontal
// bands, so that a point visits only the edges that can cross its ray or lie
// near it. The ring is referenced, not copied: it must outlive the prepared
// ring. The bands are made at the first test, so that rings no point reaches
// cost nothing.
class PreparedRing {
public:
    PreparedRing(std::span<const PathSegment> ring, AngleSumRule rule);

    // 1 inside, 0 outside: the answer of the rule's angle-sum test.
    int32_t Contains(float px, float py) const;

private:
    struct Edge {
        float x0, y0, x1, y1;  // the anchors as given
        double band;
    };
    int32_t ByAngleSum(float px, float py) const;
    void Prepare() const;

    std::span<const PathSegment> ring_;
    AngleSumRule rule_;
    // Made by Prepare at the first test.
    mutable bool prepared_ = false;
    mutable bool indexed_ = false;
    mutable std::vector<Edge> edges_;
    mutable double minY_ = 0, maxY_ = 0;  // the y extent of every edge's band
    mutable double minX_ = 0, maxX_ = 0;  // and its x extent
    mutable double bandHeight_ = 1;       // bands of the y axis from minY_
    mutable std::vector<uint32_t> bandStart_;  // band b's edges: bandEdges_[bandStart_[b] .. bandStart_[b + 1])
    mutable std::vector<uint32_t> bandEdges_;
};

// The same answer as PreparedRing for one point, by one pass over every
// edge without an index: for a few points against a ring, where preparing
// it would cost more than the tests.
int32_t RingContainsOnce(std::span<const PathSegment> ring, AngleSumRule rule, float px, float py);

// Boxes (bounds inclusive) indexed by a grid, so that a point finds the boxes
// that hold it without visiting every box.
class BoxContainmentIndex {
public:
    explicit BoxContainmentIndex(std::span<const IndexBox> boxes);

    // Appends to out, in increasing order, the ids of every box that holds
    // (x, y), bounds inclusive; clears out first.
    void Holding(float x, float y, std::vector<int32_t>& out) const;

private:
    std::vector<IndexBox> boxes_;
    std::vector<int32_t> loose_;  // boxes not in the grid, increasing
    double minX_ = 0, minY_ = 0, cellSize_ = 1;
    int64_t columns_ = 0, rows_ = 0;
    std::vector<uint32_t> cellStart_;
    std::vector<int32_t> cellBoxes_;  // increasing ids per cell
};

#endif
