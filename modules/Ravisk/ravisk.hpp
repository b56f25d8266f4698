// Point elimination: thins the anchors of paths. In each path the point that
// lies lowest above the line through its two neighbours (the height of the
// triangle they form) is removed, again and again, as long as that height is
// within the allowed deviation; with the angle limit on, only points where
// the path turns by no more than the limit may go. A closed path keeps at
// least three points, an open one its two ends.
//
// As a filter on the selected paths it first finds the nodes of the area
// network (geometry/area_nodes.hpp): where neighbouring outlines share a
// stretch of border, the points where the stretch begins and ends are
// protected and put on one position in every path that meets there, so that
// the areas keep meeting. Removed points can be marked by small circles on
// the layer "MARKIERUNG Point Elimination"; one message-log entry per run.
// As a live effect it thins the paths of the effect's input art without
// nodes and without marks, and writes no entry. Paths on layers whose
// titles begin with "MARKIERUNG" are never touched.
#ifndef RAVISK_RAVISK_HPP
#define RAVISK_RAVISK_HPP

#include <geometry/area_nodes.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ravisk {

// The filter's parameter block, kept by the host with the filter; the same
// layout is the record of an effect's parameters.
struct RaviskParameters {
    float maxDeviation;    // points: the largest height at which a point may go
    float angleLimit;      // degrees: the largest turn at which a point may go, when angleLimitOn
    int16_t angleLimitOn;  // 0: the limit is 180 degrees
    int16_t jitter;        // 1: every anchor first moves by a tiny amount derived from its coordinates
    int16_t markRemoved;   // 1: removed points are marked (filter only)
    int16_t effects;       // 1 for an effect
};
static_assert(sizeof(RaviskParameters) == 16);
static_assert(offsetof(RaviskParameters, maxDeviation) == 0);
static_assert(offsetof(RaviskParameters, angleLimit) == 4);
static_assert(offsetof(RaviskParameters, angleLimitOn) == 8);
static_assert(offsetof(RaviskParameters, jitter) == 10);
static_assert(offsetof(RaviskParameters, markRemoved) == 12);
static_assert(offsetof(RaviskParameters, effects) == 14);

inline constexpr float kDefaultDeviation = 0.5669294f;  // 0.2 mm
inline constexpr float kDefaultAngleLimit = 30.0f;
// The dialog's ranges, which a run also applies to stored values.
inline constexpr float kMaxDeviation = 100.0f;
inline constexpr float kMaxAngleLimit = 180.0f;

RaviskParameters DefaultParameters();

// The values a run works with: the deviation within 0 to 100 points, the
// angle limit within 0 to 180 degrees, a value that is not a number takes
// its default, and a flag that is not 0 reads 1.
RaviskParameters ClampedForRun(const RaviskParameters& parameters);

inline constexpr const char* kMarkerLayerTitle = "MARKIERUNG Point Elimination";
inline constexpr double kMarkRadius = 0.5;

// ---- thinning one path -------------------------------------------------------------

struct EliminationSettings {
    double maxDeviation = kDefaultDeviation;
    double angleLimit = 180.0;  // degrees; 180 when the limit is off
    bool jitter = false;
};

EliminationSettings SettingsOf(const RaviskParameters& parameters);

// The jittered anchor: s = the integer part of (x + y) x 1111.1, s mod 89
// (sign of s) seeds the shared generator, its first draw r gives
// v = (r mod 89) / 89000 (at most 0.000989 points), added to x and y.
FloatPoint Jittered(FloatPoint anchor);

// The protected points' positions: the nodes of the filter's area-node
// pass (none for the effect).
struct Protection {
    std::span<const AreaNode> nodes;
    const AreaNodeLocator* locator = nullptr;
};

// Thins one path's segments (closed or open) into out and answers the
// number of points removed, or -1 when the path keeps every segment as it
// is because it has fewer points than the thinning keeps (open < 2,
// closed < 3). Removed anchors (after jitter) are appended to removed when
// it is given.
//
// Each anchor is first jittered (when asked; a handle on its anchor moves
// with it, so a polyline stays a polyline, and a handle off it keeps its
// place) and then protected when a node lies within 0.01 of it on both
// axes (the first such node: the point and its handles move onto the
// node). Then, starting from the smallest height
// 0, while the deviation exceeds the last smallest height and more points
// remain than the thinning keeps: the lowest removable point (not
// protected, turning by no more than the angle limit; the first in path
// order among equal heights) is found, and removed when its height does not
// exceed the deviation. A closed path's points are a ring. A removable
// point's height is |sin(e) x |P - A||, with A and C its neighbours and e
// the folded angle between A->P and A->C.
//
// Corner flags: a point written as read keeps its flag; a jittered point
// gets the corner rule (CornerFlag); a protected point is a corner.
int64_t EliminateSegments(std::span<const PathSegment> segments, bool closed, const EliminationSettings& settings,
                          const Protection& protection, std::vector<PathSegment>& out,
                          std::vector<FloatPoint>* removed = nullptr);

// Reads the path from the document, thins it and writes it back (a path
// that keeps every segment is not written). removedCount grows by the
// points removed.
ErrorCode EliminatePoints(ArtHandle path, const EliminationSettings& settings, const Protection& protection,
                          int64_t& removedCount, std::vector<FloatPoint>* removed);

// ---- runs ------------------------------------------------------------------------

struct RunCounts {
    int64_t paths = 0;      // paths read (not on a marker layer)
    int64_t nodes = 0;      // protected nodes made
    int64_t removed = 0;    // points removed
    int64_t points = 0;     // anchors read
    int64_t percent = 0;    // removed x 100 / points, 0 without points
};

// The filter's operation on the selected paths (the block is clamped with
// ClampedForRun): reading, the area-node pass, thinning, marks, and the
// entry "Ravisk". '!sel' when no path is selected; 'STOP' when the user
// cancels while the paths are read (nothing changed).
ErrorCode EliminateSelection(const RaviskParameters& parameters, RunCounts* counts = nullptr);

// Thins one path as the effect does (no nodes, no marks); a path on a
// marker layer stays.
ErrorCode EliminateEffectPath(ArtHandle path, const RaviskParameters& parameters);

struct FilterAlgorithms {
    static ErrorCode RunParameterDialog(FilterMessage* message);
    static ErrorCode RunFilter(FilterMessage* message);
    static ErrorCode EditEffectParameters(LiveEffectEditMessage* message);
    static ErrorCode RunLiveEffect(LiveEffectGoMessage* message);
};

// ---- the dialog --------------------------------------------------------------------

// Dialog 16100 "Ravisk Plug-in Dialog" of filter and effect, on a
// RaviskParameters record as its user data; the mark box is disabled when
// the record is an effect's.
ErrorCode InitRaviskDialog(DialogRef dialog);
void ReadRaviskDialog(ItemRef item, NotifierRef notifier);

inline constexpr const char* kDialogName = "Ravisk Plug-in Dialog";
inline constexpr int32_t kDialogId = 16100;
inline constexpr int32_t kDeviationItem = 4;
inline constexpr int32_t kAngleItem = 5;
inline constexpr int32_t kJitterBox = 6;
inline constexpr int32_t kMarkBox = 7;
inline constexpr int32_t kAngleLimitBox = 8;

}  // namespace ravisk

#endif
