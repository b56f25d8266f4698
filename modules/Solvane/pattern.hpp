// The placement of an irregular pattern, free of host calls: the type table,
// the jittered grid with its acceptance test, the separation of overlapping
// symbols, the clearance from border, holes and obstacles, and the filling
// of the gaps that remain. Lengths are points.
//
// Rings are anchor polygons (a Bézier outline counts as its anchors) and are
// tested with PointOutsideClosedPolygon (geometry/geometry.hpp), which
// writes the first anchor behind the last; a ring therefore keeps room for
// one point more than it has anchors.
#ifndef SOLVANE_PATTERN_HPP
#define SOLVANE_PATTERN_HPP

#include <geometry/random.hpp>
#include <sdk/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace solvane {

// A polygon of anchors with its bounding box and its path's stroke width.
struct Ring {
    std::vector<FloatPoint> points;  // n anchors and one spare place
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    double strokeWidth = 0.0;
    bool closed = true;  // obstacles only: an open one is tested as a polyline

    int32_t Count() const { return points.empty() ? 0 : static_cast<int32_t>(points.size()) - 1; }
};
// A ring of the anchors, box computed, spare place added.
Ring MakeRing(std::vector<FloatPoint> anchors, double strokeWidth, bool closed = true);

// The 100 entries from which a symbol type is drawn. Each share is rounded
// (integer part of share + 0.5); a deficit against 100 goes to symbol 1, an
// excess is taken one by one from the largest rounded share (the first on a
// tie), so the table always holds exactly 100 entries and no count is
// negative. Only the first `count` shares take part.
std::array<int, 6> RoundedShares(const std::array<float, 6>& percent, int count);
std::array<int16_t, 100> TypeTable(const std::array<int, 6>& rounded, int count);

struct SymbolSize {
    double width = 0.0;
    double height = 0.0;
};

struct PatternSettings {
    bool diagonal = false;
    double columnSpacing = 8.503941;
    double rowSpacing = 8.503941;
    double horizontalVariation = 100.0;  // effective: already multiplied by 0.95 or 0.8
    double verticalVariation = 100.0;
    double minHorizontalDistance = 0.8503941;
    double minVerticalDistance = 0.8503941;
    double borderDistance = 0.8503941;
    double obstacleDistance = 0.8503941;
    bool separateOverlaps = true;
    bool fillGaps = true;
    bool avoidObstacles = true;
};

// One grid cell: status 0 no symbol, 1 to 10 placed after that many tries.
struct Placement {
    int16_t status = 0;
    int16_t symbol = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// The cells of one area row by row from the lowest; rowStart[r] is the index
// of row r's first record.
struct PlacementGrid {
    std::vector<Placement> records;
    std::vector<std::size_t> rowStart;
    std::vector<int32_t> rowCount;
    double x0 = 0.0, y0 = 0.0;
};

// What the stages share for one run.
struct PatternContext {
    PatternSettings settings;
    std::vector<SymbolSize> sizes;  // per symbol index
    std::array<int16_t, 100> types{};
    LinearCongruentialGenerator random{123};
    std::vector<Ring> obstacles;
};

// The area: its outer ring and its holes.
struct PatternArea {
    Ring outer;
    std::vector<Ring> holes;
};

// Grid stage: one record per cell, drawn and tested.
void PlaceGrid(PatternContext& context, PatternArea& area, PlacementGrid& grid);

// Separation stage; answers the overlaps its last pass found.
int32_t SeparateOverlaps(const PatternContext& context, PlacementGrid& grid);

// Clearance stage: border re-check, holes and (when avoided) obstacles.
void ClearPlacements(PatternContext& context, PatternArea& area, PlacementGrid& grid);

// Gap filling: each added symbol goes to emit (symbol index, x, y) at once.
// Answers false when the area's grid could not be allocated (nothing added).
using EmitSymbol = std::function<bool(int16_t symbol, double x, double y)>;
bool FillGaps(PatternContext& context, PatternArea& area, const PlacementGrid& grid, const EmitSymbol& emit);

// PointOutsideClosedPolygon on the ring, answered by crossings where the
// point keeps clear of the edges (the same answer, found faster).
bool OutsideRing(Ring& ring, double x, double y);

// Position code of a point against a rectangle: -1 left, +1 right, -10
// below, +10 above, summed; 0 inside or on its border.
int32_t RectangleOutcode(double left, double top, double right, double bottom, double x, double y);
// 1 when the polyline (no closing segment) touches the rectangle.
int32_t RectangleTouchesPolyline(const FloatPoint* points, int32_t n, float maxX, float maxY, float minX, float minY,
                                 double left, double top, double right, double bottom);

}  // namespace solvane

#endif
