// Polyline to Bézier: rebuilds paths as smooth Bézier paths through their own
// anchors. Every anchor (first moved a little towards its neighbours when
// smoothing is asked for) gets two handles parallel to the chord of its two
// neighbours, each 0.39 x tangent strength x the distance to the neighbour
// on that side; a free end's handle mirrors its neighbour's chord about the
// first or last piece. With the angle check, points where the direction
// turns by more than the limit become corners.
//
// As a filter on the selection the operation can also make the curves of
// different paths meet smoothly: open ends that meet within the snapping
// distance are moved to a common junction and share one tangent there
// (continuity), and an open end that meets a point of another path is
// attached to that point (branches: a river flowing into a lake or into
// another river). One message-log entry per run. As a live effect it
// converts the paths of the effect's input art without joining or
// attaching, and writes no entry.
#ifndef KESTRIN_KESTRIN_HPP
#define KESTRIN_KESTRIN_HPP

#include <geometry/spatial_index.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kestrin {

// The filter's parameter block, kept by the host with the filter; the same
// layout is the record of an effect's parameters. The three flags are floats
// holding 0.0 or 1.0.
struct KestrinParameters {
    float tangentStrength;  // handle length factor, 0 (none) to 1 (full)
    float smoothing;        // how far anchors move towards their neighbours, 0 to 1
    float snapDistance;     // points; ends and points closer than this meet (filter only)
    float angleLimit;       // degrees; a sharper turn makes a corner when angleCheck is on
    float continuity;       // 1: meeting open ends are joined (filter only)
    float branches;         // 1: an open end meeting another path's point is attached to it (filter only)
    float angleCheck;       // 1: the angle limit applies
    int32_t reserved;       // "dummy" of an effect; no other use
    int32_t effects;        // 1 for an effect; the filter neither sets nor reads it
};
static_assert(sizeof(KestrinParameters) == 36);
static_assert(offsetof(KestrinParameters, tangentStrength) == 0);
static_assert(offsetof(KestrinParameters, smoothing) == 4);
static_assert(offsetof(KestrinParameters, snapDistance) == 8);
static_assert(offsetof(KestrinParameters, angleLimit) == 12);
static_assert(offsetof(KestrinParameters, continuity) == 16);
static_assert(offsetof(KestrinParameters, branches) == 20);
static_assert(offsetof(KestrinParameters, angleCheck) == 24);
static_assert(offsetof(KestrinParameters, reserved) == 28);
static_assert(offsetof(KestrinParameters, effects) == 32);

inline constexpr float kDefaultTangentStrength = 1.0f;
inline constexpr float kDefaultSmoothing = 0.0f;
inline constexpr float kDefaultSnapDistance = 0.02834647f;  // 0.01 mm
inline constexpr float kDefaultAngleLimit = 120.0f;
// The dialog's ranges, which a run also applies to stored values.
inline constexpr float kMaxSnapDistance = 28.34647f;  // 10 mm
inline constexpr float kMinAngleLimit = 0.001f;
inline constexpr float kMaxAngleLimit = 180.0f;

// The block's defaults (the filter's: effects 0).
KestrinParameters DefaultParameters();

// The values a run works with: strength and smoothing within 0 to 1, the
// snapping distance within 0 to 10 mm, the angle limit within 0.001 to 180;
// a value that is not a number takes its default; a flag is on when its
// integer part is not 0 (what the dialog's box shows) and then reads 1.
KestrinParameters ClampedForRun(const KestrinParameters& parameters);

// ---- the conversion ------------------------------------------------------------

struct RunSettings {
    double tangentStrength = 1.0;
    double smoothing = 0.0;
    double snapDistance = 0.0;
    double angleLimit = 120.0;
    bool angleCheck = false;
    bool continuity = false;  // filter only
    bool branches = false;    // filter only
};

// The settings of a filter run (from a clamped block) and of an effect run
// (no snapping, no continuity, no branches).
RunSettings FilterSettings(const KestrinParameters& parameters);
RunSettings EffectSettings(const KestrinParameters& parameters);

