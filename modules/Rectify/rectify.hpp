// Rectify closed paths: squares building outlines. A closed polygon of
// straight edges is turned onto its main orientation (the mean direction of
// its least deviating edges, or the direction of a reference line that the
// user picked): every edge within maxAngle of a right-angle direction is
// turned about its midpoint onto that direction, and the corners become the
// meeting points of neighbouring edge lines. Optionally the squared polygon
// is then moved so that its nearest edge midpoint lies at a given distance
// from the reference line, on the polygon's side.
//
// Offered as a filter on the selected paths (one message-log entry per run
// counting every closed path) and as a live effect on the effect's input
// art (open paths, compound paths and art on marker layers passed over).
#ifndef RECTIFY_RECTIFY_HPP
#define RECTIFY_RECTIFY_HPP

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rectify {

// The filter's parameter block, kept by the host with the filter; the same
// layout is the record of an effect's parameters.
struct RectifyParameters {
    float maxAngle;   // degrees, 0 to 45: the largest deviation from a right-angle direction that is squared
    int16_t reserved1;
    int16_t orient;   // 1: the main direction is the reference line's
    int16_t adjust;   // 1: moved to distance from the reference line (needs orient)
    int16_t reserved2;
    float distance;   // points, 0 to 100: wanted distance of the nearest edge midpoint from the line
    float referenceStartX;  // the reference line's first point
    float referenceStartY;
    float referenceAngle;   // radians, from the line's first point to its second
    int16_t effects;        // 1 for an effect; the filter neither sets nor reads it
    int16_t reserved3;
};
static_assert(sizeof(RectifyParameters) == 32);
static_assert(offsetof(RectifyParameters, maxAngle) == 0);
static_assert(offsetof(RectifyParameters, orient) == 6);
static_assert(offsetof(RectifyParameters, adjust) == 8);
static_assert(offsetof(RectifyParameters, distance) == 12);
static_assert(offsetof(RectifyParameters, referenceStartX) == 16);
static_assert(offsetof(RectifyParameters, referenceStartY) == 20);
static_assert(offsetof(RectifyParameters, referenceAngle) == 24);
static_assert(offsetof(RectifyParameters, effects) == 28);

inline constexpr float kDefaultMaxAngle = 15.0f;
inline constexpr float kMaxMaxAngle = 45.0f;
inline constexpr float kMaxDistance = 100.0f;  // points

// The parameters a run works with: maxAngle clamped to 0..45 and distance
// to 0..100 points (not a number: the default, 15 and 0); a reference
// field that is not finite turns orient off; adjust only with orient; the
// reference angle reduced into -pi..pi.
RectifyParameters SanitisedForRun(const RectifyParameters& parameters);

// What the squaring of one polygon gives.
struct SquaredPolygon {
    std::vector<FloatPoint> points;  // the n corners to write, in the input's order
    int32_t changes = 0;             // edges squared and parallel pairs found; 0: leave the path as it was
    // What the computation worked with, for a look from outside.
    double mainDirection = 0.0;      // degrees
    std::vector<double> directions;  // degrees, per edge, after squaring
    std::vector<uint8_t> squared;    // per edge: turned onto a right-angle direction
    std::vector<uint8_t> fixedCorners;  // per corner k (the point after edge k): kept in place
};

// The squaring of a polygon of n >= 3 distinct points (consecutive points
// differ, the last differs from the first) with sanitised parameters. bounds
// is the path's bounds as the host gives them (for the move away from the
// reference line). Fewer than 3 points: no change.
SquaredPolygon SquarePolygon(std::span<const FloatPoint> points, const RectifyParameters& parameters,
                             const FloatRect& bounds);

// The polygon's points with consecutive repeats (the last and the first
// included) counted once.
std::vector<FloatPoint> DistinctPoints(std::span<const PathSegment> segments);

// Squares one closed path in place: a path with a handle off an anchor (a
// curve) or with fewer than 3 distinct points stays as it was; otherwise,
// when a change was counted, it is rewritten as its n distinct points with
// both handles on each anchor. changed tells whether it was rewritten.
ErrorCode RectifyPolygon(ArtHandle path, const RectifyParameters& parameters, bool* changed = nullptr);

// The filter's operation on the selected paths with the filter's block:
// adjust is cleared in the block when orient is off; every closed path is
// counted and squared; the entry "Rectify (to one specified Path)" reports
// the count. A host error ends the run without an entry.
ErrorCode RectifySelection(RectifyParameters& block, int32_t* closedPaths = nullptr);

// The effect's operation on its input art: every closed path met by the
// walk, except those on marker layers. No cancel check, no entry.
ErrorCode RectifyEffectArt(ArtHandle input, const RectifyParameters& parameters);
// One path that the effect's walk meets, with sanitised parameters: open
// paths and paths on marker layers are passed over.
ErrorCode RectifyEffectPath(ArtHandle path, const RectifyParameters& sanitised);

// The pick of the reference line from the current selection: exactly one
// open path with exactly two selected anchors. Writes the line's first
// point and direction into the record and answers 0; otherwise shows
// notice 16055 (not one open path) or 16056 (not two selected anchors),
// answers 'STOP' and leaves the record as it was.
ErrorCode PickReferenceLine(PluginRef plugin, RectifyParameters& parameters);

// Dialog 16100 "Rectify Plug-in Dialog" of filter and effect.
ErrorCode InitRectifyDialog(DialogRef dialog);
void ReadRectifyDialog(ItemRef item, NotifierRef notifier);
void OnOrientBox(ItemRef item, NotifierRef notifier);
void OnAdjustBox(ItemRef item, NotifierRef notifier);

inline constexpr const char* kDialogName = "Rectify Plug-in Dialog";
inline constexpr int32_t kDialogId = 16100;
inline constexpr int32_t kMaxAngleItem = 4;
inline constexpr int32_t kOrientItem = 5;
inline constexpr int32_t kAdjustItem = 6;
inline constexpr int32_t kDistanceItem = 7;
inline constexpr int32_t kNotOneOpenPathNotice = 16055;
inline constexpr int32_t kNotTwoPointsNotice = 16056;

inline constexpr const char* kLogTitle = "Rectify (to one specified Path)";

// The operations as the class shell calls them.
struct FilterAlgorithms {
    static ErrorCode RunParameterDialog(FilterMessage* message);
    static ErrorCode RunFilter(FilterMessage* message);
    static ErrorCode EditEffectParameters(LiveEffectEditMessage* message);
    static ErrorCode RunLiveEffect(LiveEffectGoMessage* message);
};

}  // namespace rectify

#endif
