// The law that both area calculations share around the raster measurement
// (area_raster.hpp): the closed paths to measure with their compound
// membership, the measurement of a compound path as one area, and the
// label's text. Reading the selection and drawing the labels is
// artkit/area_calculation.hpp.
//
// A compound path is one area under the even-odd rule, the way renderers and
// GIS read it: a point belongs to it where it lies inside an odd number of
// its members, each member's ring as counted (curves followed, below)
// deciding by PointInRingByAngleSum. So a lake is
// a hole and an island in it land again whatever their depth, order or
// direction, members that overlap leave their overlap out, and a member that
// shares anchors or edges with another is no different from one that does
// not. Its area is the number of raster samples so inside, counted over all
// members at once: members whose boxes touch or overlap (through a chain of
// such members) are counted together on the raster of their common box, by
// the raster law of a single outline (curved when one of them is), each
// curved member followed by its ring of 50 pieces per segment, unthinned
// (thinning would cut every curve's bulge, and the cut, not the raster,
// would then decide where a hole near the rim lies); members apart from all
// others keep their own ring and raster, so a compound of separate parts
// measures the sum of its parts. It gets one label, at its largest closed
// member (the first of equal areas).
#ifndef CARTO_GEOMETRY_AREA_CALCULATION_HPP
#define CARTO_GEOMETRY_AREA_CALCULATION_HPP

#include <geometry/area_raster.hpp>
#include <geometry/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Room for the text of any label, whatever the area: "%8.0f" or "%8.2f" of
// the largest double needs 313 characters.
inline constexpr std::size_t kAreaLabelTextSize = 328;

// The label text of an area a: above 1000 its whole part ("%8d" style, also
// beyond the range of a 32-bit integer), from oneDecimalFrom to 1000 with one
// decimal ("%8.1f"), below it with two ("%8.2f").
void FormatAreaLabel(double area, double oneDecimalFrom, char* text, std::size_t size);

// One closed path met in the selection.
struct AreaOutline {
    // The path it was read from and the compound path it belongs to (null
    // for none), as identities only: records of one compound share it.
    const void* art = nullptr;
    const void* compound = nullptr;
    std::size_t firstPoint = 0;    // its first anchor in the point list
    std::size_t pointCount = 0;    // segment count + 1 (the closing point)
};

// The selected closed paths: every one's segments followed by a copy of its
// first, in the order of the selection's art set.
struct SelectedAreas {
    std::vector<PathSegment> points;
    std::vector<AreaOutline> outlines;
    int32_t compoundCount = 0;  // compound paths in the selection

    // The outline of record r with its closing point.
    std::span<const PathSegment> Outline(std::size_t r) const {
        return std::span<const PathSegment>(points).subspan(outlines[r].firstPoint, outlines[r].pointCount);
    }
};

// Every record measured as a single outline (MeasureAreaOutline), with the
// ring its samples were counted over.
struct MeasuredAreas {
    std::vector<AreaMeasurement> outlines;
    std::vector<std::vector<PathSegment>> rings;
};

MeasuredAreas MeasureSelectedAreas(const SelectedAreas& selected, const AreaPrecision& precision);

// Members of one area counted together on one raster: count samples lie
// inside an odd number of their rings.
struct AreaCluster {
    std::vector<std::size_t> members;  // records, in order
    AreaRaster raster;
    int64_t count = 0;
    // The rings of curved members as counted (followed unthinned), at their
    // member's place; empty where a member is counted on its measured ring
    // (MeasuredAreas::rings): a straight member, or a cluster of one.
    std::vector<std::vector<PathSegment>> rings;

    std::span<const PathSegment> Ring(const MeasuredAreas& measured, std::size_t k) const;
};

// One label: the record whose position it takes (a compound's largest
// member), the area it shows, the records of the area's rings and how they
// were counted.
struct AreaLabel {
    std::size_t record = 0;
    double area = 0;
    bool compound = false;
    std::vector<std::size_t> members;     // every ring's record in order: the record alone for a path
    std::vector<AreaCluster> clusters;    // ordered by their first member; one for a path
};

// One label per standalone record and per compound path, in the order of
// the records (a compound at its first member). A cluster of count samples
// on a raster of density v measures count / (v² · squareScale): square
// millimetres for squareScale 1, the same arithmetic as a single path's.
// A compound's area is the sum of its clusters' areas, the cluster of the
// label's record first.
std::vector<AreaLabel> CombineAreaCompounds(const SelectedAreas& selected, const MeasuredAreas& measured,
                                            const AreaPrecision& precision, double squareScale = 1.0);

// Whether (x, y) lies where the label's area is: inside an odd number of its
// members' rings as counted (AreaCluster::Ring) by PointInRingByAngleSum.
bool InsideAreaLabel(const MeasuredAreas& measured, const AreaLabel& label, float x, float y);

#endif
