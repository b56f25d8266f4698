// Generalize Buildings: replaces a selected group of building outlines by
// one figure for a smaller scale: a rectangle, an L-shaped corner figure or
// a row of rectangles. The main orientation of the group comes from the
// directions of all its edges; in that orientation a raster measures how
// much of the group's extent the buildings cover, and the figure is scaled
// by the square root of that coverage. The figure is drawn, selected, on the
// layer picked in the dialog, which becomes the current layer; the
// buildings stay as they are.
#ifndef HOLMBRAK_HOLMBRAK_HPP
#define HOLMBRAK_HOLMBRAK_HPP

#include <sdk/sdk.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace holmbrak {

// The filter's parameter block, kept by the host with the filter.
struct HolmbrakParameters {
    double factor;         // size adjustment of the figure, 0.5 to 2.0
    int16_t layerEntry;    // position of the chosen entry in the layer popup
    int16_t resolution;    // raster cell: 0 "hoch" 0.05 mm, 1 "mittel" 0.1 mm, 2 "klein" 0.3 mm
    char layerName[101];   // title of the target layer
    char spare;
    int16_t kind;          // 1 rectangle, 2 corner figure, 3 row
    int16_t perRow;        // buildings in a row figure; 0: the number of buildings read
    int16_t padding;
};
static_assert(sizeof(HolmbrakParameters) == 120);
static_assert(offsetof(HolmbrakParameters, layerEntry) == 8);
static_assert(offsetof(HolmbrakParameters, resolution) == 10);
static_assert(offsetof(HolmbrakParameters, layerName) == 12);
static_assert(offsetof(HolmbrakParameters, kind) == 114);
static_assert(offsetof(HolmbrakParameters, perRow) == 116);

enum FigureKind : int16_t { kRectangle = 1, kCorner = 2, kRow = 3 };

inline constexpr double kMinFactor = 0.499999;
inline constexpr double kMaxFactor = 2.0;
inline constexpr int16_t kMaxPerRow = 10;
inline constexpr std::size_t kLayerNameLength = 100;  // characters of layerName read

// Writes the defaults into a zero-filled block (layerName stays empty).
void WriteDefaults(void* block);

// The parameters a run works with: factor, resolution, kind and perRow
// clamped to the dialog's ranges (a factor that is not a number: 1), and
// layerName cut at 100 characters whether or not it ends there.
struct RunParameters {
    double factor;
    int16_t resolution;
    int16_t kind;
    int16_t perRow;
    char layerName[kLayerNameLength + 1];
};
RunParameters SanitisedForRun(const HolmbrakParameters& block);

// Raster cells per point of a resolution (0, 1, 2).
double CellsPerPoint(int16_t resolution);

// The coverage raster over an extent of width by height points.
struct RasterPlan {
    double k = 0;       // cells per point
    int32_t nx = 0;     // cells along x
    int32_t ny = 0;     // cells along y
    int64_t cells = 0;  // nx * ny
};
// Grids above this many cells get a coarser k, lowered until they fit.
inline constexpr int64_t kMaxGridCells = 16'777'216;
// The raster for a positive extent: a first grid at k cells per point, k
// divided by N'^0.1 (N' = N - 50,000 above 100,000 cells, else 50,000), at
// least 10 cells on the short side, and at most maxCells cells.
RasterPlan PlanRaster(double width, double height, double k, int64_t maxCells = kMaxGridCells);

// The centre of cell i along an axis that starts at origin.
float CellCentre(double origin, int32_t i, double k);

// One building in the point list: count points from first (its anchors and
// its first anchor again).
struct BuildingRing {
    std::size_t first;
    std::size_t count;
};

// The buildings' coverage of the raster: per cell (index ix * ny + iy) the
// number of buildings whose ring contains the cell's centre
// (PointInRingSkipVertex); the outer border of cells is never tested. Each
// building is tested only on the cells whose centres lie within its box
// (widened by a millionth of its size): a centre outside it sees every
// anchor in one open half-plane, where the angle sum is 0.
struct Coverage {
    std::vector<uint32_t> counters;
    int64_t covered = 0;                 // cells with a non-zero counter
    std::array<int64_t, 4> quadrants{};  // the same, per quadrant Q1 .. Q4
};
Coverage MeasureCoverage(const RasterPlan& raster, double originX, double originY,
                         std::span<const FloatPoint> points, std::span<const BuildingRing> rings);

// The main orientation (degrees) of the point list: the directions from
// each point to the next (also across buildings), the half of them with
// the smallest deviation sums, averaged.
double MainOrientation(std::span<const FloatPoint> points);

// What a run measured and the figure's corners (in document coordinates,
// one list per path, in drawing order).
struct Generalisation {
    bool drawable = false;  // false: no building, an extent without area, or a grid without inner cells
    double theta = 0.0;
    RasterPlan raster;
    Coverage coverage;
    double scale = 0.0;  // sqrt(covered / N) * factor
    int32_t notchQuadrant = 0;  // corner figure: 1 .. 4
    std::vector<std::vector<FloatPoint>> figure;
};

// Limits of a run's work memory, for a run that must fail for want of it.
struct WorkLimits {
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
};

// The measurement and the figure for the buildings (their points, each
// ring closed by its first point again) and the extent of their bounds
// (xmin = smallest left, ymin = smallest bottom, xmax = largest right,
// ymax = largest top). Throws std::bad_alloc when the work memory is not
// to be had.
Generalisation Generalise(std::span<const FloatPoint> points, std::span<const BuildingRing> rings,
                          const FloatRect& extent, const RunParameters& parameters, int32_t buildingCount,
                          const WorkLimits& limits = {});

// The operation on the current document's selection. Draws the figure on
// the layer named in the block and appends the entry "Generalize
// Buildings)"; with no closed path or an extent without area it draws
// nothing and the entry reports 0. A host error, or a layer name that names
// no layer, ends the run with that error: nothing drawn, no entry. Work
// memory that cannot be had gives '!MEM', nothing drawn, no entry.
ErrorCode GeneralizeSelection(const HolmbrakParameters& block, int32_t* buildingsRead = nullptr,
                              const WorkLimits& limits = {});

// Dialog 16100 "Holmbrak Plug-in Dialog".
ErrorCode InitHolmbrakDialog(DialogRef dialog);
void ReadHolmbrakDialog(ItemRef item, NotifierRef notifier);

inline constexpr int32_t kFactorItem = 7;
inline constexpr int32_t kLayerItem = 8;
inline constexpr int32_t kResolutionItem = 9;
inline constexpr int32_t kKindItem = 10;
inline constexpr int32_t kPerRowItem = 11;
inline constexpr int32_t kEmptyEntryMenu = 800;
inline constexpr int32_t kResolutionMenu = 801;
inline constexpr int32_t kKindMenu = 802;

inline constexpr const char* kLogTitle = "Generalize Buildings)";

}  // namespace holmbrak

#endif
