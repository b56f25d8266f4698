// Area builder: from a network of selected open paths builds closed paths
// for the fields that the lines enclose and puts them on the layer chosen in
// the dialog.
//
// Each path is read as two edges that meet at its middle point (a curved
// two-point path's point at t = 0.5); edge ends within 0.0001 of each other
// share a node, and a path that repeats one read before makes no edges. A
// run-time estimate guards the run. The network is then noded where its
// lines touch (a point of one on another, within 0.0001; stretches drawn
// more than once are one), and its faces are the fields: each written once,
// a field holding islands as a compound path of its outline and holes. A
// path whose two ends meet takes no part. Fields round more paths than the
// depth, and those beyond the store, are left out and said; so are the
// places where lines cross away from a node. The areas' layer is looked up
// first: without it nothing runs.
#ifndef GUNDREL_GUNDREL_HPP
#define GUNDREL_GUNDREL_HPP

#include <sdk/sdk.h>

#include <cstddef>
#include <memory>
#include <cstdint>
#include <span>
#include <vector>

class AreaNodeLocator;
class PointGrid;

namespace gundrel {

// The filter's parameter block, kept by the host with the filter.
struct AreaSearchParameters {
    int32_t depth;        // paths an area's outline may pass through, 3 to 1000
    int16_t layerEntry;   // number of the chosen entry of the layer popup
    int16_t maxSeconds;   // largest accepted run-time estimate, 3 to 1000
    char layerName[101];  // title of the layer that receives the areas
    char padding[3];
};
static_assert(sizeof(AreaSearchParameters) == 112);
static_assert(offsetof(AreaSearchParameters, layerEntry) == 4);
static_assert(offsetof(AreaSearchParameters, maxSeconds) == 6);
static_assert(offsetof(AreaSearchParameters, layerName) == 8);

inline constexpr int32_t kMinDepth = 3, kMaxDepth = 1000;
inline constexpr int32_t kMinSeconds = 3, kMaxSeconds = 1000;
inline constexpr std::size_t kLayerNameLength = 100;

void WriteDefaults(void* block);

// The values a run works with: depth and maxSeconds clamped to the dialog's
// ranges, layerName cut at 100 characters whether or not it ends there.
struct RunParameters {
    int32_t depth;
    int32_t maxSeconds;
    char layerName[kLayerNameLength + 1];
};
RunParameters SanitisedForRun(const AreaSearchParameters& block);

// ---- the line network -------------------------------------------------------

struct NetworkPoint {
    FloatPoint in;
    FloatPoint anchor;
    FloatPoint out;
};

// One edge end at a node: the path it comes from, the edge, and whether it
// is the edge's first point (its handles are that point's in the network's
// point list).
struct NodeMember {
    ArtHandle art;
    int32_t edge;
    bool first;
};

struct NetworkNode {
    float x, y;
    std::vector<NodeMember> members;
};

// An edge: count points from `first` in the point list, and its end nodes.
struct NetworkEdge {
    int32_t first;
    int32_t count;
    int32_t startNode;
    int32_t endNode;
};

// The handles of a curved two-point path as drawn: the first point's out and
// the last point's in, before the path was split at its middle.
struct DrawnHandles {
    FloatPoint out;
    FloatPoint in;
};

// The network of the paths read. Node attachment (tolerance 0.0001 on each
// axis): an end joins the first node in creation order that coincides with
// it, moving the node to the members' running mean, or makes a new node. An
// edge whose two ends coincide, while nodes exist, lets only its nearer end
// join the node nearest to both (when that is one node); the other end gets
// a new node. Nodes are found through a grid, with the results of a scan of
// every node in creation order.
class Network {
public:
    Network();
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Reads one open path of at least two segments: consecutive segments
    // equal in anchor, in and out are one; one point left makes no edge; a
    // path that repeats one read before (the same anchors and handles within
    // 0.0001, in either direction) makes no edge either, as it would add
    // only an area of nothing. Two points get a middle point: on a straight
    // segment the means of their anchors, ins and outs; on a curve its point
    // at t = 0.5, the curve split there, so that the middle lies on the line
    // as drawn. The points split at index n / 2 into two edges that share it.
    // Edges 2k and 2k + 1 are the halves of the k-th path that made edges.
    // Answers whether the path made edges.
    bool AddPath(ArtHandle art, std::span<const PathSegment> segments);

    // Room for paths paths of points segments in all, so that reading them
    // moves nothing.
    void Reserve(std::size_t paths, std::size_t points);

    const std::vector<NetworkPoint>& points() const { return points_; }
    const std::vector<NetworkEdge>& edges() const { return edges_; }
    const std::vector<NetworkNode>& nodes() const { return nodes_; }

    // The handles as drawn of the path whose halves are edges 2k and 2k + 1,
    // when its middle was made by splitting its curve; else nullptr.
    const DrawnHandles* SplitCurve(int32_t edge) const {
        const int32_t s = middle_[static_cast<std::size_t>(edge / 2)];
        return s >= 0 ? &splits_[static_cast<std::size_t>(s)] : nullptr;
    }
    // Paths passed over as repeats of a path read before.
    int64_t repeats() const { return repeats_; }

