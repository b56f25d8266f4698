// The law that both area calculations share around the raster measurement
// (area_raster.hpp): the closed paths to measure with their compound
// membership, the combination of a compound path's members into one area,
// and the label's text. Reading the selection and drawing the labels is
// artkit/area_calculation.hpp.
//
// A compound path is one area under the even-odd rule, the way renderers and
// GIS read it. It gets one label, at its largest closed member (the first of
// equal areas): the areas of its members that lie inside an even number of
// the others (land: the outer rings, an island in a lake) less those inside
// an odd number (holes: a lake, a pond on that island), whatever their
// depth. A point belongs to the compound where it lies inside an odd number
// of its members.
//
// Whether member a lies inside member b is asked of a's first anchor, the
// way b's outline (its anchors and closing point) holds a point by
// PointInRingByAngleSum. An anchor that lies on b's outline (within
// kOnOutlineTolerance) tells nothing, so a lake whose shore meets the
// border at a shared vertex is still a hole, whichever of the two starts
// there: a's next anchor clear of the outline decides. A member every anchor
// of which lies on b's outline (a copy of b) is not inside it.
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
// member), the area it shows, and the records of the area's rings.
struct AreaLabel {
    std::size_t record = 0;
    double area = 0;
    bool compound = false;
    std::vector<std::size_t> members;  // every ring's record in order: the record alone for a path
    std::vector<std::size_t> holes;    // the members inside an odd number of the others, in order
};

// How far from an outline (in points) an anchor counts as lying on it: an
// absolute part and a part of the anchor's largest coordinate, which covers
// the rounding of a vertex snapped onto another ring's edge.
inline constexpr double kOnOutlineAbsolute = 1e-3;
inline constexpr double kOnOutlinePerCoordinate = 1e-6;

// Whether the member ring a lies inside the member ring b (both anchors and
// closing point), as described above.
bool MemberInsideMember(std::span<const PathSegment> a, std::span<const PathSegment> b);

// For the compound's member records, in order, whether each is a hole: inside
// an odd number of the others by MemberInsideMember. Only the members whose
// box, grown by the tolerance, holds a member's first anchor are asked.
std::vector<bool> CompoundHoles(const SelectedAreas& selected, std::span<const std::size_t> members);

// One label per standalone record and per compound path, in the order of
// the records (a compound at its first member); areas[r] is record r's area.
std::vector<AreaLabel> CombineAreaCompounds(const SelectedAreas& selected, std::span<const double> areas);

// Whether (x, y) lies where the label's area is: inside an odd number of its
// members' outlines (anchors and closing point) by PointInRingByAngleSum.
bool InsideAreaLabel(const SelectedAreas& selected, const AreaLabel& label, float x, float y);

#endif
