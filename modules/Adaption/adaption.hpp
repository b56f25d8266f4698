// Adaption to one path: the selected paths that run along a reference path
// take over its vertices and curve pieces there, so that neighbouring
// objects share identical borders. The reference is the one selected path
// on the layer named in the dialog. Each other path is densified; points
// within the matching radius t = distance x 1.414 of the reference form
// runs, and a run is replaced by the reference's points between the
// reference points nearest to its ends, in the path's direction. Paths far
// from the reference keep their geometry. One message-log entry reports the
// run.
#ifndef ADAPTION_ADAPTION_HPP
#define ADAPTION_ADAPTION_HPP

#include <geometry/geometry.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace adaption {

// The filter's parameter block, kept by the host with the filter.
struct AdaptionParameters {
    float distance;       // matching distance in points
    int32_t layerEntry;   // number of the chosen entry of the reference-layer popup
    char layerName[101];  // title of the reference layer
    char padding;
    int16_t status;  // written by the dialog: 0 runnable, 1 no layer with one selected path, 2 fewer than two layers
};
static_assert(sizeof(AdaptionParameters) == 112);
static_assert(offsetof(AdaptionParameters, layerEntry) == 4);
static_assert(offsetof(AdaptionParameters, layerName) == 8);
static_assert(offsetof(AdaptionParameters, status) == 110);

inline constexpr float kDefaultDistance = 0.5669294f;  // 0.2 mm
inline constexpr float kMinDistance = 0.14144889f;     // 0.0499 mm
inline constexpr float kMaxDistance = 28.374817f;      // 10.01 mm
inline constexpr std::size_t kLayerNameLength = 100;
inline constexpr int32_t kMaxPointsPerSegment = 200;  // densified points kept per segment of an adapted path

void WriteDefaults(void* block);

// The distance clamped to the dialog's range (not a number: the default)
// and layerName cut at 100 characters whether or not it ends there.
struct RunParameters {
    float distance;
    char layerName[kLayerNameLength + 1];
};
RunParameters SanitisedForRun(const AdaptionParameters& block);

// 1 when p1, p2, p3 run on one line in one direction: the directions d1 =
// p2 - p1 and d2 = p3 - p2 make |d1 x d2| < 0.01 |d1| |d2| and d1 . d2 > 0;
// a zero direction counts as collinear.
int32_t IsCollinear(float x1, float y1, float x2, float y2, float x3, float y3);

// Evenly spaced points from a towards b: m = trunc(2 |d| / step) along the
// larger axis of d = b - a, at least 2; records k = 0 .. min(m, limit) - 1
// at a + (k / m) d (anchor, in and out moved alike). Answers m.
int32_t DensifyStraightSegment(const PathSegment& a, const PathSegment& b, double step,
                               std::vector<SubdivisionPoint>& out, int32_t limit);

// ---- the reference ----------------------------------------------------------

// The box of a path's anchors; the minima start at 999999999999999, the
// maxima at -999999999999999.
struct Box {
    double minX = 999999999999999.0, minY = 999999999999999.0;
    double maxX = -999999999999999.0, maxY = -999999999999999.0;
    void Add(const FloatPoint& p);
};

struct ReferencePoint {
    SubdivisionPoint point;
    bool inserted = false;  // false: a vertex of the reference as drawn
    int32_t piece = 0;      // the piece it lies on (a vertex: the piece it begins; the last point: the piece count)
};

struct Reference {
    std::vector<ReferencePoint> points;  // Q points; a closed reference ends with point 0 again
    std::vector<int32_t> vertices;       // positions of its vertices, the last point included: piece j runs from vertices[j] to vertices[j + 1]
    bool closed = false;
    bool hasHandles = false;
    Box box;
};

// The reference list of a reference path of at least two segments, for
// matching radius t.
Reference BuildReference(std::span<const PathSegment> segments, bool closed, double t);

// ---- matching ---------------------------------------------------------------

