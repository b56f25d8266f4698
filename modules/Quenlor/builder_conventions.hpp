// What every diagram builder does the same way: the page mapping, the size
// law, the outline width, names, swatch colours, black strokes, the diagram
// group with its location marker and label, the legend group and its series
// of rounded values.
//
// Units: sizes are millimetres, k = 2.834645748138428 points per millimetre
// turns them into points; stroke widths and distances are points. The angle
// constants are the short ones that every diagram's geometry is built with.
#ifndef QUENLOR_BUILDER_CONVENTIONS_HPP
#define QUENLOR_BUILDER_CONVENTIONS_HPP

#include "diagram_parameters.hpp"
#include "location_table.hpp"

#include <sdk/sdk.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quenlor {

inline constexpr double kPi = 3.1415926535;
inline constexpr double kTwoPi = 6.283185307;
inline constexpr double kHalfPi = 1.57079632675;
inline constexpr const char* kDiagramLayerTitle = "VRO diagrams";
inline constexpr const char* kLegendGroupName = "Legende";
// A path holds at most this many segments.
inline constexpr int32_t kMaxPathSegments = 32767;
// The legend's series: the largest, the rounded values, the smallest.
inline constexpr std::size_t kLegendCapacity = 202;

// ---- mapping and sizes ----------------------------------------------------

// Data coordinates to page points: P = (x * scale * k + originX, y * scale *
// k + originY), each stored as a float.
struct PageMapping {
    double scale = 0.0;    // "VRO_Einheiten" / "VRO_Kartenmassstab"
    double originX = 0.0;  // "VRO_XOffset" minus the document's ruler origin
    double originY = 0.0;

    FloatPoint Map(float x, float y) const;
    FloatPoint Map(const LocationRecord& location) const { return Map(location.x, location.y); }
};

// The mapping of the parameters for the current document (its ruler origin
// is the host's answer; an error leaves the mapping unset).
ErrorCode ComputePageMapping(const DiagramParameters& parameters, PageMapping& mapping);
// The same, and the three numbers written into the header's values[0 .. 2],
// where the statistic data writer takes them to map markers back.
ErrorCode SetUpPageMapping(const DiagramParameters& parameters, LocationTable& table, PageMapping& mapping);

// The size law and the outline width. Sizes of a table are taken against
// the header's largest and smallest total.
struct SizeLaw {
    double factor = 0.0;  // "VRO_Factor"
    double root = 1.0;    // "VRO_Wurzel"
    double outlineMax = 0.0;
    double outlineMin = 0.0;
    double smax = 0.0;  // Size of the header's largest total
    double smin = 0.0;  // and of its smallest

    static SizeLaw Of(const DiagramParameters& parameters, const LocationTable& table);

    // DiagramSize: v^(1 / root) * factor, millimetres.
    double Size(double v) const;
    // The inverse: the value whose size is s.
    double ValueOfSize(double s) const;
    // OutlineWidth: from outlineMin at smin to outlineMax at smax, their
    // middle when smax equals smin; not clamped.
    double OutlineWidth(double s) const { return Between(s, outlineMin, outlineMax); }
    // The same rule for any pair of limits.
    double Between(double s, double low, double high) const;
};

// ---- texts ------------------------------------------------------------------

// "%d" of the value truncated toward zero, in full also beyond 32 bits
// (3e9 gives "3000000000"); within 32 bits the same text as "%d".
std::string WholeNumberText(double value);
// A legend value: "%f", then at most 7 trailing '0' or '.' cut.
std::string LegendValueText(double value);
// The location's name and a number piece, assembled without a length limit.
std::string GroupName(const LocationRecord& location, const std::string& piece);
// ":%d" of a value.
std::string ColonNumber(double value);
// "*&" and five digits of 10000 plus the location's index.
std::string MarkerName(int32_t index);

// ---- legend series --------------------------------------------------------

// Legend entries: sizes (millimetres) and values, at most kLegendCapacity.
struct LegendSeries {
    std::vector<double> sizes;
    std::vector<double> values;
};

// The series below the largest value: the largest (size sbig), then the
// rounded values 5, 2, 1 x 10^e below it while the last one's size still
// exceeds smallestSize; the last one made is replaced by the smallest
// (smallestSize, smallestValue). A largest value whose mantissa is exactly 1
// continues with 5 x 10^(e - 1). When sbig does not exceed minimumSize the
// series is empty, or holds only the smallest when smallestAlone is set.
LegendSeries MakeLegendSeries(const SizeLaw& law, double largestValue, double sbig, double smallestSize,
                              double smallestValue, double minimumSize, bool smallestAlone);
// A builder's legend: the series from the largest and the smallest value
// (the smallest's size raised to floorSize, then to the diagram threshold
// t1), and the legend's centre, (sbig + 10) mm left of corner.x on corner.y.
struct LegendPlan {
    LegendSeries series;
    FloatPoint centre;
};
LegendPlan PlanLegend(const SizeLaw& law, double largest, double smallest, double floorSize, double t1,
                      bool smallestAlone, FloatPoint corner);
// Whether entry t of the series is drawn: entry 1 only when it is more than
// an eighth of its size smaller than entry 0.
bool LegendEntryShown(const LegendSeries& series, std::size_t t);

// ---- drawing --------------------------------------------------------------

