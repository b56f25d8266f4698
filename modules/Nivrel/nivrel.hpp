// Restore Area Nodes: makes the common borders of neighbouring areas
// consistent. Vertices of different selected paths that lie within 0.01
// point of each other (directly or through others) form one shared point and
// move to its position, the shared points where a shared stretch of border
// begins or ends become nodes (the area-node pass, geometry/area_nodes.hpp),
// and every vertex of a selected closed path that is on a node, or lies
// within 0.01 of one without sharing a point, is put exactly onto it, its
// handles retracted. Open paths take part in the matching but are not written. The
// filter has no parameters; one message-log entry reports the run.
#ifndef NIVREL_NIVREL_HPP
#define NIVREL_NIVREL_HPP

#include <geometry/area_nodes.hpp>

#include <sdk/sdk.h>

#include <cstdint>
#include <span>
#include <vector>

namespace nivrel {

// One selected path as read: its segments and whether it is closed.
struct AreaOutline {
    std::vector<PathSegment> segments;
    bool closed = false;
};

// The restoration on paths in reading order: the area-node pass, then every
// vertex of a closed path that belongs to a node's shared point, and every
// vertex that belongs to no shared point but lies within 0.01 of a node (the
// last in creation order), gets its anchor, in and out set to that node's
// position; a vertex of a shared point without a node keeps the point's
// position. The segments of the closed paths are rewritten in
// place (a segment that changed gets the host's corner rule, an unchanged
// one keeps its flag); open paths keep their segments. Answers the nodes in
// creation order.
std::vector<AreaNode> RestoreAreaNodes(std::vector<AreaOutline>& outlines);

// The number of the last node in creation order whose position lies within
// 0.01 of (x, y) on each axis, or -1: the node a written vertex is put on.
int32_t LastNodeNear(const AreaNodeLocator& locator, double x, double y);

struct RunCounts {
    int64_t paths = 0;  // every path read, open or closed
    int64_t nodes = 0;  // nodes made
};

// The operation on the current selection: reads the selected paths (with
// progress and the cancel check), restores the nodes, writes every closed
// path whole and appends the entry "Restore Area Nodes". Nothing selected:
// kSelectionInvalid, nothing changed, no entry. Cancelled while reading:
// kCancelled before anything changed. Work memory that cannot be had gives
// kOutOfMemory before anything changed. A host error ends the run with it
// (paths written stay written), without an entry.
ErrorCode RestoreSelection(RunCounts* counts = nullptr);

inline constexpr const char* kLogTitle = "Restore Area Nodes";

}  // namespace nivrel

#endif
