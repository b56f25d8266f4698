// Connect paths: selected open paths of one look that meet end to end are
// joined into single paths. Ends closer than 0.01 pt on both axes form
// nodes; from every node where a line does not simply continue (a free end,
// a junction of three or more ends, or, when paths of different looks are to
// stay separate, a node where two looks meet) the chain of paths through
// nodes of exactly two ends is followed and written into its last path; the
// other paths of the chain are disposed of.
#ifndef SKARVEN_SKARVEN_HPP
#define SKARVEN_SKARVEN_HPP

#include <geometry/spatial_index.hpp>
#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace skarven {

// The filter's parameter block, kept by the host with the filter.
struct ConnectParameters {
    int32_t keepSeparate;  // non-zero: ends of other looks join nodes too, and such mixed nodes stop joining
};
static_assert(sizeof(ConnectParameters) == 4);

void WriteDefaults(void* block);

// Ends closer than this on both axes (strictly) meet.
inline constexpr double kEndTolerance = 0.01;
// The host's limit of segments in one path.
inline constexpr int32_t kMaxPathSegments = 32767;

// What two paths must share to be joined when looks matter: the layer, the
// stroke width and the stroke colour (kind and components; every spot
// colour alike).
struct PathLook {
    LayerHandle layer = nullptr;
    float strokeWidth = 0;
    Color strokeColor{};
};
bool SameLook(const PathLook& a, const PathLook& b);

// One collected open path.
struct ConnectPath {
    std::vector<PathSegment> segments;  // at least 2
    PathLook look;
    IndexBox box;                       // of its anchors (node forming needs none: it finds ends by a grid)
};
IndexBox AnchorBox(std::span<const PathSegment> segments);

// One end of a path: path index and which end.
struct PathEnd {
    int32_t path;
    bool last;
    bool operator==(const PathEnd&) const = default;
};

// The nodes in the order they were formed; each node's members lie together
// in `members`, the first member is the end that started the node.
struct ConnectNodes {
    struct Node {
        int32_t firstMember = 0;
        int32_t memberCount = 0;
        int32_t mismatches = 0;  // members from the second on whose look differs from the first's
        bool IsJunction() const { return memberCount > 2; }
    };
    std::vector<Node> nodes;
    std::vector<PathEnd> members;
    std::vector<int32_t> nodeOfEnd;  // per path 2 entries (first, last end)
    std::span<const PathEnd> MembersOf(int32_t node) const {
        const Node& n = nodes[static_cast<std::size_t>(node)];
        return {members.data() + n.firstMember, static_cast<std::size_t>(n.memberCount)};
    }
};

// Node forming by single linkage: two ends that lie within the tolerance of
// each other (with keepSeparate off, ends of paths of one look only) belong
// to one node, and so does every end within the tolerance of any end of a
// node, also the other end of the same path; an end near no other is a node
// of one (a free end). So ends strung out at less than the tolerance from
// each other form one junction, whatever the order of the paths. Nodes come
// in the order of their lowest end (path by path, first end before last),
// members by increasing end. The mismatches are counted when keepSeparate
// is set. Ends at exactly one place are linked as that place, and the pairs
// of places come from a grid: the same nodes as testing every pair of ends,
// and a hub of many ends costs what its ends cost.
ConnectNodes FormNodes(std::span<const ConnectPath> paths, bool keepSeparate);

// A chain to write: its paths in running order, each forward (from its
// first anchor) or backward; the last path carries the joined chain.
struct Chain {
    struct Step {
        int32_t path;
        bool forward;
    };
    std::vector<Step> steps;  // at least 2
    int32_t pointCount = 0;
};

struct ChainPlan {
    std::vector<Chain> chains;   // in the order they are written
    int32_t protectedNodes = 0;  // junctions, and (keepSeparate) nodes with a mismatch
    std::vector<Chain> tooLong;  // chains left unjoined for the host's path limit (pointCount: their points)
};

// Chain starts in node order: a node of other than two members, a junction,
// or, with keepSeparate, a node of two members with a mismatch. From each of
// its members whose path is in no chain yet, the chain runs through the
// nodes at the paths' other ends while they hold exactly two members, are
// no junction (and, with keepSeparate, have no mismatch) and the next path
// is in no chain; a path whose other end is no continuation stays as it is.
// Junctions and (keepSeparate) mixed nodes are counted as protected. A chain
// of more points than a path holds is not joined; its paths stay, and the
// chain is kept in tooLong so that the log can name it.
ChainPlan PlanChains(std::span<const ConnectPath> paths, const ConnectNodes& nodes, bool keepSeparate);

// The joined chain's segments: each path in its running order (backwards the
// handles change places); at a junction the earlier path's in handle stays
// and the later path's anchor and out handle replace the rest. Points keep
// their corner flags; a junction gets the host's corner rule.
void BuildChainSegments(std::span<const ConnectPath> paths, const Chain& chain, std::vector<PathSegment>& out);

struct RunSummary {
    int32_t joined = 0;
    int32_t protectedNodes = 0;
    int32_t disposed = 0;
    int32_t examined = 0;
};

// The operation on the current document's selection; appends the message
// log entry after a completed run.
ErrorCode ConnectPaths(const ConnectParameters& parameters, RunSummary* summary = nullptr);

ErrorCode InitConnectDialog(DialogRef dialog);

}  // namespace skarven

#endif
