// The law that both area calculations share around the raster measurement
// (area_raster.hpp): the closed paths to measure with their compound
// membership, the combination of a compound path's members into one area,
// and the label's text. Reading the selection and drawing the labels is
// artkit/area_calculation.hpp.
//
// A compound path gets one label: the area of its largest closed member (the
// first of equal areas), less the members whose first anchor lies inside
// that member's outline (its anchors and closing point: holes), plus the
// others. A point belongs to the compound where the compound's area is: inside
// the largest member and inside no hole, or inside a member that was added.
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

// One label: the record whose position it takes (a compound's largest
// member), the area it shows, and for a compound the other members' records
// by how they entered the area.
struct AreaLabel {
    std::size_t record = 0;
    double area = 0;
    bool compound = false;
    std::vector<std::size_t> added;       // members outside the largest one
    std::vector<std::size_t> subtracted;  // members inside it: holes
};

// One label per standalone record and per compound path, in the order of
// the records (a compound at its first member); areas[r] is record r's area.
std::vector<AreaLabel> CombineAreaCompounds(const SelectedAreas& selected, std::span<const double> areas);

// Whether (x, y) lies where the label's area is: inside its record's outline
// (anchors and closing point) by PointInRingByAngleSum, and for a compound
// inside no hole, or else inside an added member.
bool InsideAreaLabel(const SelectedAreas& selected, const AreaLabel& label, float x, float y);

#endif
