// Marker layers: layers whose titles begin with "MARKIERUNG". Operations
// that mark where they changed something draw into such a layer, and the
// selection walks of several operations skip art on them, so that marks
// never become the input of a later run.
#ifndef CARTO_ARTKIT_MARKER_LAYER_HPP
#define CARTO_ARTKIT_MARKER_LAYER_HPP

#include <sdk/suites.h>
#include <sdk/types.h>

#include <cstdint>
#include <vector>

namespace artkit {

inline constexpr const char* kMarkerLayerPrefix = "MARKIERUNG";

// True when the layer's title begins with prefix, each of the title's
// characters reduced to its low 8 bits (case-sensitive; a shorter title never
// matches). False when the title cannot be read.
bool LayerTitleBeginsWith(LayerHandle layer, const char* prefix);

// True when the layer's title's first 10 characters, each reduced to its
// low 8 bits, are exactly "MARKIERUNG" (case-sensitive; a shorter title
// never matches). False when the title cannot be read.
bool IsMarkerLayer(LayerHandle layer);

// True when the art lies on such a layer; false when its layer cannot be read.
bool IsOnMarkerLayer(ArtHandle art);

// The layer with this title, inserted above all layers when there is none.
// Null with the host's error when the lookup or insertion fails.
ErrorCode EnsureMarkerLayer(const char* title, LayerHandle* layer);

// New art of the given type inside the marker layer's root group, on top.
// Marks never go to the user's current layer, and the current layer stays
// as it was.
ErrorCode NewMarkerArt(LayerHandle markerLayer, int16_t type, ArtHandle* art);

// The colours of point marks: a process-colour fill and a thin (0.08 pt)
// process-colour stroke, on top of the host's default path style.
struct PointMarkColours {
    CMYKColor fill;
    CMYKColor stroke;
};

// A circle of the radius around every point, each new art on top of the
// marker layer of this title (inserted above all layers when missing).
// Stops at the first host error and returns it; marks made so far stay.
ErrorCode MarkPointsWithCircles(const char* title, const std::vector<FloatPoint>& points,
                                const PointMarkColours& colours, double radius);

}  // namespace artkit

#endif
