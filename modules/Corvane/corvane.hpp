// Place Symbols: copies one reference symbol of the layer
// "VRO_SYMBOL_REFERENCES" onto chosen points of the selected paths (their
// bounds centres, start points, end points, both ends or every anchor) into
// the layer "VRO_SYMBOL_OCCURRENCES", neither turned nor scaled.
//
// The dialog lists every group child of the reference layer (the entry
// number counts group children only) and makes the layer with the default
// circle "SYMBOL_1" only when the layer is missing.
#ifndef CORVANE_CORVANE_HPP
#define CORVANE_CORVANE_HPP

#include <artkit/symbol_layer.hpp>
#include <shell/popup_choice.hpp>

#include <sdk/sdk.h>

#include <cstdint>

namespace corvane {

enum PlacementMode : int16_t { kCentres = 0, kStartPoints = 1, kEndPoints = 2, kBothEnds = 3, kEveryAnchor = 4 };

// The dialog's form of the reference layer: a circle of 0.5 mm radius about
// (1 mm, 1 mm), made only in a layer that had to be inserted; every group
// child is a symbol.
inline constexpr artkit::SymbolLayerForm kPlaceSymbolsForm{
    .creation = artkit::SymbolCreation::kWhenLayerMissing,
    .numbering = artkit::SymbolNumbering::kAllGroups,
    .shape = {.kind = artkit::DefaultSymbolShape::Kind::kCircle, .centre = {2.834647f, 2.834647f}, .radius = 1.4173235},
    .strokeWidth = 0.08f,
    .selectLayerGroup = false,
};

// The dialog's init procedure.
ErrorCode InitCorvaneDialog(DialogRef dialog);

// The operation on the current document with the dialog's choices (symbol
// entry in firstEntry, mode in secondEntry). The reference is resolved
// before anything is made: a missing reference layer or an entry beyond its
// groups ends the run with kNotFound and the document unchanged. Appends
// the message-log entry after a complete run; the number of symbols placed
// goes to placedCount when it is not null.
ErrorCode PlaceSymbols(const shell::PopupChoiceParameters& parameters, int32_t* placedCount = nullptr);

}  // namespace corvane

#endif
