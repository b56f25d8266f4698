// The geometry of map fitting by rubber-sheeting: the node finder, which
// derives the nodes of a line network (where selected paths meet) from the
// selection; the pairing of reference nodes with active nodes into
// displacement vectors; the displacement of one point by a weighted mean of
// its nearest vectors; and the marks that show nodes and vectors on marker
// layers.
//
// The finder and the pairing are quadratic as first described (every pair of
// paths, every pair of nodes); here candidate pairs come from grids and are
// taken in the same order, so the results are those of the full scans.
#ifndef OBRENZA_FIT_GEOMETRY_HPP
#define OBRENZA_FIT_GEOMETRY_HPP

#include <sdk/sdk.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace obrenza {

// The node table's capacity; a finder that needs one more node answers
// kTooManyNodes and the palette stores none.
inline constexpr int32_t kNodeCapacity = 20000;
inline constexpr int32_t kTooManyNodes = kNodeCapacity + 1;
inline constexpr int kNodeMemberCapacity = 10;
// "None" in the finder's work table (a point in no node, without a partner).
inline constexpr int32_t kNone = -32767;

// One node. The finder fills every field but the partner; nodes read back
// from marks carry only their position.
struct FitNode {
    int16_t memberCount = 0;  // points that joined, 1 to 10 (a point joining a full node is not recorded)
    std::array<int32_t, kNodeMemberCapacity> memberPaths{};   // header position of each member's path
    std::array<int32_t, kNodeMemberCapacity> memberPoints{};  // position of each member point
    float x = 0.0f;
    float y = 0.0f;
    int32_t partner = -1;  // index of the matched node of the other list; -1 while unmatched
};

// One displacement vector between a matched reference node and active node.
struct FitVector {
    float x = 0.0f;  // midpoint of the two nodes
    float y = 0.0f;
    float direction = 0.0f;  // ComputeDirectionAngle from the active to the reference node, radians
    float length = 0.0f;     // their distance
    float dx = 0.0f;         // reference node minus active node
    float dy = 0.0f;
};

// ---- node finder ----------------------------------------------------------------

// One point of the finder's work table: a copy of a path's segment that the
// finder moves (the document's paths are never changed).
struct WorkPoint {
    int32_t node = kNone;     // index of the node the point joined
    int32_t partner = kNone;  // header position of the other path of the pair under test
    FloatPoint in{0, 0};
    FloatPoint anchor{0, 0};
    FloatPoint out{0, 0};
};

// One path of the work table: its header (position, box of its anchors) and
// its points. Positions count as in one table of a header entry followed by
// one entry per point, path after path.
struct WorkPath {
    int32_t header = 0;  // position of the header; point k is at header + 1 + k
    int32_t first = 0;   // index of the first point in FinderTable::points
    int32_t count = 0;
    float minX = 1e17f, minY = 1e17f, maxX = -1e17f, maxY = -1e17f;
};

struct FinderTable {
    std::vector<WorkPath> paths;
    std::vector<WorkPoint> points;
    // Appends a path with its segments (node and partner none, box over the anchors).
    void AddPath(const std::vector<PathSegment>& segments);
};

// Whether two paths' boxes come within a of one another (A before B).
bool BoxesMeet(const WorkPath& a, const WorkPath& b, double snap);

// The finder on a work table: for each pair of paths whose boxes meet, in the
// order (A, B) with B after A, points within a of one another pair up and
// move to their midpoint; the pair's junction points (paired, with a
// neighbour along their own path, taken cyclically, that is not) of B, then
// of A, join the first node within a, moving it to (n x point + node) / (n + 1),
// or make a new node. Fills nodes (cleared first) and returns their number,
// or kTooManyNodes when more than kNodeCapacity would be needed.
int32_t FindNodesIn(FinderTable& table, double snap, std::vector<FitNode>& nodes);

// A selected path and the title of its layer.
struct SelectedPath {
    ArtHandle path = nullptr;
    std::string layerTitle;
};

