// Bézier to polyline: replaces the curves of paths by polylines. Every
// Bézier segment is sampled at pointsPerSegment evenly spaced curve
// parameters (t = i / (pointsPerSegment + 1)); samples that lie within
// allowedDeviation of the line through their neighbours are dropped again
// (ThinPolyline, lowest first); the path is rewritten as a chain of corner
// points through its anchors and the remaining samples. A closed path stays
// closed and does not repeat its first anchor.
//
// Offered as a filter on the selection (paths inside selected groups and
// compound paths included; one message-log entry per run) and as a live
// effect on the effect's input art (compound paths passed over; no entry).
#ifndef ZENTROV_ZENTROV_HPP
#define ZENTROV_ZENTROV_HPP

#include <geometry/geometry.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zentrov {

// The filter's parameter block, kept by the host with the filter; the same
// layout is the record of an effect's parameters.
struct ZentrovParameters {
    float allowedDeviation;    // points; at 0 or below no sample is dropped
    int32_t pointsPerSegment;  // samples inside each Bézier segment, 1 to 100
    int32_t reserved;          // "dummy" of an effect, 12345 for a new one; no other use
    int32_t effects;           // 1 for an effect; the filter neither sets nor reads it
};
static_assert(sizeof(ZentrovParameters) == 16);
static_assert(offsetof(ZentrovParameters, allowedDeviation) == 0);
static_assert(offsetof(ZentrovParameters, pointsPerSegment) == 4);
static_assert(offsetof(ZentrovParameters, reserved) == 8);
static_assert(offsetof(ZentrovParameters, effects) == 12);

inline constexpr float kDefaultDeviation = 0.14173235f;  // 0.05 mm
inline constexpr int32_t kDefaultPointsPerSegment = 10;
inline constexpr int32_t kNewEffectReserved = 12345;
// The dialog's ranges, which a run also applies to stored values.
inline constexpr float kMinDeviation = 0.01f;
inline constexpr float kMaxDeviation = 100.0f;
inline constexpr int32_t kMinPointsPerSegment = 1;
inline constexpr int32_t kMaxPointsPerSegment = 100;

// The parameters a run works with: pointsPerSegment clamped to 1..100, a
// positive deviation clamped to 0.01..100 points. A deviation of 0 or below
// (or not a number) stays: it means that no sample is dropped.
ZentrovParameters ClampedForRun(const ZentrovParameters& parameters);

// Fixed capacities of a run. A selection whose anchor records would reach
// anchorLimit is read but no path is rewritten; a path whose point list
// reaches pointListCapacity - m points (m = pointsPerSegment + 1) keeps its
// geometry, and so does every later path of the run.
struct Capacities {
    int32_t anchorLimit = 9'990'000;
    int32_t pointListCapacity = 10'000;
};

// One path point as read for the conversion: the order in which a Bézier
// piece takes its two end points.
struct CurveAnchorRecord {
    FloatPoint in;
    FloatPoint anchor;
    FloatPoint out;
};

// One path read into the anchor table: n = segmentCount records from
// firstRecord, plus a copy of the first record behind them for a closed path.
struct CurvePathRecord {
    ArtHandle path;
    int32_t closed;
    int16_t segmentCount;
    int32_t firstRecord;
};

using AnchorTable = std::vector<CurveAnchorRecord>;

enum ReadResult : int16_t {
    kPathRecorded = 0,
    kAnchorLimitReached = 1,  // the path is not recorded; the table is unchanged
    kPathServiceError = 3,    // the path is not recorded; the host's error in *error
};

enum class ConversionResult {
    kConverted,  // the path was rewritten
    kUnchanged,  // an empty path, or an open path of one anchor: nothing to convert
    kFull,       // the point list became full: the path keeps its geometry
};

// The samples of one segment: records 0 to m, m at most kMaxPointsPerSegment + 1.
inline constexpr std::size_t kSampleBufferSize = kMaxPointsPerSegment + 2;

