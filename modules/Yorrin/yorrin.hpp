// Intersection by linear path objects: the selected paths on one layer
// chosen in the dialog cut the other selected paths. Every crossing of a
// target segment with a straight piece between two consecutive cutter
// anchors becomes a new anchor of the target (a curved segment is split
// there and keeps its shape); optionally each target is then cut into
// separate open paths at its new anchors.
#ifndef YORRIN_YORRIN_HPP
#define YORRIN_YORRIN_HPP

#include <geometry/spatial_index.hpp>
#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace yorrin {

// The filter's parameter block, kept by the host with the filter.
struct IntersectParameters {
    int16_t cutterLayerEntry;   // position of the cutter layer in popup 8
    char cutterLayerTitle[101]; // its title: the operation finds the cutter layer by it
    char fill;
    int32_t splitPaths;         // non-zero: targets are cut at their new anchors
    int32_t bezierPrecision;    // 1 "gering", 2 "mittel", 3 "hoch"
};
static_assert(sizeof(IntersectParameters) == 112);
static_assert(offsetof(IntersectParameters, cutterLayerTitle) == 2);
static_assert(offsetof(IntersectParameters, splitPaths) == 104);
static_assert(offsetof(IntersectParameters, bezierPrecision) == 108);

void WriteDefaults(void* block);
// Precision 1 to 3; the title read as at most 100 characters.
IntersectParameters ClampedParameters(const IntersectParameters& block);

// A crossing this close to an anchor of the target segment (on both axes)
// adds nothing.
inline constexpr double kAnchorTolerance = 0.01;
inline constexpr int32_t kMaxPathSegments = 32767;

// ---- crossings on plain data (crossings.cpp) ---------------------------------

// The cutters' straight pieces between consecutive anchors, cutter after
// cutter (a closed cutter's closing piece included). A piece's id is its
// place in this order.
struct CutterSet {
    struct Piece {
        FloatPoint a, b;
        int32_t cutter;
    };
    std::vector<Piece> pieces;
    std::vector<IndexBox> cutterBoxes;  // of each cutter's anchors
    // A cutter of at least two anchors; closed ones get the closing piece.
    void AddCutter(std::span<const PathSegment> segments, bool closed);
};

// One point of a target being cut: its segment, the original segment it
// belongs to (the index of the original point that ends it), and whether
// the operation inserted it.
struct TargetPoint {
    PathSegment segment;
    int32_t origin = 0;
    bool inserted = false;
    int32_t cutter = -1;  // of an inserted point: the cutter whose crossing it is
};

// A target's points as read (a closed target with a copy of its first point
// appended) and its box over every piece with its handles.
std::vector<TargetPoint> TargetPoints(std::span<const PathSegment> segments, bool closed);
IndexBox TargetBox(std::span<const TargetPoint> points);

// How many crossings each original segment took from each cutter piece: at
// most three (a straight piece meets a cubic at most three times; a
// straight segment once), so that crossings found again cannot insert
// without end.
using CrossingCounts = std::unordered_map<uint64_t, int32_t>;

// The segment of the target as read that the points being cut lie in: its
// two anchors. A straight segment's crossings are found on it, not on the
// pieces that earlier crossings left, whose new ends are rounded to floats:
// so a cutter ending on the segment meets it wherever other cutters cross
// it too.
struct ReadSegment {
    FloatPoint from, to;
    bool straight;  // every handle of both anchors on its anchor
};
// The read segment holding the segment from point i - 1 to point i: from
// the nearest point before i to the nearest point from i on that the
// operation did not insert.
ReadSegment ReadSegmentOf(std::span<const TargetPoint> points, int32_t i);
ReadSegment ReadSegmentBetween(const TargetPoint& from, const TargetPoint& to);

// The segment from point i - 1 to point i, which lies in the read segment
// `read`, against one cutter piece. A straight segment (every handle of
// both anchors on its anchor) of a straight read segment: the piece's
// crossing with the read segment, on the two segments themselves (where
// they share a point; along one line, the piece's start when it lies on
// the read segment), when it lies between points i - 1 and i. A curved one
// by IntersectLineBezier (a negative result is no crossing). Crossings
// within the tolerance of either anchor are dropped, and on a curved
// segment also those that are an end inserted for the piece's cutter found
// again on the piece its split left: within one float step of it across
// the line, that is a step over the sine of the crossing's angle along it
// (where coordinates are so large that a step exceeds the tolerance). The
// others are
// inserted before point i with the split handles (handles on the anchor for
// a straight segment). Answers how many were inserted.
int32_t InsertCrossings(std::vector<TargetPoint>& points, int32_t i, const ReadSegment& read,
                        const CutterSet::Piece& piece, int32_t pieceId, int16_t precision, CrossingCounts& counts);

// Finds the cutter pieces near a segment: a grid of the pieces' boxes.
class PieceIndex {
public:
    explicit PieceIndex(const CutterSet& cutters);
    // Ids, increasing, of every piece whose box may come within reach of the box.
    void Near(double minX, double minY, double maxX, double maxY, std::vector<int32_t>& out) const;

private:
    int64_t Cell(double v) const;
    const CutterSet& cutters_;
    double cellSize_ = 1.0;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<int32_t> loose_;  // pieces spanning many cells
};

// Every crossing of the target with the cutters whose boxes touch the
// target's box: segments in order, for each the cutters in order and their
// pieces in order; after an insertion the scan resumes at the first changed
// segment (the segments before it are unchanged and found nothing). The
// pieces come from the index. Answers the number of inserted points.
int32_t CutTarget(std::vector<TargetPoint>& points, const IndexBox& targetBox, const CutterSet& cutters,
                  const PieceIndex& index, int16_t precision);

// The written forms. Whole: the points, a closed target without its closing
// copy (whose in handle goes to point 0). Pieces: open runs from inserted
// point to inserted point; for a closed target the run across its first
// anchor holds point 0 once. New anchors get the host's corner rule; the
// others keep their flags.
std::vector<PathSegment> WholeTarget(std::span<const TargetPoint> points, bool closed);
std::vector<std::vector<PathSegment>> SplitTarget(std::span<const TargetPoint> points, bool closed);

// ---- the operation (yorrin.cpp) ----------------------------------------------

struct RunSummary {
    int32_t crossings = 0;
    int32_t targetsChanged = 0;
    // Targets left unchanged because a result path would hold more segments
    // than a path can, by name (8-bit, as the host gives it); the log names them.
    std::vector<std::string> targetsTooLong;
};

ErrorCode IntersectSelection(const IntersectParameters& parameters, RunSummary* summary = nullptr);

ErrorCode InitIntersectDialog(DialogRef dialog);

}  // namespace yorrin

#endif
