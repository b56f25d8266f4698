// Adjust symbols: replaces placeholders by a reference symbol set onto the
// nearest track and turned along it.
//
// Among the selected paths every closed path of exactly four anchors is a
// placeholder; every other path is a track (a road, a river). A placeholder
// whose centre lies within reach of a track point moves onto that point and
// takes the track's direction there (at a junction of two track ends the
// mean of both, at a junction of three or more no direction); otherwise it
// moves onto the foot on the first track piece within reach. Each moved
// placeholder gets a copy of the chosen symbol of "VRO_SYMBOL_REFERENCES" in
// "VRO_SYMBOL_OCCURRENCES", turned by that direction; the placeholder itself
// stays. Placeholders out of reach end the run selected, and so do the
// symbols placed at junctions of three or more ends.
//
// Tracks are flattened (101 pieces per Bézier segment, then thinned to the
// Bézier tolerance); a track of fewer than two flattened points has no
// piece that gives it a direction and is ignored. Two directions are
// averaged after the second is moved by ±360° to within 180° of the first;
// directions exactly opposite average to the first plus 90°; at a junction
// where both tracks start, or both end, the second direction is reversed
// first.
#ifndef TESSALY_TESSALY_HPP
#define TESSALY_TESSALY_HPP

#include <geometry/geometry.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaly {

// The filter's parameter block, kept by the host with the filter.
struct TessalyParameters {
    double maxDistance;      // reach from a placeholder to a track, points
    double bezierTolerance;  // thinning of the flattened tracks, points; 0: none
    int16_t symbolEntry;     // entry (from 0) of the reference symbol in popup 8
    char symbolName[101];    // that entry's text, written by the dialog, read by nothing
    char padding;
};
static_assert(sizeof(TessalyParameters) == 120);
static_assert(offsetof(TessalyParameters, bezierTolerance) == 8);
static_assert(offsetof(TessalyParameters, symbolEntry) == 16);
static_assert(offsetof(TessalyParameters, symbolName) == 18);

inline constexpr double kDefaultMaxDistance = 1.4173235;         // 0.5 mm
inline constexpr double kDefaultBezierTolerance = 0.0280630053;  // 0.0099 mm
// Both fields take 0.00099 mm to 10 mm.
inline constexpr float kMinFieldValue = 0.0028063005302101374f;
inline constexpr float kMaxFieldValue = 28.34646987915039f;

void WriteDefaults(void* block);

// ---- capacities --------------------------------------------------------------------

inline constexpr int32_t kSubdivisions = 101;  // pieces per Bézier segment
// Ends of different tracks meet when both coordinate differences are below this.
inline constexpr double kEndTolerance = 0.05;

struct Capacities {
    // The last position (from 0) of the segment store: a track whose
    // segments would go beyond it ends the run with result 1.
    int64_t lastSegmentPosition = 191'806;
    // A track beyond this many ends the run with result 2.
    int32_t maxTracks = 10'000;
};

inline constexpr ErrorCode kSegmentStoreFull = 1;
inline constexpr ErrorCode kTooManyTracks = 2;

// ---- the network of tracks (no host calls) -------------------------------------------

// Appends the flattened points of one track to points. segments are the
// track's segments, for a closed track followed by a copy of its first one;
// each consecutive pair is subdivided into 101 pieces and thinned with the
// tolerance (when above 0), and all its points but the last are appended;
// an open track then gets its end anchor. An open track of one anchor gives
// that anchor alone.
void FlattenTrack(std::span<const PathSegment> segments, bool closed, double tolerance,
                  std::vector<FloatPoint>& points);

struct Track {
    FloatPoint boxMin;  // the box of its anchors
    FloatPoint boxMax;
    int32_t firstPoint;  // in TrackNetwork::points
    int32_t pointCount;  // at least 2
};

// One end of a track at a junction.
struct JunctionEnd {
    int32_t point;  // in TrackNetwork::points
    int32_t track;
};

// Track ends that meet (kind = the number of ends; 1 is a free end), in the
// order they were recorded.
struct Junction {
    std::vector<JunctionEnd> ends;
    int32_t kind() const { return static_cast<int32_t>(ends.size()); }
};

