// The raster measurement of the area calculation (geometry/area_raster.hpp)
// in the filter's precision: density bounds 56.69294 and 85039.41 square
// points for polylines, 14173.235 for curved outlines, thinning tolerance
// 0.2 points, 2.834647 points per millimetre.
#ifndef WENDRIK_AREA_RASTER_HPP
#define WENDRIK_AREA_RASTER_HPP

#include <geometry/area_raster.hpp>

#include <span>
#include <vector>

namespace wendrik {

inline constexpr AreaPrecision kPrecision = kAreaCalculationPrecision;
inline constexpr double kPointsPerMillimetre = kPrecision.pointsPerMillimetre;
inline constexpr int32_t kBezierPieces = kAreaBezierPieces;
inline constexpr double kThinningTolerance = kPrecision.thinningTolerance;

using Raster = AreaRaster;
using Measurement = AreaMeasurement;
using ::CountInsideSamples;
using ::CountInsideSamplesByAngleSum;
using ::RasterErrorBound;

inline Raster RasterOfBox(float minX, float minY, float maxX, float maxY, bool curved) {
    return AreaRasterOfBox(minX, minY, maxX, maxY, curved, kPrecision);
}

inline bool IsCurved(std::span<const PathSegment> segments) {
    return IsCurvedOutline(segments);
}

inline std::vector<PathSegment> RingOfOutline(std::span<const PathSegment> closedOutline, bool curved) {
    return AreaRingOfOutline(closedOutline, curved, kThinningTolerance);
}

inline Measurement MeasureOutline(std::span<const PathSegment> closedOutline,
                                  std::vector<PathSegment>* ring = nullptr) {
    return MeasureAreaOutline(closedOutline, kPrecision, ring);
}

}  // namespace wendrik

#endif
