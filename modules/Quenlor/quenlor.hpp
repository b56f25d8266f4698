// Diagrams: the diagram filter "Thematic Maps" > "Diagrams" and the
// statistic data file format "Tab separated Excel text file" (.vro).
//
// Opening or placing a statistic data file makes the module's location
// table, which lives in the module's globals until a later successful import
// replaces it or the host shuts the module down (it survives an unload and
// reload of the module's code). Saving in the format writes the table back,
// taking the positions of moved diagrams from their location markers.
#ifndef QUENLOR_QUENLOR_HPP
#define QUENLOR_QUENLOR_HPP

#include "diagram_parameters.hpp"
#include "location_table.hpp"
#include "triangle_classes.hpp"

#include <artkit/symbol_layer.hpp>
#include <shell/module.hpp>

#include <sdk/sdk.h>

#include <cstdint>

namespace quenlor {

inline constexpr const char* kFormatName = "Tab separated Excel text file";
inline constexpr const char* kFormatExtension = "vro";
inline constexpr int32_t kFormatOptions = kFileFormatOpen | kFileFormatExport | kFileFormatPlace;
inline constexpr const char* kFilterName = "Diagrams";
inline constexpr const char* kDialogName = "Diagram Plug-in Dialog";

// Notices.
inline constexpr int32_t kNoDataDialogId = 16052;
inline constexpr const char* kNoDataDialogName = "Daten fehlen";

// The module's globals: the table of the last successful import (heap,
// owned here; null before it) and that import's serial, which the
// parameter block carries as its token (0: none); the triangle builder's
// copy of the positions, which the block names by its own serial.
struct QuenlorGlobals : shell::PluginGlobals {
    LocationTable* locationTable;
    uint32_t importSerial;
    TriangleStore triangle;
};

// The table of the running module, or null.
LocationTable* CurrentLocationTable();

// The scaled-symbol dialog's form of the symbol reference layer: the default
// circle of 0.5 mm radius around (5 mm, 5 mm) when no group is usable;
// symbols are the groups that are neither locked nor hidden; the layer's
// group is selected when the layer was there already.
inline constexpr artkit::SymbolLayerForm kScaledSymbolForm{
    .creation = artkit::SymbolCreation::kWhenNoUsableSymbol,
    .numbering = artkit::SymbolNumbering::kUsableGroups,
    .shape = {.kind = artkit::DefaultSymbolShape::Kind::kCircle,
              .centre = {14.173229f, 14.173229f},
              .radius = 1.417322874069214},
    .strokeWidth = 0.08f,
    .selectLayerGroup = true,
};

// The class-symbol check's form: counts the same symbols, makes a missing
// layer empty and never a default symbol.
inline constexpr artkit::SymbolLayerForm kClassSymbolCountForm{
    .creation = artkit::SymbolCreation::kNever,
    .numbering = artkit::SymbolNumbering::kUsableGroups,
    .shape = {},
    .strokeWidth = 0.0f,
    .selectLayerGroup = true,
};

// The filter's parameter request (diagram_dialog.hpp): the no-data notice
// when nothing has been imported, otherwise the main dialog, the checks and
// the sub-dialog of the chosen type on the block the host keeps.
ErrorCode RunDiagramParameterDialog(FilterMessage* message);

}  // namespace quenlor

#endif
