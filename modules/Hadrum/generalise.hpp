// Generalisation of the cluster outlines: removes staircase vertices up to a
// height that the vertex density sets, keeping in place the vertices where
// outlines meet (junctions).
#ifndef HADRUM_GENERALISE_HPP
#define HADRUM_GENERALISE_HPP

#include "work_path.hpp"

#include <geometry/spatial_index.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace hadrum {

// Vertices of two outlines coincide, and vertices meet a junction, within this.
inline constexpr double kSharedTolerance = 0.0001;
// The sharing mark of a vertex that no other outline shares.
inline constexpr int32_t kNotShared = -32767;

// The removal threshold T for the distance d (points) and the vertex density
// (0 "gering", 1 "mittel", 2 "hoch"): (d / 2.834647 + 1) / ((density + 1) × 2),
// raised to d / 42.519705 + 0.0001 when that is larger.
double RemovalThreshold(double distance, int32_t vertexDensity);

// The height of cur over the line through prev and next: |sin δ| × |prev cur|,
// δ the angle at prev between prev → cur and prev → next (directions in
// degrees, the difference folded by 360).
double VertexHeight(FloatPoint prev, FloatPoint cur, FloatPoint next);

// The sharing marks of the outline table (outline k's vertex v: the number
// in the table of the other outline that has a vertex there, kNotShared when
// none) and the pairs (a < b, in order) of outlines that share a vertex.
struct Sharing {
    std::vector<std::vector<int32_t>> marks;
    std::vector<std::pair<int32_t, int32_t>> pairs;
};

// Finds the vertices that the outlines (the closed paths of the table, by
// their index in paths) share: for every pair of outlines a before b whose
// boxes overlap or touch, every vertex of a and every vertex of b within the
// tolerance move to their middle (with their handles) and are marked with
// the other outline. Exactly coinciding vertices are found through a hash;
// when some lie within the tolerance without coinciding, the pairs are
// compared in order as described.
Sharing ShareVertices(WorkPaths& paths, std::span<const int32_t> table);

// A point where outlines meet. Every outline is counted.
struct Junction {
    float x = 0, y = 0;
    std::vector<int32_t> outlines;  // numbers in the table
};

// For each pair that shared a vertex, each of its two outlines is walked: a
// shared vertex whose predecessor is not shared, or of whose two neighbours
// exactly one is shared with the same outline as itself, is a junction
// vertex; it joins the first junction within the tolerance (which moves to
// (n × vertex + junction) / (n + 1), n its outlines so far, and the vertex
// onto it) or opens a new one.
std::vector<Junction> FindJunctions(WorkPaths& paths, std::span<const int32_t> table, const Sharing& sharing);

// The junctions by position: the first (in creation order) within the
// tolerance of a point.
class JunctionIndex {
public:
    JunctionIndex();
    explicit JunctionIndex(std::span<const Junction> junctions);
    // Adds junction `number` at its position.
    void Insert(int32_t number, FloatPoint at);
    // Junction `number` has moved.
    void Move(int32_t number, FloatPoint to);
    // The first junction whose position lies within the tolerance of p, or -1.
    int32_t Find(FloatPoint p, std::span<const Junction> junctions) const;

private:
    PointGrid grid_;
    mutable std::vector<int32_t> candidates_;
};

// Removes vertices of one path: while more than three (closed) or two
// (open) remain, the vertex of smallest height over its neighbours' line
// (the first on equal heights; never a junction vertex nor an end of an open
// path) goes when its height is at most T, and the passes stop once that
// height is not below T. A vertex within the tolerance of a junction takes
// its position for anchor and handles. Answers false when the path must go
// (fewer than three or two vertices); otherwise the path holds the vertices
// left, each with the corner flag its last segment had.
bool GeneraliseOutline(WorkPath& path, std::span<const Junction> junctions, const JunctionIndex& index,
                       double threshold);

// The stage: the closed paths form the outline table (none when the paths
// lie on a marker layer), then every path is generalised; paths that must go
// are removed from the list.
void GeneraliseOutlines(WorkPaths& paths, double threshold, bool onMarkerLayer);

}  // namespace hadrum

#endif
