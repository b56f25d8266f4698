// Snap points: anchor points of different selected paths that lie within a
// radial snap distance of one another are grouped into nodes, and every
// point of a node is moved onto one common position: the mean of the
// node's points, or the position of a point on a protected layer. Paths
// whose points took part are rewritten; optionally every moved point is
// marked with a small circle on "MARKIERUNG Dellmor".
#ifndef DELLMOR_DELLMOR_HPP
#define DELLMOR_DELLMOR_HPP

#include <geometry/spatial_index.hpp>
#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dellmor {

// The filter's parameter block, kept by the host with the filter.
struct SnapParameters {
    float snapDistance;              // points
    int32_t markPoints;              // 1: a circle at every moved point
    int32_t endsOnly;                // non-zero: only first and last anchors take part
    int32_t protectedLayerOn;        // non-zero: points on the protected layer pull the others
    int16_t protectedLayerEntry;     // entry number of the protected layer in the layer popup
    char protectedLayerTitle[101];   // that entry's text; written by the dialog, read by nothing
    char fill;
};
static_assert(sizeof(SnapParameters) == 120);
static_assert(offsetof(SnapParameters, markPoints) == 4);
static_assert(offsetof(SnapParameters, endsOnly) == 8);
static_assert(offsetof(SnapParameters, protectedLayerOn) == 12);
static_assert(offsetof(SnapParameters, protectedLayerEntry) == 16);
static_assert(offsetof(SnapParameters, protectedLayerTitle) == 18);

inline constexpr float kDefaultSnapDistance = 0.02834647f;  // 0.01 mm
inline constexpr float kMaxSnapDistance = 100.0f;
void WriteDefaults(void* block);
// The block's values within the dialog's ranges: the distance 0 to 100
// points (not a number: the default).
SnapParameters ClampedParameters(const SnapParameters& block);

inline constexpr const char* kMarkerLayerTitle = "MARKIERUNG Dellmor";
inline constexpr double kMarkRadius = 1.4173235;  // 0.5 mm
// A point counts as moved when it moved by more than this on an axis.
inline constexpr double kMoveThreshold = 0.0001;

// ---- the snapping on plain data (snap.cpp) -----------------------------------

// The collected points, path after path.
struct SnapPoints {
    std::vector<PathSegment> points;
    std::vector<int32_t> pathOf;      // per point
    std::vector<int32_t> firstPoint;  // per path, and one more: the end
    std::vector<uint8_t> onProtectedLayer;  // per path
    std::vector<IndexBox> boxes;      // per path, of its anchors
    int32_t PathCount() const { return static_cast<int32_t>(onProtectedLayer.size()); }
    void AddPath(std::span<const PathSegment> segments, bool isProtected);
};

inline constexpr int32_t kAllProtected = -32767;

// b lies within d of a on both axes and radially (strictly); distance gets
// the radial distance.
bool WithinSnapDistance(const FloatPoint& a, const FloatPoint& b, double d, double& distance);
// Whether the point takes part in node forming: with endsOnly only a path's
// first and last points.
bool TakesPart(const SnapPoints& points, int32_t point, bool endsOnly);
// Box of path B within d of box A: every bound strictly beyond the other's
// opposite bound less d.
bool BoxesWithin(const IndexBox& a, const IndexBox& b, double d);

struct SnapNode {
    std::vector<int32_t> members;  // point indices; the seed first
    int32_t protectedCount = 0;    // kAllProtected once only protected members remain
    float x = 0, y = 0;
    std::vector<int32_t> merged;   // later nodes merged into this one
};

// Node forming: every point a of a path (its ends only, with endsOnly)
// seeds a node with, from each later path whose box lies within d of its
// path's box, the nearest point b in no node yet (within d on both axes and
// radially; the first one on a tie), provided no later point of a's own path
// lies as near to b as a does. The partners come from a grid of the points
// that are still free, taken in path order: the same nodes as the plain
// search, and a hub of many paths costs what its points cost. pairCounts gets
// per path the number of node memberships of its points; nodeOf per point
// the last node it joined (-1 for none).
std::vector<SnapNode> FormSnapNodes(const SnapPoints& points, double d, bool endsOnly, bool protectedLayerOn,
                                    std::vector<int32_t>& pairCounts, std::vector<int32_t>& nodeOf);

// Node positions: the mean of the members' anchors, the protected member's
// anchor when exactly one is protected, nothing when all are; with several
// protected members each unprotected one is moved onto the nearest
// protected member within d (or stays where it is when there is none) and
// leaves the node.
void PlaceSnapNodes(std::vector<SnapNode>& nodes, SnapPoints& points, double d, std::vector<uint8_t>& moved);

// Merging: nodes without protected members whose positions lie within d and
// that share a path are merged, the later into the earlier one's list.
// Candidates come from a grid of the node positions.
void MergeSnapNodes(std::vector<SnapNode>& nodes, const SnapPoints& points, double d);

// Every node that no earlier node merged is a root. A root's group is the
// root, the nodes of its merge list and the nodes of their lists (two
// levels), each node in the first group that reaches it; the group's points
// move to the member-weighted mean of its nodes. So points that move
// together end on one position, and none moves farther than 6 d: 2 d from a
// member to its node, 2 d from the node to the root, 2 d from the root to
// the mean. Nodes that only a deeper level of merging reaches are not moved.
// A node whose members are all protected moves nothing. Groups move in the
// order of their roots; a point in nodes of two groups ends with the later.
void ApplySnapNodes(std::vector<SnapNode>& nodes, SnapPoints& points, std::vector<uint8_t>& moved);

// Moves the point's anchor to (x, y) and its handles by the same amount;
// flags it moved when it moved by more than the threshold on an axis.
void MovePoint(PathSegment& point, float x, float y, uint8_t& moved);

struct SnapResult {
    std::vector<int32_t> pairCounts;  // per path
    std::vector<uint8_t> moved;       // per point
    int32_t nodeCount = 0;            // nodes of more than one member
    int32_t movedCount = 0;
};
SnapResult SnapAll(SnapPoints& points, double d, bool endsOnly, bool protectedLayerOn);

// The path's segments with every segment equal in all six coordinates to
// the one kept before it dropped; the first always stays.
void DropRepeatedSegments(std::span<const PathSegment> segments, std::vector<PathSegment>& out);

// ---- the operation (dellmor.cpp) ---------------------------------------------

struct RunSummary {
    int32_t paths = 0;
    int32_t points = 0;
    int32_t nodes = 0;
    int32_t moved = 0;
};

// The operation on the current document's selection.
ErrorCode SnapSelection(const SnapParameters& parameters, RunSummary* summary = nullptr);

ErrorCode InitSnapDialog(DialogRef dialog);

}  // namespace dellmor

#endif
