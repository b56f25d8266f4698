// The diagram filter's run: the dispatch on the diagram type and the
// builders, one per kind of diagram.
//
// A run takes the location table of the module's globals and the filter's
// parameter block. It does nothing when the main dialog was cancelled or
// nothing has been imported; otherwise it makes the layer "VRO diagrams"
// current (made above all layers when missing) and runs the builder of
// "VRO_Diagrammtyp". Every builder draws into the current layer, into its
// first art; types without a builder (the menu's separators 5 and 11, values
// outside the menu) draw nothing. A builder answers 0 after its message-log
// entry or the host's first error, which ends it at once; what it made up to
// then stays.
#ifndef QUENLOR_DIAGRAM_BUILDERS_HPP
#define QUENLOR_DIAGRAM_BUILDERS_HPP

#include "builder_conventions.hpp"

#include <artkit/area_calculation.hpp>

#include <sdk/sdk.h>

#include <cstdint>
#include <span>
#include <vector>

namespace quenlor {

using DiagramBuilder = ErrorCode (*)(const DiagramRequest& request);

struct DiagramKind {
    int16_t type;  // "VRO_Diagrammtyp"
    DiagramBuilder build;
};

// The kinds that have a builder, by type.
std::span<const DiagramKind> DiagramKinds();
// The builder of a type, or null.
DiagramBuilder FindDiagramBuilder(int16_t type);

// The filter's "AI Go": parameters from the message, the table from the
// module's globals.
ErrorCode RunDiagramFilter(FilterMessage* message);
// The run on a given record and table (null: nothing imported); the
// parameter handle is the host's block the record was read from, when there
// is one.
ErrorCode RunDiagrams(const DiagramParameters& parameters, LocationTable* table, PluginRef plugin,
                      MemHandle parameterHandle = nullptr);

// Type 1: circles cut into sectors by the values' shares of the total.
ErrorCode BuildSectorDiagrams(const DiagramRequest& request);
// Type 2: one wing per value, all of the same angle, radius by the value.
ErrorCode BuildWingDiagrams(const DiagramRequest& request);
// Type 3: one bar per location, its height by the total, cut by the values.
ErrorCode BuildSingleBars(const DiagramRequest& request);
// Type 4: a rectangle of the total's size as width and that times
// "VRO_Seitenverhaeltnis" as height, cut by the values.
ErrorCode BuildSquareDiagrams(const DiagramRequest& request);
// Type 6: rows of "VRO_NTeil" bars stacking "VRO_NVal" values each.
ErrorCode BuildSubdividedBarRows(const DiagramRequest& request);
// Type 7: rows of whole bars, one value each, tall ones trimmed.
ErrorCode BuildWholeBarRows(const DiagramRequest& request);
// Type 8: "VRO_NTeil" wings of "VRO_NVal" values each, cut into sub-sectors.
ErrorCode BuildSubdividedWingDiagrams(const DiagramRequest& request);
// Type 9: width by the first value, height by the further ones, cut by them.
ErrorCode BuildRectangleDiagrams(const DiagramRequest& request);
// Type 10: one reference symbol at every location, scaled by the size of
// its total.
ErrorCode BuildScaledSymbolDiagrams(const DiagramRequest& request);
// Type 12: each location's reference symbol chosen by its class value.
ErrorCode BuildClassSymbolDiagrams(const DiagramRequest& request);
// Types 10 and 12 refuse a symbol position or class value beyond the usable
// reference symbols, and a reference layer without any object.
inline constexpr ErrorCode kNoSuchReferenceSymbol = SDK_FOURCC('V', 'S', 'y', 'm');
// Type 13: places the locations of three values in the triangle, assigns
// them to the class areas drawn there, or stores the class numbers
// (triangle_classes.hpp).
ErrorCode BuildTriangleClasses(const DiagramRequest& request);
// Type 14: colours the selected areas by the class of their location.
ErrorCode BuildAreaColouring(const DiagramRequest& request);
// Type 15: measures the selected closed paths, labels them in the layer
// "calculated areas" and adds a value column holding, for every location
// inside a measured area, that area in square units of the data.
ErrorCode BuildAreaTableColumn(const DiagramRequest& request);
// The measurement's precision by "areaPrecision": 1 (and below) low, 2
// medium, 3 (and above) high.
AreaPrecision AreaColumnPrecision(int16_t areaPrecision);
// Which locations (page points, table order) lie in which labelled area:
// for each location the last area holding it, for each area the last
// location inside it; -1 for none. As InsideAreaLabel decides: inside an odd
// number of the area's members' measured rings (curves followed); each ring
// visits only the locations in its box.
struct LocationAreas {
    std::vector<int32_t> areaOfLocation;
    std::vector<int32_t> lastLocationOfArea;
};
LocationAreas FindLocationAreas(const MeasuredAreas& measured, std::span<const AreaLabel> labels,
                                std::span<const FloatPoint> points);
// Type 16: merges the locations inside each selected region: a closed path,
// or a compound path whole under the even-odd rule.
ErrorCode BuildRegionalisation(const DiagramRequest& request);

}  // namespace quenlor

#endif
