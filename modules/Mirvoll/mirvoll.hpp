// Regular line pattern: lays a repeating sequence of up to three reference
// symbols of the layer "VRO_SYMBOL_REFERENCES" along the selected paths.
// Symbol 1 sits on the path's start, then symbol 2 and symbol 3 where they
// are switched on, then symbol 1 again, each the distance of the symbol
// before it further along the path, and each copy turned so that its x axis
// follows the path there. The copies go into "VRO_SYMBOL_OCCURRENCES".
//
// A path is walked on its flattened form: every Bézier segment is cut into
// 20 pieces, the cut points thinned to 0.05 mm, and the symbols are set by
// arc length along that polyline. With exact closing the distances are
// stretched (by at most maxScalingPercent) so that the pattern ends with
// symbol 1 just before the path's end.
//
// The run resolves every symbol it will use before it changes anything: a
// symbol entry that names no group of the reference layer, a missing
// reference layer, or a distance that is not positive and finite ends the
// run with the document unchanged and no message-log entry.
#ifndef MIRVOLL_MIRVOLL_HPP
#define MIRVOLL_MIRVOLL_HPP

#include <geometry/geometry.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace mirvoll {

// The filter's parameter block, kept by the host with the filter. The
// 32-bit layout puts the doubles on 4-byte boundaries.
#pragma pack(push, 4)
struct LinePatternParameters {
    char reserved[12];      // never read or written
    int16_t symbolEntry1;   // entry (from 0) of the first symbol in the popup list
    char symbolName1[101];  // that entry's text, written by the dialog, read by nothing
    char padding1;
    double distance1;  // points from symbol 1 to the next symbol
    int16_t useSymbol2;
    int16_t symbolEntry2;
    char symbolName2[101];
    char padding2[3];
    double distance2;
    int16_t useSymbol3;
    int16_t symbolEntry3;
    char symbolName3[101];
    char padding3[3];
    double distance3;
    int16_t exactClosing;  // 1: stretch the distances to end with symbol 1
    char padding4[2];
    double maxScalingPercent;  // largest stretch of the distances
};
#pragma pack(pop)
static_assert(sizeof(LinePatternParameters) == 368);
static_assert(offsetof(LinePatternParameters, symbolEntry1) == 12);
static_assert(offsetof(LinePatternParameters, symbolName1) == 14);
static_assert(offsetof(LinePatternParameters, distance1) == 116);
static_assert(offsetof(LinePatternParameters, useSymbol2) == 124);
static_assert(offsetof(LinePatternParameters, symbolEntry2) == 126);
static_assert(offsetof(LinePatternParameters, symbolName2) == 128);
static_assert(offsetof(LinePatternParameters, distance2) == 232);
static_assert(offsetof(LinePatternParameters, useSymbol3) == 240);
static_assert(offsetof(LinePatternParameters, symbolEntry3) == 242);
static_assert(offsetof(LinePatternParameters, symbolName3) == 244);
static_assert(offsetof(LinePatternParameters, distance3) == 348);
static_assert(offsetof(LinePatternParameters, exactClosing) == 356);
static_assert(offsetof(LinePatternParameters, maxScalingPercent) == 360);

inline constexpr double kDefaultDistance = 2.834647;  // 1 mm
inline constexpr double kDefaultMaxScalingPercent = 5.0;
// The dialog's limits: 0.04999 mm to 100.1 mm, and 0.01 to 50.001 percent.
inline constexpr float kMinDistance = static_cast<float>(0.04999 * 2.834647);
inline constexpr float kMaxDistance = static_cast<float>(100.1 * 2.834647);
inline constexpr float kMinScalingPercent = 0.01f;
inline constexpr float kMaxScalingPercent = 50.001f;

// Writes the defaults into a zero-filled block (the names stay empty).
void WriteDefaults(void* block);

// ---- flattening and walking (no host calls) ------------------------------------------

inline constexpr int32_t kSubdivisions = 20;                 // pieces per Bézier segment
inline constexpr double kThinningTolerance = 0.14173235;     // 0.05 mm
inline constexpr double kStretchCorrection = 0.0001;         // exact closing ends this much of n·W early
inline constexpr int64_t kSegmentStop = 4'991'806;           // no path starts beyond this many stored segments

// One point of a path's flattened polyline, with the straight piece to the
// next point: its length and direction (degrees). The last point of a
// segment is followed by the first point of the next segment on the same
// spot; that piece keeps length 0 and angle 0.
struct PatternPoint {
    FloatPoint position;
    float pieceLength;
    float pieceAngle;
};

