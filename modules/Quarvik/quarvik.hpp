// Select by same Geometry: the user selects exactly one path; every path of
// the document with the same shape at any position is selected: the same
// number of segments, and every anchor and control point equal to the
// reference's after shifting by the difference of the first anchors, each
// coordinate closer than the tolerance. Graphic attributes do not count.
// Mode 1 selects, instead of a matching path inside a group, every path of
// that group. Nothing is ever deselected. Locked or hidden paths are never
// selected, nor paths whose group is locked or hidden (in mode 0 a locked or
// hidden layer counts as such a group).
#ifndef QUARVIK_QUARVIK_HPP
#define QUARVIK_QUARVIK_HPP

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>

namespace quarvik {

enum Mode : int16_t { kSelectSamePaths = 0, kSelectCompleteGroups = 1 };

// The filter's parameter block, kept by the host with the filter.
struct QuarvikParameters {
    int16_t mode;     // Mode
    float tolerance;  // points; differences must stay below it
};
static_assert(sizeof(QuarvikParameters) == 8);
static_assert(offsetof(QuarvikParameters, mode) == 0);
static_assert(offsetof(QuarvikParameters, tolerance) == 4);

inline constexpr float kDefaultTolerance = 0.02834647f;  // 0.01 mm
inline constexpr float kSmallestTolerance = 2.834647e-5f;  // 0.00001 mm
inline constexpr float kLargestTolerance = 2.834647f;      // 1 mm

inline constexpr int32_t kToleranceItem = 8;
inline constexpr int32_t kModeItem = 9;
inline constexpr int32_t kModeMenu = 801;
inline constexpr int32_t kNoticeDialogId = 16051;

// 64 bits: in mode 1 a group of n equal paths counts n * n paths.
struct SelectCounts {
    int64_t paths = 0;   // selections made, the reference's own included
    int64_t groups = 0;  // mode 1: groups selected, once per matching path in them
};

// Whether the candidate has the reference's shape: count segments each,
// shifted by the difference of the first anchors, all six coordinates of
// every segment closer than the tolerance (32-bit float arithmetic).
bool SameGeometry(const PathSegment* reference, const PathSegment* candidate, std::size_t count, float tolerance);

// The operation on the current document. Without exactly one selected path
// nothing changes and the result is kSelectionInvalid. Host errors end the
// run at once (paths selected so far stay selected) and are returned. A
// complete run appends the log entry: the path selections minus 1 (the
// reference selects itself again) and the groups. The counts are stored
// when counts is not null.
ErrorCode SelectSameGeometry(const QuarvikParameters& parameters, SelectCounts* counts = nullptr);

// Writes the defaults into a zero-filled block.
void WriteDefaults(void* block);

// The parameter dialog: the notice instead of it when not exactly one path
// is selected (answering kAlreadyReported), else the common dialog.
ErrorCode RunParameterDialog(FilterMessage* message);

// The dialog's init procedure and its OK procedure.
ErrorCode InitDialog(DialogRef dialog);
void ReadParameters(ItemRef item, NotifierRef notifier);

}  // namespace quarvik

#endif
