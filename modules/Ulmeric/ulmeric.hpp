// Create Triangle: draws the classification triangle of three-value data
// on the layer "VRO triangle": an equilateral frame "Frame" whose centroid
// is the centre of the one selected path's bounds (the path is consumed on
// OK), and n - 1 grid lines parallel to each side at steps of 1/n. The
// diagram module's triangle classes read the frame's first two anchors.
#ifndef ULMERIC_ULMERIC_HPP
#define ULMERIC_ULMERIC_HPP

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ulmeric {

inline constexpr float kPointsPerMillimetre = 2.834647f;
inline constexpr const char* kTriangleTitle = "VRO triangle";  // the layer and its group
inline constexpr const char* kFrameName = "Frame";
inline constexpr int32_t kSelectNoticeId = 16052;

// The filter's parameter block, kept by the host with the filter.
struct TriangleParameters {
    float sideLength;           // points
    int32_t subdivisionChoice;  // popup entry number + 1, 1 to 7
    float reserved;             // not used
    uint8_t reserved2[4];       // not used
    float centreX;              // the triangle's centre, points (set on OK)
    float centreY;
};
static_assert(sizeof(TriangleParameters) == 24);
static_assert(offsetof(TriangleParameters, subdivisionChoice) == 4);
static_assert(offsetof(TriangleParameters, centreX) == 16);
static_assert(offsetof(TriangleParameters, centreY) == 20);

void WriteDefaults(void* block);

// Subdivisions per side for a choice: 5, 10, 20, 25, 40, 50, 100 for 1 to
// 7, and 1 (no grid lines) for any other value.
int32_t Subdivisions(int32_t choice);

// Stroke width of the grid lines with index j (from 0) of every family.
double GridStrokeWidth(int32_t choice, int32_t j, double side);

// One path of the drawing, in the order it is made.
struct TrianglePath {
    std::string name;
    double strokeWidth;
    std::vector<FloatPoint> anchors;
};

// The frame and the three families of grid lines ("toTop", "toRight",
// "toLeft", each j = 0 to n - 2) for the block's side, centre and choice.
std::vector<TrianglePath> TrianglePaths(const TriangleParameters& parameters);

// The operation: draws TrianglePaths into a new group "VRO triangle" on
// the layer of that title (inserted above all layers when missing) and
// appends the message-log entry.
ErrorCode DrawTriangle(const TriangleParameters& parameters);

// The parameter request: the notice 16052 and kCancelled unless exactly one
// path is selected; otherwise the dialog, and on OK the path's bounds centre
// into the block and the path deleted.
ErrorCode RunTriangleParameterDialog(FilterMessage* message);

ErrorCode InitTriangleDialog(DialogRef dialog);
void ReadTriangleDialog(ItemRef item, NotifierRef notifier);

}  // namespace ulmeric

#endif