    // The node at the other end of a member's edge.
    int32_t FarNode(const NodeMember& m) const {
        const NetworkEdge& e = edges_[static_cast<std::size_t>(m.edge)];
        return m.first ? e.endNode : e.startNode;
    }

private:
    // Makes p a member of node, or of a new node when node is -1; answers the node.
    int32_t Attach(int32_t node, const NetworkPoint& p, ArtHandle art, int32_t edge, bool first);
    int32_t FirstNodeAt(const FloatPoint& p) const;
    int32_t NearestNodeAt(const FloatPoint& p) const;
    void AddEdge(ArtHandle art, std::span<const NetworkPoint> points);
    bool RepeatsAPath(std::span<const NetworkPoint> kept);
    bool SameLine(int32_t path, std::span<const NetworkPoint> kept, bool reversed) const;

    std::vector<NetworkPoint> points_;
    std::vector<NetworkEdge> edges_;
    std::vector<NetworkNode> nodes_;
    std::vector<NetworkPoint> kept_;  // the points of the path being read
    // Per path that made edges: kDrawnMiddle, kMeanMiddle or the index of
    // its handles as drawn in splits_.
    static constexpr int32_t kDrawnMiddle = -2, kMeanMiddle = -1;
    std::vector<int32_t> middle_;
    std::vector<DrawnHandles> splits_;
    int64_t repeats_ = 0;
    std::unique_ptr<AreaNodeLocator> locator_;
    std::unique_ptr<PointGrid> ends_;  // path k's first point as 2k, its last as 2k + 1
    std::vector<int32_t> candidates_;
};

// The run-time estimate in seconds, in 64-bit integers saturating at the
// largest value: n = junctions x nodes + 1000 x points, s = trunc(n /
// 200000.0), s x depth^4 / 50000.
int64_t RunTimeEstimate(int64_t junctions, int64_t nodes, int64_t pointTotal, int32_t depth);

// ---- the fields -------------------------------------------------------------

// The store of fields: 500000 / (2 depth), at most 10000.
int32_t MaxCycles(int32_t depth);

// The network noded where its lines touch: every node and every inner
// point of an edge is a vertex (inner points within 0.0001 on each axis of
// a vertex made before are that vertex); a piece between two points of an
// edge is split wherever a vertex lies on it within 0.0001 (curves at their
// true parameter), and a piece drawn more than once (either way; curves with
// the same handles) is one. Answers the places where two of its pieces of
// different paths cross or touch (within 0.0001) anywhere but at a vertex
// both end at (within 0.1 of it): there the areas follow the lines as read,
// not as drawn. Places within 0.1 of each other on both axes (linked in
// steps) are one. Curves are followed to 0.01.
int64_t CountMeetingsOffNodes(const Network& network);

// A field of the noded network: a bounded face of it (as the faces of the
// plane the lines cut, with the lines that have one face on both sides left
// out), written as its outline and, where it holds islands or its outline
// touches itself round an inner ring, a hole for each, running against the
// outline. paths: the paths its outline runs along.
struct Field {
    std::vector<std::vector<PathSegment>> rings;  // the outline, then the holes
    int32_t paths = 0;
    std::vector<ArtHandle> used;  // the paths of its lines
};

// The fields of the noded network in the order their lines were read. At
// most maxFields are kept (the store); fields round more than depth paths
// are left out and counted, as are those beyond the store. A field without
// holes whose outline runs along whole edges through distinct nodes is
// written as AreaOutline writes that cycle from its lowest node, the way
// round the node's members give first. places: as CountMeetingsOffNodes.
struct FieldSearchResult {
    std::vector<Field> fields;
    int64_t overDepth = 0;
    int64_t overStore = 0;
    int64_t places = 0;
};
FieldSearchResult FindFields(const Network& network, int32_t depth, int32_t maxFields);

// The outline of a cycle of nodes (each joined to the next by an edge) as
// the new path's segments: node positions with the handles of the joining
// edges' ends, the edges' inner points between them (backwards with in and
// out exchanged), middle points (within 0.00001 of their neighbours' mean)
// removed. usedArt receives the path of every edge used, in order.
std::vector<PathSegment> AreaOutline(const Network& network, const std::vector<int32_t>& cycle,
                                     std::vector<ArtHandle>* usedArt = nullptr);

// ---- the run -------------------------------------------------------------

struct RunCounts {
    int64_t paths = 0;
    int64_t points = 0;
    int64_t cycles = 0;
    int64_t areas = 0;
    int64_t estimate = 0;
    bool tooLong = false;
    bool storeFull = false;      // the store of fields filled: areas are missing
    int64_t overDepth = 0;       // fields round more than depth paths, left out
    int64_t overStore = 0;       // fields beyond the store, left out
    int64_t meetingsOffNodes = 0;  // places where lines meet away from a node
};

// The operation on the current selection with the entries of the run.
// Nothing selected: the no-selection entry, 0. The areas' layer missing:
// its error, shown in the error box when `report` is given, nothing
// created, no entry. Estimate above maxSeconds: the too-long entry.
// Work memory that cannot be had: kOutOfMemory (areas written before stay).
ErrorCode BuildAreas(const AreaSearchParameters& block, HostMessage* report = nullptr, RunCounts* counts = nullptr);

// Dialog 16100 "Gundrel Plug-in Dialog".
ErrorCode InitAreaDialog(DialogRef dialog);
void OnAreaDialogOK(ItemRef item, NotifierRef notifier);

inline constexpr int32_t kDepthItem = 7;
inline constexpr int32_t kLayerItem = 8;
inline constexpr int32_t kSecondsItem = 9;
inline constexpr int32_t kEmptyEntryMenu = 800;

inline constexpr const char* kLogTitle = "Gundrel";

}  // namespace gundrel

#endif