struct TrackNetwork {
    std::vector<Track> tracks;
    std::vector<FloatPoint> points;
    std::vector<int32_t> junctionOf;  // per point, -1 for none
    std::vector<Junction> junctions;

    // Records a track of the given flattened points (at least two).
    void AddTrack(FloatPoint boxMin, FloatPoint boxMax, std::span<const FloatPoint> trackPoints);
};

// Numbers the junctions: for each track in order, its first and then its
// last end, unless that end is in a junction already, opens a junction and
// takes in every end of a later track whose anchor box overlaps its own
// (boundaries included) and that lies less than 0.05 points away in x and
// in y, in the order of those tracks, first end before last end; an end in
// a junction already is not taken again. Candidates come from a grid on
// the ends; the result is the same as comparing every pair.
void FindJunctions(TrackNetwork& network);
// The same by comparing every end with every later track's ends.
void FindJunctionsByPairs(TrackNetwork& network);

// The direction of the piece from p to q in degrees.
double PieceDirection(FloatPoint p, FloatPoint q);

// The mean of two directions (degrees): the second is moved by ±360° to
// within 180° of the first, then both are averaged; directions exactly
// 180° apart give the first plus 90°. Two directions within 180° of each
// other give (a + b) / 2.
double MeanDirection(double a, double b);

enum PlaceholderState : int32_t {
    kNotAdjusted = 0,
    kOnTrackPoint = 1,
    kToReplace = 2,
    kOnBranching = 3,  // a junction of three or more ends
};

struct Placeholder {
    FloatPoint position;  // first the centre of its bounds
    double angle;         // degrees
    int32_t state;
};

// Moves each placeholder onto the nearest track point strictly closer than
// maxDistance (the first point in store order on a tie) and gives it the
// direction there (see the top of this file). Candidates come from a grid
// on the track points; the result is the same as trying every point.
void SnapToTrackPoints(const TrackNetwork& network, std::span<Placeholder> placeholders, double maxDistance);
void SnapToTrackPointsByScan(const TrackNetwork& network, std::span<Placeholder> placeholders, double maxDistance);

// Moves each placeholder still not adjusted onto the foot on the first
// track piece (tracks in order, pieces in order) whose foot lies on the
// piece and at most maxDistance away, with that piece's direction; every
// placeholder on a track point becomes one to replace. Candidates come from
// a grid on the pieces' boxes; the result is the same as the walk over
// every piece.
void ProjectOntoPieces(const TrackNetwork& network, std::span<Placeholder> placeholders, double maxDistance);
void ProjectOntoPiecesByWalk(const TrackNetwork& network, std::span<Placeholder> placeholders, double maxDistance);

// ---- the run -----------------------------------------------------------------------

struct RunCounts {
    int32_t tracks = 0;
    int32_t placeholders = 0;
    int32_t placed = 0;
};

// The filter's operation on the current document's selection. '!sel' when
// no path is selected; kNotFound when the reference layer is missing or the
// symbol entry names no group of it (nothing changed, no entry); results 1
// and 2 when a capacity is reached (before anything is placed; the
// selection is left as it was and an entry names the capacity and what the
// selection holds);
// a host error while placing ends the run with the symbols placed so far
// and no entry. A completed run appends "Tessaly".
ErrorCode AdjustSymbols(const TessalyParameters& parameters, RunCounts* counts = nullptr,
                        Capacities capacities = {});

// ---- the dialog --------------------------------------------------------------------

inline constexpr const char* kDialogName = "Tessaly Plug-in Dialog";
inline constexpr int32_t kSymbolMenuId = 800;
inline constexpr int32_t kSymbolPopup = 8;
inline constexpr int32_t kMaxDistanceItem = 7;
inline constexpr int32_t kToleranceItem = 9;

ErrorCode InitTessalyDialog(DialogRef dialog);
void ReadTessalyDialog(ItemRef item, NotifierRef notifier);

}  // namespace tessaly

#endif
