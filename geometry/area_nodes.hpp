// The area-node pass: where the outlines of neighbouring areas share a stretch
// of border, makes their shared vertices identical and gathers the vertices
// where a shared stretch begins or ends into nodes, whose positions all the
// areas meeting there share. Point elimination protects the node positions;
// restoring area nodes writes the outlines back onto them.
//
// Input: the paths in reading order, each with its vertices (in, anchor,
// out) and the box of its anchors as read (AnchorBox). Output: the vertices
// moved in place, each attached vertex's node number, and the nodes in
// creation order. Tolerance: two points coincide within kAreaNodeTolerance
// on each axis (PointsCoincide).
//
// The pass, for every path K in reading order and every later path T whose
// box, grown by the tolerance, touches K's (the boxes as read, each grown
// as its anchors move, so that the box test never passes over a pair whose
// vertices coincide: it gives the results of comparing every pair):
// 1. Matching: for each vertex a of K in order and each vertex b of T in
//    order, when a and b coincide (at their current positions) both are
//    marked as shared in this pair and both move to their midpoint: one
//    value, computed once in doubles and stored as floats, so the two
//    anchors become bit-identical; each vertex's handles move by that
//    vertex's own offset to the midpoint. Later comparisons see the moved
//    positions, so a vertex that meets several others moves several times.
// 2. When the pair shared a vertex: the node vertices first of T, then of
//    K, each in path order. A node vertex is a shared vertex whose previous
//    or next vertex is not shared in this pair, the path's vertices taken as
//    a ring (its first and last vertices are neighbours, also in an open
//    path): the first and last vertex of every shared run (MarkedRunEnds).
//    Each node vertex P is attached: the first node (in creation order)
//    that coincides with P's anchor moves to ((m xP + xnode) / (m + 1),
//    (m yP + ynode) / (m + 1)), m its member count, P's anchor is set there
//    (its handles stay) and P joins the node's members unless it is one
//    already; without such a node, a new node is made at P's anchor with P
//    as its only member.
// Nothing else changes; the shared marks live only during a pair.
//
// The pairs come from a box index, the vertex comparisons from grids; the
// results are those of the plain scans described above, in their order.
#ifndef CARTO_GEOMETRY_AREA_NODES_HPP
#define CARTO_GEOMETRY_AREA_NODES_HPP

#include <geometry/spatial_index.hpp>
#include <geometry/types.h>

#include <cstdint>
#include <span>
#include <vector>

inline constexpr double kAreaNodeTolerance = 0.01;

struct AreaVertex {
    FloatPoint in;
    FloatPoint anchor;
    FloatPoint out;
    int32_t node = -1;  // the node this vertex was last attached to, -1 for none
};

struct AreaPath {
    std::vector<AreaVertex> vertices;
    IndexBox box;  // of the anchors as read
};

struct AreaNodeMember {
    int32_t path;    // index in the pass's path list
    int32_t vertex;  // index in that path's vertices
    friend bool operator==(const AreaNodeMember&, const AreaNodeMember&) = default;
};

struct AreaNode {
    FloatPoint position;
    std::vector<AreaNodeMember> members;
};

// The box of the anchors: minima from 999999999999999 downwards, maxima from
// -999999999999999 upwards, as floats; a path without anchors keeps these
// start values (a box that overlaps no box of real coordinates).
IndexBox AnchorBox(std::span<const AreaVertex> vertices);

// Runs the pass over the paths, appending the nodes it makes to nodes (which
// may already hold nodes of the caller's; they are found and moved like new
// ones).
void FindAreaNodes(std::vector<AreaPath>& paths, std::vector<AreaNode>& nodes);

// The nodes' positions, for finding the first node that coincides with a
// point. Moving a node through the locator keeps it findable.
class AreaNodeLocator {
public:
    explicit AreaNodeLocator(std::span<const AreaNode> nodes, double tolerance = kAreaNodeTolerance);
    AreaNodeLocator(const AreaNodeLocator&) = delete;
    AreaNodeLocator& operator=(const AreaNodeLocator&) = delete;

    // The lowest node number above `after` whose position coincides with
    // (x, y) within the tolerance on each axis, or -1.
    int32_t FirstNear(double x, double y, int32_t after = -1) const;

    // Registers node `node` at its position (new or moved).
    void Place(int32_t node, FloatPoint position);

private:
    double tolerance_;
    std::vector<FloatPoint> positions_;
    PointGrid grid_;
    mutable std::vector<int32_t> scratch_;
};

#endif