// Appends the flattened polyline of one path to points and answers its
// length (the sum of its piece lengths, in floats). segments are the
// path's segments, for a closed path followed by a copy of its first one;
// each consecutive pair is one Bézier segment, subdivided into 20 pieces
// and thinned, all of whose remaining points are appended (so a segment's
// first point repeats the last point of the segment before it). Fewer than
// two segments append nothing.
float FlattenPatternPath(std::span<const PathSegment> segments, std::vector<PatternPoint>& points);

// The distances of the three slots; 0 switches a slot off (slot 1 is
// always on).
struct SlotDistances {
    double d[3] = {0.0, 0.0, 0.0};
};

// The distances of a run: d1, and d2 and d3 where their symbols take part.
SlotDistances RunDistances(const LinePatternParameters& parameters);

// Whether distance1, and distance2 and distance3 where their symbols take
// part, are positive and finite; a run refuses the parameters otherwise (a
// walk would never end on them).
bool DistancesUsable(const LinePatternParameters& parameters);

// Exact closing: with n the whole number of periods W = d1 + d2 + d3 in
// the path's length L and f = L / (W n) - 0.0001, the distances are
// multiplied by f when exactClosing is 1 and (f - 1) × 100 is below
// maxScalingPercent; otherwise (n = 0 included) they stay.
SlotDistances ClosingDistances(const SlotDistances& distances, float length, int16_t exactClosing,
                               double maxScalingPercent);

// One symbol of the pattern: its slot (0, 1 or 2 for symbols 1, 2 and 3),
// the point on the polyline and the direction (degrees) of the piece it
// lies on.
struct PatternPlacement {
    int32_t slot;
    FloatPoint position;
    float angle;
};
using PlacementHandler = std::function<ErrorCode(const PatternPlacement&)>;

// Walks one path's points: symbol 1 on the first point, then the next
// switched-on slot each time the distance travelled since the last symbol
// exceeds the distance of that last symbol. The handler's error ends the
// walk. points must hold at least one point.
ErrorCode WalkPattern(std::span<const PatternPoint> points, const SlotDistances& distances,
                      const PlacementHandler& place);

// ---- the run -----------------------------------------------------------------------

// The counts of a run, as its message-log entry gives them.
struct RunCounts {
    int32_t paths = 0;     // paths recorded
    int32_t segments = 0;  // their segment counts (closing copies not counted)
    int32_t symbols = 0;   // groups made
};

// The filter's operation on the current document's selection. '!sel' (or
// the host's error) when no path is selected; kBadParameter when a distance
// that takes part is not positive and finite; kNotFound when the reference
// layer is missing or a symbol entry that takes part names no group of it;
// 'STOP' when the user cancels while the paths are read. In all these
// cases nothing changes and no entry is written. A host error while the
// symbols are placed ends the run, the symbols placed so far stay, no
// entry. A completed run appends "Regular Line Pattern". segmentStop is
// the number of stored segments beyond which no further path is read.
ErrorCode PlacePattern(const LinePatternParameters& parameters, RunCounts* counts = nullptr,
                       int64_t segmentStop = kSegmentStop);

// ---- the dialog --------------------------------------------------------------------

inline constexpr const char* kDialogName = "Mirvoll Plug-in Dialog";
inline constexpr int32_t kDialogId = 16100;
inline constexpr int32_t kSymbolMenuId = 800;
inline constexpr int32_t kSymbol1Popup = 12;
inline constexpr int32_t kDistance1Item = 13;
inline constexpr int32_t kUseSymbol2Item = 21;
inline constexpr int32_t kSymbol2Popup = 22;
inline constexpr int32_t kDistance2Item = 23;
inline constexpr int32_t kUseSymbol3Item = 31;
inline constexpr int32_t kSymbol3Popup = 32;
inline constexpr int32_t kDistance3Item = 33;
inline constexpr int32_t kExactClosingItem = 41;
inline constexpr int32_t kMaxScalingItem = 42;

ErrorCode InitLinePatternDialog(DialogRef dialog);
void ReadLinePatternDialog(ItemRef item, NotifierRef notifier);
void OnUseSymbol2Changed(ItemRef item, NotifierRef notifier);
void OnUseSymbol3Changed(ItemRef item, NotifierRef notifier);
void OnExactClosingChanged(ItemRef item, NotifierRef notifier);

// The operations of the class shell.
struct FilterAlgorithms {
    static ErrorCode RunParameterDialog(FilterMessage* message);
    static ErrorCode RunFilter(FilterMessage* message);
};

}  // namespace mirvoll

#endif