// The paths among the selected paths, groups and compound paths (the
// members of selected containers included), in the host's order, with their
// layers' titles. The first host error ends it.
ErrorCode CollectSelectedPathsWithLayers(std::vector<SelectedPath>& paths);
// Every segment of a path, in order.
ErrorCode ReadAllSegments(ArtHandle path, std::vector<PathSegment>& segments);
// Whether a layer title begins with prefix.
bool TitleStartsWith(const std::string& title, const char* prefix);

// What the finder came to on the current selection: the host's error (the
// selection or a path or layer could not be read), or the node count.
struct FinderResult {
    ErrorCode error = kNoErr;
    int32_t count = 0;
};

// The finder on the current selection: the selected paths that are not on
// marker layers, in the host's order.
FinderResult FindNodes(std::vector<FitNode>& nodes, double snap);

// ---- vectors ----------------------------------------------------------------------

// The distance of a reference node and an active node when they can pair
// within the greatest length L: |dx| <= L, |dy| <= L, distance <= L and
// below 2147483647 (the rounds' starting best).
std::optional<double> PairDistance(const FitNode& reference, const FitNode& active, double maxLength);

// Pairs the lists: round after round the unmatched pair of smallest distance
// (the first in reference-then-active list order on a tie) is taken, until no
// pair is left. Partners of both lists are set (-1 for unmatched nodes); the
// vectors are returned in the order they were taken.
std::vector<FitVector> PairNodes(std::vector<FitNode>& references, std::vector<FitNode>& actives, double maxLength);

// ---- displacement ------------------------------------------------------------------

inline constexpr int kMaxVectorsPerPoint = 6;

// One chosen vector of a point: the vector and its weight.
struct FitSlot {
    const FitVector* vector = nullptr;
    double distance = 0.0;
    double weight = 0.0;
};

// The vectors by their midpoints, to find a point's nearest ones.
class VectorIndex {
public:
    explicit VectorIndex(const std::vector<FitVector>& vectors);
    // The k nearest vectors whose midpoints lie closer than actionRadius to
    // the point, nearest first, the earlier in the list on equal distances
    // (what choosing the nearest unused vector k times gives). Fills slots.
    void Nearest(FloatPoint point, int k, double actionRadius, std::vector<FitSlot>& slots) const;
    const std::vector<FitVector>& vectors() const { return vectors_; }

private:
    const std::vector<FitVector>& vectors_;
    double cell_ = 1.0;
    double originX_ = 0.0, originY_ = 0.0;
    int64_t columns_ = 1, rows_ = 1;
    std::vector<int32_t> cellStart_;  // vectors of cell c: order_[cellStart_[c] .. cellStart_[c + 1])
    std::vector<int32_t> order_;
};

// Moves the point by its chosen vectors: weights 1 / d^2, with damping the
// farther of two vectors that point the same way as seen from the point (the
// doubled directions within half the angle range: weight 0 within a quarter,
// else times (4 delta - R) / R), normalised; a point on a vector's midpoint
// moves by that vector alone. slots come from VectorIndex::Nearest.
void DisplaceByVectors(std::vector<FitSlot>& slots, double angleRange, bool damping, FloatPoint& point);

// Nearest and DisplaceByVectors together; scratch keeps its room for the next point.
void ComputeFitDisplacement(const VectorIndex& index, int k, double actionRadius, std::vector<FitSlot>& scratch,
                            double angleRange, bool damping, FloatPoint& point);

// ---- marks ----------------------------------------------------------------------------

enum FitMarkMode : int16_t { kReferenceNodeMark = 0, kActiveNodeMark = 1, kVectorMark = 2 };

inline constexpr const char* kReferenceMarkLayer = "MARKIERUNG Ref.-Knoten";
inline constexpr const char* kActiveMarkLayer = "MARKIERUNG Akt.-Knoten";
inline constexpr const char* kVectorMarkLayer = "MARKIERUNG Vector";

// Draws one mark on its marker layer (made above all layers when missing;
// the current layer stays): a node mark is a half-transparent group of a
// filled circle of radius r and an unfilled one of r / 5 around the first
// point; a vector mark is a line from the first point to the second. The
// first failing host call ends the mark (what was made stays) and is returned.
ErrorCode DrawFitMark(float x1, float y1, float x2, float y2, double radius, int16_t mode);

}  // namespace obrenza

#endif
