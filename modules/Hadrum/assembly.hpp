// Outline assembly of the cluster filter: joins the edges of rasterisation
// end to end into one path per boundary ring (the outline of a cluster or of
// a hole in it), counts the object centres inside each ring, drops the rings
// of clusters with fewer than minPoints objects (with the holes inside them)
// and closes the others.
//
// Pure routines on the run's edges; the operation polls the host for a
// cancel before it calls them.
#ifndef HADRUM_ASSEMBLY_HPP
#define HADRUM_ASSEMBLY_HPP

#include "raster.hpp"
#include "work_path.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace hadrum {

// Reaching this many edges or nodes stops the stage: the edges stay as they are.
inline constexpr std::size_t kAssemblyCapacity = 1'000'000;
// Ends closer than this on both axes share a node.
inline constexpr double kNodeTolerance = 0.01;

// The ends of the edges: edge p has the point records 2p (its first point)
// and 2p + 1 (its last).
inline int32_t PathOfPoint(int32_t point) { return point / 2; }

// A group of coincident edge ends. Every end is counted; the first three
// are kept (further ends only get the node's number).
struct Node {
    int32_t endCount = 0;
    std::array<int32_t, 3> ends{{-1, -1, -1}};  // point records

    void Add(int32_t point) {
        if (endCount < 3) ends[static_cast<std::size_t>(endCount)] = point;
        ++endCount;
    }
    // A chain passes through a node of exactly two ends.
    bool PassesChain() const { return endCount == 2; }
};

struct NodeTable {
    std::vector<Node> nodes;             // in creation order
    std::vector<int32_t> nodeOfPoint;    // per point record; -1 while it has none
    bool capacityReached = false;
};

// Two ends share a node when both coordinates differ by less than the node
// tolerance. The boxes of their edges, grown by the tolerance, touch
// whenever they do: the pre-check never passes over ends that meet.
bool EndsMeet(FloatPoint a, FloatPoint b);
bool EdgeBoxesTouch(const Edge& a, const Edge& b);

// The nodes: for every edge in order, its first and then its last point,
// unless it has a node already, opens a node with every end of a later edge
// that meets it (in edge order, first point before last). Ends are found
// through a hash of their positions; the result is that of comparing each
// end with the ends of every later edge.
NodeTable BuildNodes(std::span<const Edge> edges);

// The chains: per edge its state after joining and, for the edge that holds
// a chain, the chain's points (a ring ends with its first point again).
enum class EdgeState : int8_t { kRead = 0, kVisited = 1, kMerged = 2, kChain = 3 };
struct Chains {
    std::vector<EdgeState> state;
    std::vector<std::vector<PathSegment>> points;  // per edge; filled for kChain
};

// Walks from the nodes in creation order along each of their kept ends: an
// edge not yet walked whose far node passes the chain on starts a chain that
// runs through such nodes until it comes to a node that does not pass it on
// or back to where it began; the chain goes into its last edge, the others
// are merged. The nodes that do not pass a chain on are walked from first,
// so that a ring through one of them (where two blobs touch at a corner)
// starts and ends there instead of being cut in two; rings of passing nodes
// only start at their first node.
Chains JoinChains(std::span<const Edge> edges, const NodeTable& nodes);

// 1 when the point lies inside the ring (the anchors, the first repeated at
// the end) by the coarse angle-sum test. An axis-parallel ring decides by
// counting crossings unless the point lies on or next to its boundary, which
// gives the angle sum's answer at a fraction of its cost.
int32_t CentreInRing(std::span<const PathSegment> ring, float x, float y);
// CentreInRing for each point, the ring prepared once (a closed axis-parallel
// ring of any length gets the index that long rings get in assembly: the
// pieces near each point from a grid, the crossings from ordered bands).
std::vector<int32_t> CentresInPreparedRing(std::span<const PathSegment> ring, std::span<const FloatPoint> points);

// What assembly hands on.
struct Assembly {
    bool capacityReached = false;  // the edges stay as they are
    WorkPaths outlines;            // closed, in edge order
};

// Joins the edges, then for every path left (a chain or an edge) in edge
// order counts the object centres inside it: with at least one and fewer
// than minPoints it is dropped; a ring without centres (a hole) goes with
// the outline that immediately encloses it when that one is dropped. The
// others lose their last point and are closed.
Assembly AssembleOutlines(std::span<const Edge> edges, std::span<const ObjectRecord> objects, int32_t minPoints);

}  // namespace hadrum

#endif
