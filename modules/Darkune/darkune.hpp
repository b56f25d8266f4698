// Darkune: the rock-band hachure palette "Felsbänder". The user draws each
// rock band as one path whose anchors run along the band's upper edge and
// come back along its lower edge (the same number of points on both),
// selects such paths, picks lighting, size and cavity and the ten stroke
// widths, and presses "Felsbänder erzeugen": each path becomes a group of
// strokes (rock_band.hpp) on the layer named after lighting and size, and,
// with "Maske?", a grey outline on the half-transparent layer "Maske".
//
// The palette is a floating palette of shell/palette.hpp; it writes no
// message-log entry and keeps nothing between presses: everything is read
// from its items when a button is pressed.
#ifndef DARKUNE_DARKUNE_HPP
#define DARKUNE_DARKUNE_HPP

#include "rock_band.hpp"

#include <sdk/sdk.h>

#include <array>
#include <cstdint>

namespace darkune {

// Items of the palette (dialog 16000).
enum : int32_t {
    kCreateButton = 3,
    kPresetButton = 4,
    kLightingPopup = 10,
    kSizePopup = 11,
    kCavityPopup = 12,
    kFirstWidthEdit = 21,  // widths 1 to 10: items 21 to 30
    kScaleEdit = 31,
    kMessageLine = 32,
    kMaskBox = 40,
};

// Entry positions of the popups.
enum : int32_t { kLightSide = 0, kShadowSide = 1 };
enum : int32_t { kSmall = 0, kMedium = 1, kLarge = 2 };
enum : int32_t { kConcave = 0, kLinear = 1, kConvex = 2 };

// The message line after a run that skipped paths (%d: their number), and
// after a refused press; 8-bit texts.
inline constexpr const char* kFailedBandsText = "%d Felsb\xE4nder konnten nicht erzeugt werden";
inline constexpr const char* kNegativeWidthText = "Strichst\xE4rken und Skalierung bitte >= 0";

// What a press of "Felsbänder erzeugen" reads from the palette.
struct BandChoices {
    int32_t lighting = kLightSide;  // popup position
    int32_t size = kLarge;
    int32_t cavity = kConvex;
    double scale = 100;             // percent
    std::array<double, kWidthCount> widthEdits{};  // millimetres, as typed
    bool mask = false;
};

// The layer and group title of lighting and size ("Lichttseite/gross" as it
// has always been spelt).
const char* BandLayerTitle(int32_t lighting, int32_t size);
int32_t LightCode(int32_t lighting);
int32_t CavityCode(int32_t cavity);

// The widths that the preset button puts into the edits (millimetres); the
// light side fills widths 1 to 5 only (the rest read 0 here).
std::array<double, kWidthCount> PresetWidths(int32_t lighting, int32_t size);

// The widths handed to the generator: each edit × scale / 100.
std::array<double, kWidthCount> ScaledWidths(const BandChoices& choices);

// Whether a press is refused: a negative scale, or a negative width that
// the lighting uses (1 to 5; on the shadow side 1 to 10).
bool HasNegativeWidth(const BandChoices& choices);

// What a run came to.
struct BandRun {
    ErrorCode error = kNoErr;  // the host call that ended the run, or 0
    int32_t drawn = 0;         // bands drawn
    int32_t failures = 0;      // paths skipped for their anchor count (or a mask too large)
};

// The run on the current document: the band layer found or inserted above
// all layers and made current, then, when paths are selected, one new group
// on top of the layer per selected path of an even number of at least 4
// anchors, drawn by GenerateRockBand. Groups and compound paths in the
// selection are skipped uncounted; other paths count as failures, and so
// does a path whose mask would exceed a path's 32,767 points when the mask
// is on. A failing host call ends the run (bands drawn stay).
BandRun CreateBands(const BandChoices& choices);

// The palette's items as the dialog holds them.
BandChoices ReadBandChoices(DialogRef dialog);

// The notify procedures of the two buttons and the palette's part of the
// init procedure.
void CreateRockBands(ItemRef item, NotifierRef notifier);
void SetWidthPresets(ItemRef item, NotifierRef notifier);
void SetUpPaletteItems(DialogRef dialog);

}  // namespace darkune

#endif
