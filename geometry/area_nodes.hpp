// The area-node pass: where the outlines of neighbouring areas share a stretch
// of border, makes their shared vertices identical and gathers the vertices
// where a shared stretch begins or ends into nodes, whose positions all the
// areas meeting there share. Point elimination protects the node positions;
// restoring area nodes writes the outlines back onto them.
//
// Input: the paths in reading order, each with its vertices (in, anchor,
// out). Output: the vertices moved in place, each vertex's shared mark and
// node number, and the nodes in creation order. Tolerance: two points
// coincide within kAreaNodeTolerance on each axis (PointsCoincide).
//
// 1. Shared points. Two vertices of different paths whose anchors as read
//    coincide are joined; joined vertices, taken transitively, form one
//    shared point (vertices of one path join only through vertices of
//    others). A shared point whose anchors as read spread farther than
//    kSharedPointSpread on an axis (a chain of vertices each near the next,
//    as on borders drawn with steps shorter than the tolerance) is not
//    merged: only vertices at exactly one position (of at least two paths)
//    form a shared point there.
// 2. Every vertex of a shared point moves to the mean of the point's anchors
//    as read (summed in doubles in reading order, rounded to floats once),
//    so its vertices become bit-identical; each vertex's handles move by that
//    vertex's own offset. Two vertices meeting alone end at their midpoint.
// 3. Node vertices. A vertex v of path P is shared with another path Q when
//    v's shared point holds a vertex of Q. For each pair of paths K < T in
//    reading order that share a vertex, the vertices shared in the pair whose
//    previous or next vertex is not (the path's vertices taken as a ring: its
//    first and last vertices are neighbours, also in an open path) are the
//    node vertices of the pair: the first and last vertex of every shared
//    run.
// 4. Nodes. A shared point with a node vertex is a node, at the point's
//    position; its members are its node vertices in the order the pairs meet
//    them (pairs in reading order, in each pair T's node vertices before
//    K's, each in path order), and nodes are numbered in the order of their
//    first members. Every vertex of a node's shared point carries the node's
//    number.
// Nothing else changes: a vertex that no vertex of another path coincides
// with stays where it is, and so does an anchor with a coordinate that is
// not finite (it coincides with nothing).
//
// The joins come from the distinct anchor positions, sorted, so a point that
// many paths share (a hub) is handled once with all its vertices, and the
// work follows the vertices that really lie near each other.
#ifndef CARTO_GEOMETRY_AREA_NODES_HPP
#define CARTO_GEOMETRY_AREA_NODES_HPP

#include <geometry/spatial_index.hpp>
#include <geometry/types.h>

#include <cstdint>
#include <span>
#include <vector>

inline constexpr double kAreaNodeTolerance = 0.01;
// The farthest the anchors of one shared point may lie apart on an axis.
inline constexpr double kSharedPointSpread = 2 * kAreaNodeTolerance;

struct AreaVertex {
    FloatPoint in;
    FloatPoint anchor;
    FloatPoint out;
    int32_t node = -1;    // the node of this vertex's shared point, -1 for none
    bool shared = false;  // whether the vertex belongs to a shared point
};

struct AreaPath {
    std::vector<AreaVertex> vertices;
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

// Runs the pass over the paths, appending the nodes it makes to nodes (node
// numbers count the nodes already there; those stay as they are).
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
