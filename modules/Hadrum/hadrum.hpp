// Point Cluster: outline areas around every group of selected small closed
// objects (point symbols, building footprints) that lie within a given
// distance of one another, written as closed paths on a layer the user
// chooses.
//
// A run has four stages that hand their paths on in memory: rasterisation
// (raster.hpp) draws the objects into a grid and traces the boundaries of
// the marked cells as edges; assembly (assembly.hpp) joins the edges into
// rings and drops the clusters with too few objects; generalisation
// (generalise.hpp) thins the staircase rings; smoothing (smooth.hpp) gives
// them handles. The paths are written into the document by the last stage,
// or by the stage at which the run stops (a cancel, a capacity stop), so
// that the work done so far stays. The user's other art is never touched
// but for the closed objects used, which end deselected.
#ifndef HADRUM_HADRUM_HPP
#define HADRUM_HADRUM_HPP

#include "raster.hpp"

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>

namespace hadrum {

// The filter's parameter block as the host keeps it (lengths in points).
struct ClusterParameters {
    double maxDistance;         // d: greatest distance of neighbouring objects; the disc diameter
    int16_t outputLayerIndex;   // position of the chosen layer in the dialog's list
    int16_t objectType;         // ObjectType
    int16_t minPoints;          // fewest object centres an outline must enclose
    int16_t vertexDensity;      // 0 "gering", 1 "mittel", 2 "hoch"
    int16_t interpolation;      // 0 "keine" .. 3 "stark"
    int16_t smoothing;          // 0 "keine" .. 3 "stark"
    char outputLayerTitle[101]; // the chosen layer's title
    uint8_t fill[3];
    uint32_t objectRecords;     // kept in the layout; always 0 (the records stay in the run)
};
static_assert(sizeof(ClusterParameters) == 128);
static_assert(offsetof(ClusterParameters, outputLayerIndex) == 8);
static_assert(offsetof(ClusterParameters, objectType) == 10);
static_assert(offsetof(ClusterParameters, minPoints) == 12);
static_assert(offsetof(ClusterParameters, vertexDensity) == 14);
static_assert(offsetof(ClusterParameters, interpolation) == 16);
static_assert(offsetof(ClusterParameters, smoothing) == 18);
static_assert(offsetof(ClusterParameters, outputLayerTitle) == 20);
static_assert(offsetof(ClusterParameters, objectRecords) == 124);

inline constexpr double kDefaultDistance = 5.669294;  // 2 mm

// The module's own results of a run (host errors and kCancelled pass through).
inline constexpr ErrorCode kNoClosedPaths = 12345;
inline constexpr ErrorCode kGridTooLarge = 2000;

// Dialog items.
inline constexpr int32_t kDistanceItem = 7;
inline constexpr int32_t kLayerItem = 8;
inline constexpr int32_t kMinPointsItem = 9;
inline constexpr int32_t kObjectTypeItem = 10;
inline constexpr int32_t kDensityItem = 11;
inline constexpr int32_t kInterpolationItem = 12;
inline constexpr int32_t kSmoothingItem = 13;
// Menus of the popups.
inline constexpr int32_t kLayerMenu = 800;
inline constexpr int32_t kDensityMenu = 801;
inline constexpr int32_t kInterpolationMenu = 802;
inline constexpr int32_t kSmoothingMenu = 803;
inline constexpr int32_t kObjectTypeMenu = 804;
// Limits of the fields.
inline constexpr float kSmallestDistance = 0.28318125f;  // points
inline constexpr float kLargestDistance = 283.4647f;     // 100 mm
inline constexpr int32_t kFewestPoints = 1;
inline constexpr int32_t kMostPoints = 10000;

inline constexpr const char* kLogTitle = "Hadrum";

// What a run did.
struct RunSummary {
    int32_t objects = 0;   // closed objects drawn
    int32_t edges = 0;     // boundary edges traced
    int32_t outlines = 0;  // paths written by the last stage (the number logged)
    bool capacityReached = false;
};

// Writes the defaults into a zero-filled block.
void WriteDefaults(void* block);

// The operation on the current document and its selection. Answers 0,
// kNoClosedPaths, kGridTooLarge, kSelectionInvalid (no outline left),
// kCancelled or a host error; the filter answers the host 0 whatever this
// returns. Before anything changes, the objects are read, the grid's size is
// checked and the output layer is found (visible and editable); those
// failures leave the document as it was.
ErrorCode RunPointCluster(const ClusterParameters& parameters, RunSummary* summary = nullptr);

// The dialog's init procedure and its OK procedure.
ErrorCode InitClusterDialog(DialogRef dialog);
void ReadClusterDialog(ItemRef item, NotifierRef notifier);

}  // namespace hadrum

#endif