// One anchor of the table. A joined end is a junction reference: it stands
// for the junction's point and remembers whether it was its path's first
// (+1) or last (-1) anchor.
struct AnchorRecord {
    FloatPoint point;
    int32_t junction = -1;  // a junction reference when >= 0
    int8_t endMark = 0;
};

// A path read into the table: count anchors from position first.
struct PathRecord {
    ArtHandle art = nullptr;
    int32_t first = 0;
    int32_t count = 0;
    bool closed = false;
    IndexBox box{};  // of the anchors as read
};

// Two joined ends (table positions: the earlier path's end, the later
// path's end) and their common point, the midpoint of the two ends.
struct Junction {
    int32_t earlier;
    int32_t later;
    FloatPoint point;
};

struct AnchorTable {
    std::vector<AnchorRecord> anchors;
    std::vector<PathRecord> paths;
    std::vector<Junction> junctions;

    // Appends a path (its anchors and its record with their box).
    void AddPath(ArtHandle art, const std::vector<FloatPoint>& points, bool closed);
    // The point a record stands for: its own, or its junction's.
    FloatPoint PointAt(int32_t position) const;
};

// The smoothed position of `current`: it moves by s x 0.5 x the shorter of
// the two neighbour distances x cos(w / 2) along the bisector of the angle
// w between the directions to its neighbours (towards the inside of the
// angle). A point on a straight line and any point with s = 0 stay.
std::pair<double, double> SmoothPoint(double s, FloatPoint previous, FloatPoint current, FloatPoint next);

// The pairing pass of the filter: continuity joins and branch attachments
// between each path and the paths read before it, changing the table only.
// Candidates come from grids; the results are those of comparing each path
// with every earlier path, in that order.
void PairPaths(AnchorTable& table, const RunSettings& settings);

// The segments that rebuild the path of the table (as many as its anchors;
// none for a path without anchors, which stays as it is).
std::vector<PathSegment> BuildBezierPath(const AnchorTable& table, int32_t path, const RunSettings& settings);

// ---- runs ------------------------------------------------------------------------

struct RunCounts {
    int64_t anchors = 0;
    int64_t paths = 0;
    int64_t junctions = 0;
};

// The filter's operation on the current document's selection (the block is
// clamped with ClampedForRun): reads every selected path (also those in
// selected groups and compound paths), pairs them, rewrites them and
// appends the entry "Line To Bezier". '!sel' when no path is selected;
// 'STOP' when the user cancels while the paths are read (nothing changed).
ErrorCode ConvertSelection(const KestrinParameters& parameters, RunCounts* counts = nullptr);

// Rebuilds one path as the effect does (the parameters as read).
ErrorCode ConvertEffectPath(ArtHandle path, const KestrinParameters& parameters);

struct FilterAlgorithms {
    static ErrorCode RunParameterDialog(FilterMessage* message);
    static ErrorCode RunFilter(FilterMessage* message);
    static ErrorCode EditEffectParameters(LiveEffectEditMessage* message);
    static ErrorCode RunLiveEffect(LiveEffectGoMessage* message);
};

// ---- the dialog --------------------------------------------------------------------

// Dialog 16100 "Kestrin Plug-in Dialog" of filter and effect, on a
// KestrinParameters record as its user data.
ErrorCode InitKestrinDialog(DialogRef dialog);
void ReadKestrinDialog(ItemRef item, NotifierRef notifier);

inline constexpr const char* kDialogName = "Kestrin Plug-in Dialog";
inline constexpr int32_t kDialogId = 16100;
inline constexpr int32_t kTangentItem = 4;
inline constexpr int32_t kSmoothingItem = 5;
inline constexpr int32_t kSnapItem = 6;
inline constexpr int32_t kAngleItem = 7;
inline constexpr int32_t kContinuityBox = 1001;
inline constexpr int32_t kBranchesBox = 1002;
inline constexpr int32_t kAngleCheckBox = 1003;

}  // namespace kestrin

#endif
