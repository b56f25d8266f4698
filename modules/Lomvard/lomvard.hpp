// Keep paths selected by geometry: of the selected paths, every one that
// passes at least one ticked geometric test stays selected and the others
// are deselected, so that questionable geometry can be reviewed: closed
// paths, paths of at most one anchor, paths smaller than a square of a given
// side, coincident copies of other selected paths, and open paths that are
// fragments of other selected paths. Before the tests it can delete
// consecutive coincident anchors and mark each deleted one with a small
// circle on the marker layer "MARKIERUNG Keep Path Selected". Art on marker
// layers is not examined and keeps its selection.
#ifndef LOMVARD_LOMVARD_HPP
#define LOMVARD_LOMVARD_HPP

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lomvard {

// The filter's parameter block, kept by the host with the filter. Flags are
// 0 or 1; the side is in points.
struct GeometryKeepParameters {
    int32_t keepClosed;              // item 7
    int32_t keepSinglePoint;         // item 8: at most one anchor
    int32_t keepCopies;              // item 9
    int32_t compareTangents;         // item 10: copies and fragments compare handles too
    int32_t keepFragments;           // item 11
    int32_t keepTooSmall;            // item 12
    float minimumSide;               // item 13, points
    int32_t deleteCoincidentPoints;  // item 14
    int32_t markDeletedPoints;       // item 15
};
static_assert(sizeof(GeometryKeepParameters) == 36);
static_assert(offsetof(GeometryKeepParameters, keepClosed) == 0);
static_assert(offsetof(GeometryKeepParameters, keepSinglePoint) == 4);
static_assert(offsetof(GeometryKeepParameters, keepCopies) == 8);
static_assert(offsetof(GeometryKeepParameters, compareTangents) == 12);
static_assert(offsetof(GeometryKeepParameters, keepFragments) == 16);
static_assert(offsetof(GeometryKeepParameters, keepTooSmall) == 20);
static_assert(offsetof(GeometryKeepParameters, minimumSide) == 24);
static_assert(offsetof(GeometryKeepParameters, deleteCoincidentPoints) == 28);
static_assert(offsetof(GeometryKeepParameters, markDeletedPoints) == 32);

// 0.5 mm in points.
inline constexpr float kDefaultMinimumSide = 1.4173234701156616f;

// Writes the defaults: every test off, side 0.5 mm, delete and mark on.
void WriteDefaults(void* block);

inline constexpr const char* kMarkerLayerTitle = "MARKIERUNG Keep Path Selected";
// Radius of the circle that marks a deleted anchor.
inline constexpr double kMarkRadius = 1.4173235;
// Anchors closer than this in x and in y (strictly) coincide.
inline constexpr double kCoincidenceTolerance = 0.001;

// ---- the tests (keep_tests.cpp) ---------------------------------------------

// One examined path: its anchors with their handles after the cleaning, its
// closed flag, its layer, and whether a test keeps it selected.
struct ExaminedPath {
    std::vector<PathSegment> segments;
    bool closed = false;
    LayerHandle layer = nullptr;
    bool keep = false;
};

// Indices of the anchors that the cleaning deletes, ascending: every anchor
// k >= 1 that coincides with anchor k - 1, and, of a closed path, the last
// anchor when it coincides with anchor 0; all judged on the anchors as given.
// Anchor 0 is never among them.
std::vector<int32_t> CoincidentAnchorsToDelete(std::span<const PathSegment> segments, bool closed);

// The tests. Each sets the keep flag of the paths it matches and clears none.
void KeepClosed(std::span<ExaminedPath> paths);
void KeepSinglePoint(std::span<ExaminedPath> paths);
// minimumSide greater than both the width and the height of the anchors'
// bounds (a path without anchors has none and counts as 0 by 0).
void KeepTooSmall(std::span<ExaminedPath> paths, float minimumSide);

// Copies: paths A before B with the same anchor count and closed flag whose
// anchors are equal (exactly, as floats) position by position or in reverse
// order (a closed path keeps its first anchor and reverses the rest). With
// tangents the handles are compared too: in with in and out with out in the
// same direction, in with out in reverse. A is kept; B too when it lies on
// another layer than A. Copies form classes, so the paths are grouped by a
// hash of their direction-independent form instead of being compared in
// pairs; the flags are those of the pairwise comparison.
bool AreCopies(const ExaminedPath& a, const ExaminedPath& b, bool compareTangents);
void KeepCopies(std::span<ExaminedPath> paths, bool compareTangents);

// Fragments: an open path B is a fragment of another path A with more than
// two anchors and more than B's when all of B's anchors match consecutive
// anchors of A, forward or backward, in order; for a closed A the run may
// pass its closing point. Handles as for the copies. Candidates are found
// through an index of the anchors of the longer paths by position.
bool IsFragmentOf(const ExaminedPath& b, const ExaminedPath& a, bool compareTangents);
void KeepFragments(std::span<ExaminedPath> paths, bool compareTangents);

// Runs the ticked tests on the paths.
void RunTests(std::span<ExaminedPath> paths, const GeometryKeepParameters& parameters);

// ---- the operation (lomvard.cpp) --------------------------------------------

struct RunSummary {
    int32_t examined = 0;  // paths off marker layers
    int32_t kept = 0;      // of those, left selected
    std::vector<FloatPoint> deletedPoints;
};

// The operation on the current document's selection. Host errors and the
// user's cancel end it where they occur, without a message-log entry;
// otherwise it appends the entry and answers 0.
ErrorCode KeepPathsSelectedByGeometry(const GeometryKeepParameters& parameters, RunSummary* summary = nullptr);

// The parameter dialog's init procedure.
ErrorCode InitDialog(DialogRef dialog);

}  // namespace lomvard

#endif