// A point of a path being adapted: its position and handles, where it comes
// from, and its match.
struct WorkPoint {
    FloatPoint in;
    FloatPoint anchor;
    FloatPoint out;
    int32_t segment = -1;  // the path's segment it lies on (a vertex: the segment it starts); -1 a reference point
    double t = 0;          // its parameter on that segment
    int32_t vertex = -1;   // the path's vertex it is, or -1
    int32_t match = -1;    // index of the nearest point of the other side within t, or -1
    int32_t reference = -1;  // the reference point it was written as, or -1
    int32_t drawn = -1;      // the point of the densified path as drawn it stands for (a reference point: the run's point nearest it)
};

// The two nearest-point searches of a pass. Distances are ComputeDistance's;
// a point matches when the distance is at most t; of equally near points
// the first in order wins.
class Matcher {
public:
    virtual ~Matcher() = default;
    // Every reference point's nearest path point, or -1; the list stays the
    // matcher's and holds until the next call.
    virtual const std::vector<int32_t>& MatchReference(std::span<const WorkPoint> path) = 0;
    // Every path point's nearest reference point of positions [lo, hi), or -1.
    virtual void MatchPath(std::span<WorkPoint> path, int32_t lo, int32_t hi) = 0;
};

// The searches through grids of the reference points and of each path's points.
class GridMatcher final : public Matcher {
public:
    GridMatcher(const Reference& reference, double t);
    ~GridMatcher() override;
    const std::vector<int32_t>& MatchReference(std::span<const WorkPoint> path) override;
    void MatchPath(std::span<WorkPoint> path, int32_t lo, int32_t hi) override;

private:
    struct Grids;
    const Reference& reference_;
    double t_;
    Grids* grids_;
    std::vector<int32_t> match_;
    std::vector<int32_t> touched_;  // the entries of match_ that are not -1
};

// ---- adapting one path ------------------------------------------------------

struct AdaptedPath {
    bool near = false;     // the path's box came within t of the reference's
    bool written = false;  // segments hold the path's new segments
    std::vector<PathSegment> segments;
    int64_t deleted = 0;   // duplicate and collinear points removed
};

// The path's densified points (vertices, curve points, straight points
// t / 4 apart, at most 200 per segment; a closed path ends with its first
// vertex again), as the runs read them.
std::vector<WorkPoint> DensifyPath(std::span<const PathSegment> segments, bool closed, double t);

// Adapts one path of at least two segments. A result of more than 32,767
// segments, fewer than 2, or fewer than 3 when closed is not written.
AdaptedPath AdaptPath(const Reference& reference, std::span<const PathSegment> segments, bool closed, double t,
                      Matcher& matcher);

// ---- the run ----------------------------------------------------------------

struct RunCounts {
    int64_t paths = 0;    // stored paths other than the reference
    int64_t deleted = 0;
    int64_t written = 0;
    bool reference = false;
};

// The operation on the current selection: adapts the selected paths to the
// reference on the named layer and appends the entry "Adaption to one
// specified Path". Nothing selected: kSelectionInvalid. No reference: no
// path changes, the entry says so. Cancelled while reading: kCancelled,
// nothing changed. Work memory that cannot be had: kOutOfMemory, nothing
// changed.
ErrorCode AdaptSelection(const AdaptionParameters& block, RunCounts* counts = nullptr);

// ---- the dialogs ------------------------------------------------------------

ErrorCode RunParameterDialog(FilterMessage* message);
ErrorCode InitAdaptionDialog(DialogRef dialog);
void OnAdaptionDialogOK(ItemRef item, NotifierRef notifier);

inline constexpr int32_t kDistanceItem = 4;
inline constexpr int32_t kLayerItem = 5;
inline constexpr int32_t kEmptyEntryMenu = 800;
inline constexpr int32_t kNoSingleLayerNotice = 16052;
inline constexpr int32_t kLayerCountNotice = 16055;
inline constexpr int32_t kLayerCountNoticeItem = 16056;

inline constexpr const char* kLogTitle = "Adaption to one specified Path";

}  // namespace adaption

#endif
