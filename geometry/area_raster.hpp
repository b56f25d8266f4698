// The area of one closed outline, measured on a raster: the outline is
// turned into a ring of points (Bézier pieces subdivided and thinned), a
// raster of sample points is laid over its box, and the samples inside the
// ring are counted. Each sample stands for one cell of 1/v by 1/v
// millimetres, so the area is count / v² square millimetres.
//
// Both area calculations (the harmonisation filter and the diagram module's
// calculation with a table column) measure with this code; they differ only
// in the precision (AreaPrecision): the bounds of the density law, the
// thinning tolerance, the points per millimetre and the label formats.
//
// The raster law (kept exactly: stored results depend on it), with k the
// precision's points per millimetre:
// - box: the anchors' bounds for a straight outline, the ring's bounds for a
//   curved one; w, h its width and height in points, P = w·h;
// - density v (cells per millimetre): 10 for P below the lower bound, 1 above
//   the upper bound (polylines and curved outlines may have their own), linear
//   in P between them;
// - columns nx = trunc((w + margin)·v / k), rows likewise with h; the
//   margin is 3 points for polylines and 2 for curved outlines;
// - sample (i, j) = (minX − 1 + i·c, minY − 1 + j·c) with the cell size
//   c = k / v points, each coordinate computed in double and stored as a
//   float;
// - a sample counts when PointInRingByAngleSum over the ring (its closing
//   point included) answers 1.
//
// Error of the measured area against the exact area A of the ring: give each
// sample the cell of side s = 1/v mm centred on it. A cell that the outline
// does not touch lies wholly inside or wholly outside, and its sample says
// which; only cells that the outline touches can be counted wrongly, each by
// at most s². A straight edge with extents dx, dy touches at most
// (|dx| + |dy|)/s + 4 cells, so
//     |count·s² − A| ≤ s·Σ(|dx| + |dy|) + 4·s²·E + U,
// E the number of edges and U the part of the area beyond the last row or
// column of cells. Since nx > (w + margin)/c − 1, the cells reach more than
// margin − 1 − 1.5c past the box's right and top sides, so U is 0 whenever
// c ≤ (margin − 1)/1.5 points (v ≥ 2.13 for polylines, v ≥ 4.26 for curved
// outlines); at lower densities a strip of the area may lie beyond the raster.
// RasterErrorBound computes this bound.
#ifndef CARTO_GEOMETRY_AREA_RASTER_HPP
#define CARTO_GEOMETRY_AREA_RASTER_HPP

#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <geometry/types.h>

#include <cstdint>
#include <span>
#include <vector>

inline constexpr int32_t kAreaBezierPieces = 50;  // subdivision pieces per curved segment
inline constexpr double kAreaHighDensity = 10.0;  // cells per millimetre for small areas
inline constexpr double kAreaLowDensity = 1.0;    // cells per millimetre for large areas
inline constexpr double kAreaMarginStraight = 3.0;  // points
inline constexpr double kAreaMarginCurved = 2.0;

// What a measurement may be asked for.
struct AreaPrecision {
    double lowerBound;          // square points: density 10 below
    double upperBoundStraight;  // square points: density 1 above, polylines
    double upperBoundCurved;    // the same for curved outlines
    double thinningTolerance;   // points
    double pointsPerMillimetre;
    double oneDecimalFrom;  // labels from this area to 1000 get one decimal, below it two
};

// The harmonisation filter's precision.
inline constexpr AreaPrecision kAreaCalculationPrecision{56.69294, 85039.41, 14173.235, 0.2, 2.834647, 50.0};

// The raster of one outline.
struct AreaRaster {
    float minX = 0, minY = 0;  // the box's lower left corner
    double density = 0;        // v, cells per millimetre
    double cell = 0;           // c = k / v, points
    int64_t columns = 0;       // nx
    int64_t rows = 0;          // ny
    double pointsPerMillimetre = kAreaCalculationPrecision.pointsPerMillimetre;  // k

    float SampleX(int64_t i) const {
        return RoundToFloat(static_cast<double>(minX) - 1.0 + static_cast<double>(i) * cell);
    }
    float SampleY(int64_t j) const {
        return RoundToFloat(static_cast<double>(minY) - 1.0 + static_cast<double>(j) * cell);
    }
};

