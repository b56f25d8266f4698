// Layers looked up by title, made when missing: the layers that operations
// draw into ("calculated areas", the rock-band layers and "Maske", marker
// layers) are found again by their titles on a later run.
#ifndef CARTO_ARTKIT_LAYERS_HPP
#define CARTO_ARTKIT_LAYERS_HPP

#include <sdk/types.h>

#include <cstdint>

namespace artkit {

// The layer with this title; when there is none, a new layer placed by
// paintOrder relative to reference (kPlaceAboveAll and kPlaceBelowAll need
// none) and given the title. Null with the host's error when the insertion
// or the titling fails (a failed lookup counts as "none"). inserted, when
// given, tells whether the layer was made by this call.
ErrorCode FindOrInsertLayer(const char* title, LayerHandle reference, int16_t paintOrder, LayerHandle* layer,
                            bool* inserted = nullptr);

// The title of the art's layer, in at most size - 1 bytes (empty on an
// error). The host's error when the layer or its title cannot be read.
ErrorCode GetLayerTitleOfArt(ArtHandle art, char* title, int32_t size);

// The layer at position `entry` (from 0) among the layers that hold
// selected art, counted top first, as the layer popups that list such
// layers number them; null when there are fewer. A failed layer walk is the
// host's error.
ErrorCode FindNthLayerWithSelectedArt(int32_t entry, LayerHandle* layer);

}  // namespace artkit

#endif
