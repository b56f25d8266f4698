// Regionalisation: the locations inside each selected region (a closed path,
// or a compound path taken whole under the even-odd rule) become one
// location per region, the one with the largest total, carrying
// the sums of the totals and of every value; the others are removed, as are
// locations with totals of 0 or less. Regions that share a location leave
// the table as it was and are reported.
#ifndef QUENLOR_REGIONALISATION_HPP
#define QUENLOR_REGIONALISATION_HPP

#include "location_table.hpp"

#include <sdk/sdk.h>

#include <cstdint>
#include <span>
#include <vector>

namespace quenlor {

// Whether art is a closed path, and then its anchors (curves ignored), or,
// with followCurves, the points of its outline: a curved outline flattened
// as the area calculations flatten it (AreaRingOfOutline) with the
// tolerance kFollowedCurveTolerance, the closing point left out.
inline constexpr double kFollowedCurveTolerance = 0.05;  // points
ErrorCode ReadClosedOutline(ArtHandle art, bool& closed, std::vector<FloatPoint>& outline,
                            bool followCurves = false);

// The selected areas by position, as regionalisation and area colouring take
// them: each closed path that is no member of a compound path is an area of
// one ring; a compound path, selected itself or through any of its paths, is
// one area whose rings are its closed members (also inside groups it holds),
// met once, where it is first met. paths[a] are the paths area a stands for
// (a compound's every path, open ones included), rings every area's rings
// (anchors, curves ignored) one area after the other, areaOf[r] the area of
// ring r. Compound paths without a closed member and open paths are no area.
// With followCurves the rings follow curved outlines (ReadClosedOutline).
struct PositionAreas {
    std::vector<std::vector<ArtHandle>> paths;
    std::vector<std::vector<FloatPoint>> rings;
    std::vector<int32_t> areaOf;
};
ErrorCode CollectPositionAreas(std::span<const ArtHandle> selected, PositionAreas& areas,
                               bool followCurves = false);

// For each region outline (its anchors, curves ignored), the locations
// whose page point lies inside by PointInClosedPolygon: their indexes into
// points, ascending. Locations are looked up through a sort by x and each
// region's bounding box, outside of which the angle sum is 0; inside the box
// the ring's winding number answers for points that pass clearly by every
// edge, the angle sum for the others.
std::vector<std::vector<int32_t>> FindRegionMembers(const std::vector<std::vector<FloatPoint>>& regions,
                                                    std::span<const FloatPoint> points);

// For each area, the locations inside it, ascending. An area is one closed
// path or a compound path; rings holds every area's rings one area after
// the other, areaOf[r] the area of ring r (0 .. areaCount - 1, ascending).
// A location lies in an area when it lies inside an odd number of the
// area's rings, each ring tested as FindRegionMembers does: so a location
// in a hole lies outside, one on an island inside a lake inside again, and
// an area of one ring is that ring.
std::vector<std::vector<int32_t>> FindAreaMembers(const std::vector<std::vector<FloatPoint>>& rings,
                                                  std::span<const int32_t> areaOf, int32_t areaCount,
                                                  std::span<const FloatPoint> points);

// The merge, once every region's members are known and none is shared: the
// sums go to each region's location of the largest total (the first in
// table order on a tie), the others' totals become 0; then every location
// with a total of 0 or less is removed, the header's count, total extremes
// and bounds are recomputed and the table is sorted by total again (largest
// first, the later data line first on equal totals). Answers the number of
// regions that received a sum.
int32_t MergeRegions(LocationTable& table, const std::vector<std::vector<int32_t>>& members);

}  // namespace quenlor

#endif
