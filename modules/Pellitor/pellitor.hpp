// Improve Béziers and lines: repairs the selected paths (typically contour
// lines) in place, in two passes over the selection.
//
// Pass 1 merges consecutive anchors that lie within mergeDistance of each
// other into their midpoint (the first two and the last two anchors of a
// path are never merged) and closes an open path whose two ends lie within
// snapWidth in x and in y (the first anchor moves to the midpoint of the
// ends, the last anchor goes).
//
// Pass 2 rebuilds the Bézier handles of selected anchors: the new handles
// are parallel to the line from the previous to the next anchor, 0.39 ×
// interpolationDegree × the distance to that neighbour long; the ends of an
// open path get their inner handle turned from their inner neighbour's
// direction. Which anchors qualify depends on rebuildMode: 1 a missing
// tangent or one whose in and out directions differ by more than alpha, 2
// both tangents present and differing by less than alpha, 3 every anchor,
// 4 none (pass 2 is skipped). "Selected" is at least a handle in a closed
// path, the anchor point itself in an open one.
//
// Paths of 2 anchors or fewer are left alone. Each path is rewritten in one
// piece from its complete new segment array; a host error restores the path
// it was writing, so every path stays whole.
#ifndef PELLITOR_PELLITOR_HPP
#define PELLITOR_PELLITOR_HPP

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pellitor {

// The filter's parameter block, kept by the host with the filter.
struct PellitorParameters {
    float snapWidth;            // points: the largest x and y gap of the ends of a path that is closed
    float mergeDistance;        // points: the largest distance of consecutive anchors that are merged
    int16_t closeOpenPaths;     // 1: close open paths whose ends lie within snapWidth
    int16_t mergePoints;        // 1: merge consecutive anchors within mergeDistance
    int32_t rebuildMode;        // 1 "a:", 2 "b:", 3 "c:", 4 "d:"
    float interpolationDegree;  // factor of the new handle lengths and end turns, 0 to 1
    float alpha;                // degrees: the tangent deviation that decides modes 1 and 2
};
static_assert(sizeof(PellitorParameters) == 24);
static_assert(offsetof(PellitorParameters, snapWidth) == 0);
static_assert(offsetof(PellitorParameters, mergeDistance) == 4);
static_assert(offsetof(PellitorParameters, closeOpenPaths) == 8);
static_assert(offsetof(PellitorParameters, mergePoints) == 10);
static_assert(offsetof(PellitorParameters, rebuildMode) == 12);
static_assert(offsetof(PellitorParameters, interpolationDegree) == 16);
static_assert(offsetof(PellitorParameters, alpha) == 20);

inline constexpr float kDefaultSnapWidth = 0.2834647f;      // 0.1 mm
inline constexpr float kDefaultMergeDistance = 1.4173235f;  // 0.5 mm
inline constexpr int32_t kDefaultRebuildMode = 1;
inline constexpr float kDefaultInterpolationDegree = 1.0f;
inline constexpr float kDefaultAlpha = 30.0f;

// The dialog's ranges, which a run also applies to stored values.
inline constexpr float kMaxDistance = 28.34647f;  // 10 mm, for both distances
inline constexpr int32_t kMinRebuildMode = 1;
inline constexpr int32_t kMaxRebuildMode = 4;
inline constexpr float kMaxAlpha = 180.0f;

enum RebuildMode : int32_t {
    kRebuildMissingOrKinked = 1,
    kRebuildSmooth = 2,
    kRebuildAll = 3,
    kRebuildNone = 4,
};

// Writes the defaults into a zero-filled block.
void WriteDefaults(void* block);

// The parameters a run works with: each field clamped to its dialog range
// (a value that is not a number becomes the range's low end).
PellitorParameters ClampedForRun(const PellitorParameters& parameters);

// ---- the two passes on one path's segments (no host calls) -------------------------

struct MergeOutcome {
    int32_t deleted = 0;  // anchors merged away
    bool closed = false;  // the path was closed
};

// Pass 1 on the anchors of one path with more than 2 anchors, as read:
// writes the path's new anchors into out (which must hold segments.size()
// records) and answers their number in *count; origin (when not empty, as
// large as out) receives for each new anchor the index of the anchor it
// comes from. A merged or moved anchor keeps its corner flag (its handles
// move with it).
MergeOutcome MergeAndClose(std::span<const PathSegment> segments, bool closed, const PellitorParameters& parameters,
                           std::span<PathSegment> out, std::size_t* count, std::span<std::size_t> origin = {});

// One anchor of the path in hand as pass 2 reads it.
struct RepairSegment {
    PathSegment segment;  // as read, corner flag included
    int16_t selection;    // kSegmentNotSelected .. kSegmentInOutSelected
};

// Pass 2 on the anchors of one path with more than 2 anchors, as read:
// writes the path's segments into out (segments.size() records, in path
// order), each rebuilt or as read, and answers the number of rebuilt
// anchors. records is the work array of at least segments.size() + 3
// points. A rebuilt anchor gets the corner rule; one written as read keeps
// its flag. rebuildMode 4 rebuilds nothing.
int32_t RebuildHandles(std::span<const RepairSegment> segments, bool closed, const PellitorParameters& parameters,
                       std::span<FloatPoint> records, std::span<PathSegment> out);

// ---- the run ------------------------------------------------------------------------

// The counts of a run, as its message-log entry gives them.
struct RunCounts {
    int32_t closedPaths = 0;
    int32_t deletedPoints = 0;
    int32_t interpolatedPoints = 0;
};

// The filter's operation on the current document's selected paths with the
// given block (clamped with ClampedForRun). After a completed run appends the
// message-log entry "Improve Beziers and (Contour-)Lines" and answers 0 (an
// empty selection included). A host error ends the run with that error and
// no entry; the path being written is restored, earlier paths keep their
// repair. '!MEM' when the work arrays cannot be had: nothing changed, no
// entry. The work arrays are sized for the selection's largest path;
// recordLimit (for tests) makes a larger one count as not to be had.
ErrorCode ImproveSelection(const PellitorParameters& parameters, RunCounts* counts = nullptr,
                           std::size_t recordLimit = SIZE_MAX);

// ---- the dialog ---------------------------------------------------------------------

inline constexpr const char* kDialogName = "Pellitor Plug-in Dialog";
inline constexpr int32_t kSnapWidthItem = 6;
inline constexpr int32_t kModeItem = 7;
inline constexpr int32_t kMergeDistanceItem = 8;
inline constexpr int32_t kHintItem = 9;
inline constexpr int32_t kAlphaItem = 10;
inline constexpr int32_t kDegreeItem = 11;
inline constexpr int32_t kCloseItem = 13;
inline constexpr int32_t kMergeItem = 14;
inline constexpr int32_t kModeMenu = 800;

// The init procedure of dialog 16100 (user data: the PellitorParameters
// block), the notify procedures of its two check boxes and of its OK item.
ErrorCode InitPellitorDialog(DialogRef dialog);
void OnCloseCheckBox(ItemRef item, NotifierRef notifier);
void OnMergeCheckBox(ItemRef item, NotifierRef notifier);
void ReadPellitorDialog(ItemRef item, NotifierRef notifier);

}  // namespace pellitor

#endif