// The polyline of one path from its records (n of them, n + 1 for a closed
// path whose last record repeats the first) with m = pointsPerSegment + 1
// pieces per segment, into points. kFull as soon as the list holds
// pointListCapacity - m points or more; kUnchanged for an empty path and an
// open path of one anchor.
ConversionResult BuildPolyline(std::span<const CurveAnchorRecord> records, int16_t segmentCount, bool closed,
                               float allowedDeviation, int32_t m, std::span<SubdivisionPoint> samples,
                               std::vector<FloatPoint>& points, int32_t pointListCapacity);

// The operations and the member forms of the routines they use. The
// operations use no object state.
struct FilterAlgorithms {
    static ErrorCode RunParameterDialog(FilterMessage* message);
    static ErrorCode RunFilter(FilterMessage* message);
    static ErrorCode EditEffectParameters(LiveEffectEditMessage* message);
    static ErrorCode RunLiveEffect(LiveEffectGoMessage* message);

    // Appends the path's records to the table (position = the table's size)
    // and its record to the path list (count = the list's size). A path
    // whose records would reach anchorLimit is not recorded.
    static ReadResult ReadPathAnchors(ArtHandle path, AnchorTable& table, std::vector<CurvePathRecord>& paths,
                                      std::vector<PathSegment>& scratch, int32_t anchorLimit, ErrorCode* error);

    // BuildPolyline of the recorded path and, when it converted, the path
    // rewritten with the points as corners (both handles on the anchor),
    // closed again when it was closed. The number of points written is
    // added to pointsWritten. A host error of the rewrite is returned in
    // *error (the result is then kConverted, the path possibly half written).
    static ConversionResult ConvertPathToPolyline(const CurvePathRecord& record, const AnchorTable& table,
                                                  float allowedDeviation, int32_t m,
                                                  std::span<SubdivisionPoint> samples,
                                                  std::vector<FloatPoint>& points, int32_t pointListCapacity,
                                                  int32_t& pointsWritten, ErrorCode* error);
};

// The counts of a filter run, as its message-log entry gives them: the
// paths rewritten as polylines, and of the paths read those left as they
// were because the point list became full (that path and the later ones).
struct RunCounts {
    int32_t pathsConverted = 0;
    int32_t pathsLeftByFullList = 0;
    int32_t segmentTotal = 0;
    int32_t pointsWritten = 0;
};

// The filter's operation on the current document's selection with the
// given block (clamped with ClampedForRun). Appends the message-log entry
// "Bezier To Line" after a completed run (the paths it converted, with a
// line for those a full point list left unchanged when there are any); '!sel' when no path is selected;
// 'STOP' when the user cancels while the paths are read (nothing changed).
ErrorCode ConvertSelection(const ZentrovParameters& parameters, RunCounts* counts = nullptr,
                           Capacities capacities = {});

// The conversion of one effect run: the paths as the walk meets them, each
// read alone. Once a path's point list became full, that path and every
// later one keep their geometry.
class EffectRun {
public:
    explicit EffectRun(const ZentrovParameters& parameters, Capacities capacities = {});
    ErrorCode ConvertPath(ArtHandle path);
    bool full() const { return full_; }
    int32_t pointsWritten() const { return pointsWritten_; }

private:
    ZentrovParameters parameters_;
    Capacities capacities_;
    AnchorTable table_;
    std::vector<CurvePathRecord> paths_;
    std::vector<PathSegment> scratch_;
    std::vector<SubdivisionPoint> samples_;
    std::vector<FloatPoint> points_;
    int32_t pointsWritten_ = 0;
    bool full_ = false;
};

// The effect's operation on its input art (a path, or the paths inside a
// group at any depth; compound paths passed over), without the cancel check.
ErrorCode ConvertEffectArt(ArtHandle input, const ZentrovParameters& parameters, Capacities capacities = {});

// The parameter dialog 16100 "Zentrov Plug-in Dialog" of filter and effect:
// its init procedure and its OK item's notify procedure.
ErrorCode InitZentrovDialog(DialogRef dialog);
void ReadZentrovDialog(ItemRef item, NotifierRef notifier);

inline constexpr const char* kDialogName = "Zentrov Plug-in Dialog";
inline constexpr int32_t kDialogId = 16100;
inline constexpr int32_t kDeviationItem = 4;
inline constexpr int32_t kPointsItem = 5;

}  // namespace zentrov

#endif
