// The host's side of the area calculations around the law of
// geometry/area_calculation.hpp: the layer "calculated areas" that takes the
// labels, the selected closed paths read from the document, and the labels
// drawn as point text.
#ifndef CARTO_ARTKIT_AREA_CALCULATION_HPP
#define CARTO_ARTKIT_AREA_CALCULATION_HPP

#include <geometry/area_calculation.hpp>

#include <sdk/types.h>

namespace artkit {

inline constexpr const char* kCalculatedAreasLayer = "calculated areas";

// The layer "calculated areas", inserted above all layers when missing and
// made current; container is its root group as read back.
ErrorCode PrepareCalculatedAreasLayer(ArtHandle* container);

// The selection: the segment total of the selected paths (no selected path:
// kSelectionInvalid), then the selected paths, groups and compound paths in
// an art set that is released on every way out; open paths, paths without
// segments and other art are skipped. The first host error ends the walk.
ErrorCode CollectSelectedAreas(SelectedAreas& selected);

// A horizontal point text inside on top of container at position, holding
// the text; the text range is released on every way out.
ErrorCode WriteAreaLabel(ArtHandle container, FloatPoint position, const char* text);

}  // namespace artkit

#endif