// Direction of the vector (dx, dy) as the diagram arcs compute it (atan2's
// angle); 0 for the zero vector.
double DirectionOf(double dx, double dy);
// The three segments of the Bézier arc through a, m, b (m halfway along the
// arc): handles of |m - a| * handleFactor along the circle's tangents.
void ArcSegments(FloatPoint a, FloatPoint m, FloatPoint b, double handleFactor, PathSegment segments[3]);
// A corner segment with both handles on the anchor.
PathSegment CornerSegment(FloatPoint p);
FloatPoint PolarPoint(FloatPoint centre, double radius, double angle);
// Inner points of an arc of `angle` at `step` per point, truncated toward
// zero, kept between 0 and what leaves room for `others` more segments in a
// path (a negative, undefined or huge quotient never overflows).
int32_t ArcPointCount(double angle, double step, int32_t others);

// The drawing side of one run: the current layer's container, the host's
// default path style as the base of every style, the document's swatches.
// Every call answers the host's first error.
class DiagramCanvas {
public:
    // The default style and the swatch list.
    ErrorCode Begin();

    // The current layer's first art, where diagram groups and the legend go.
    ErrorCode Container(ArtHandle& container) const;
    // CreateDiagramGroup: a group inside on top of the container, named.
    ErrorCode NewDiagramGroup(const std::string& name, ArtHandle& group) const;
    // LegendGroup: the group "Legende" inside on top of the container.
    ErrorCode NewLegendGroup(ArtHandle& legend) const;
    ErrorCode NewGroup(int16_t order, ArtHandle reference, ArtHandle& group) const;
    ErrorCode NewPath(int16_t order, ArtHandle reference, ArtHandle& path) const;
    ErrorCode SetName(ArtHandle art, const std::string& name) const;

    // SwatchColour: fill with the colour of swatch number swatchIndex
    // (SwatchNumber), unstroked.
    ErrorCode SetSwatchFill(ArtHandle path, int32_t swatchIndex) const;
    // BlackStroke(width): unfilled, four-colour black, solid.
    ErrorCode SetBlackStroke(ArtHandle path, double width) const;
    // A swatch fill with a black stroke.
    ErrorCode SetSwatchFillAndBlackStroke(ArtHandle path, int32_t swatchIndex, double width) const;
    // The colour of swatch index, wrapping beyond the list over the swatches
    // from index 2 on; four-colour black at 50 % without such swatches.
    Color SwatchColour(int32_t swatchIndex) const;
    // The name of the swatch SwatchColour takes (whole, whatever its
    // length); empty without such a swatch.
    std::string SwatchName(int32_t swatchIndex) const;

    // Segment count 0, then the points one at a time as corner segments,
    // then closed when asked.
    ErrorCode SetPolygon(ArtHandle path, std::span<const FloatPoint> points, bool closed) const;
    ErrorCode SetSegments(ArtHandle path, std::span<const PathSegment> segments) const;
    ErrorCode SetCircle(ArtHandle path, FloatPoint centre, double radius) const;

    // AddLocationMarker: a one-point path at p in the group, stroked, named
    // by MarkerName (the name is not tested).
    ErrorCode AddMarker(ArtHandle group, int16_t order, FloatPoint p, double width, int32_t index) const;
    // A horizontal point text inside on top of container at anchor.
    ErrorCode AddText(ArtHandle container, FloatPoint anchor, const char* text) const;
    // The end of a location's diagram: its marker, then its label (the
    // location's name) at labelAt when labels are on.
    ErrorCode FinishDiagram(ArtHandle group, int16_t markerOrder, FloatPoint marker, double width, int32_t index,
                            bool label, FloatPoint labelAt, const char* name) const;

private:
    // The swatch of an index by the wrap rule; null without swatches beyond
    // index 1.
    SwatchHandle WrappedSwatch(int32_t swatchIndex) const;

    PathStyle base_{};
    SwatchListHandle swatches_ = nullptr;
    int32_t swatchCount_ = 0;
};

// The swatch of value index j: "VRO_Color" + j + 2.
inline int32_t SwatchNumber(const DiagramParameters& parameters, int32_t j) {
    return static_cast<int32_t>(parameters.colour) + j + 2;
}

// A name the host copies into a buffer, read whole: the buffer grows while
// the answer fills it.
template <typename Read>
ErrorCode ReadWholeName(Read read, std::string& name) {
    std::vector<char> buffer(256);
    for (;;) {
        buffer[0] = '\0';
        if (ErrorCode err = read(buffer.data(), static_cast<int32_t>(buffer.size()))) return err;
        buffer.back() = '\0';
        const std::size_t length = std::char_traits<char>::length(buffer.data());
        if (length + 1 < buffer.size() || buffer.size() >= (std::size_t{1} << 24)) {
            name.assign(buffer.data(), length);
            return kNoErr;
        }
        buffer.assign(buffer.size() * 2, '\0');
    }
}

// An art's name and the title of its layer, read whole.
ErrorCode ReadArtName(ArtHandle art, std::string& name);
ErrorCode ReadLayerTitleOfArt(ArtHandle art, std::string& title);

// What every builder is handed.
struct DiagramRequest {
    const DiagramParameters& parameters;
    LocationTable& table;
    PluginRef plugin;  // for the notices a builder shows
    // The host's parameter block, for a builder that leaves a token in it
    // for its later runs (null: none to write).
    MemHandle parameterHandle = nullptr;
};

// The first steps of every drawing builder: the page mapping written into
// the table's header, the canvas and the table's size law.
struct DrawingRun {
    PageMapping mapping;
    DiagramCanvas canvas;
    SizeLaw law;
};
ErrorCode BeginDrawing(const DiagramRequest& request, DrawingRun& run);

}  // namespace quenlor

#endif