// The raster of a box by the law above.
AreaRaster AreaRasterOfBox(float minX, float minY, float maxX, float maxY, bool curved,
                           const AreaPrecision& precision);

// The number of samples that PointInRingByAngleSum finds inside the ring.
//
// Same count as CountInsideSamplesByAngleSum, reached per raster row: the
// ring's edges that cross the row give sorted crossings with their winding
// directions, and the runs of samples between crossings of non-zero winding
// are counted at once. The angle sum over a closed ring is the turning number
// times 6.283185307 up to rounding far below its 1e-6 threshold, unless an
// edge is seen from the sample at an angle within 1e-9 of a half turn, where
// the short constants of the angle fold decide; such samples (and samples on
// a vertex) lie within 1e-6·(edge length) + 1e-6 points of an edge, and every
// sample that close to an edge is decided by PointInRingByAngleSum itself.
// The rounding of the sum stays below the threshold for rings of up to 50,000
// points however they wind (beyond that, unless the outline winds around a
// sample thousands of times). A ring that is not closed bit for bit (last
// point = first) or has coordinates that are not finite is counted by the
// angle sum throughout.
int64_t CountInsideSamples(std::span<const PathSegment> ring, const AreaRaster& raster);

// The same count by testing every sample with PointInRingByAngleSum over the
// whole ring: the definition, for tests and benchmarks.
int64_t CountInsideSamplesByAngleSum(std::span<const PathSegment> ring, const AreaRaster& raster);

// The samples that CountInsideSamples counts, row by row from the bottom,
// each row from the left.
std::vector<FloatPoint> InsideSamples(std::span<const PathSegment> ring, const AreaRaster& raster);

// The number of samples that lie inside an odd number of the rings, each
// ring deciding as CountInsideSamples does: the area of a compound path
// under the even-odd rule, counted on one raster over all its members at
// once. Each ring's inside samples are found by the row sweep and combined
// row by row. One ring gives CountInsideSamples.
int64_t CountOddInsideSamples(std::span<const std::span<const PathSegment>> rings, const AreaRaster& raster);

// The samples that CountOddInsideSamples counts, in the order of
// InsideSamples.
std::vector<FloatPoint> OddInsideSamples(std::span<const std::span<const PathSegment>> rings,
                                         const AreaRaster& raster);

// Whether the outline is curved: some anchor among segments[0 .. n−1] has an
// in or out handle that differs from it (exact float comparison). A single
// segment counts as straight.
bool IsCurvedOutline(std::span<const PathSegment> segments);

// The ring that the raster tests, for an outline of n ≥ 1 segments given with
// its closing point (segments[n] = a copy of segments[0]):
// - straight: the anchors and the closing point;
// - curved: each piece i → i + 1 subdivided into 50 pieces, the end anchor
//   put after the 50 points, thinned with the tolerance, all points but the
//   last appended; then a copy of the ring's first point.
// Every ring point has anchor, in and out equal.
std::vector<PathSegment> AreaRingOfOutline(std::span<const PathSegment> closedOutline, bool curved,
                                           double thinningTolerance);

// What one outline measures.
struct AreaMeasurement {
    bool curved = false;
    AreaRaster raster;
    int64_t count = 0;                             // samples inside
    double area = 0;                               // count / v², square millimetres
    FloatPoint label{};                            // the box centre
    float minX = 0, minY = 0, maxX = 0, maxY = 0;  // the box
};

// Measures an outline of n ≥ 1 segments given with its closing point
// (closedOutline.size() = n + 1). The ring is returned in ring when it is
// not null.
AreaMeasurement MeasureAreaOutline(std::span<const PathSegment> closedOutline, const AreaPrecision& precision,
                                   std::vector<PathSegment>* ring = nullptr);

// The bound on |measured area − exact area of the ring| in square
// millimetres (see above) for a ring measured on this raster.
double RasterErrorBound(std::span<const PathSegment> ring, const AreaRaster& raster, float maxX, float maxY);

#endif
