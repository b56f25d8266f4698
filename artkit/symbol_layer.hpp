// The symbol reference layer: the layer titled "VRO_SYMBOL_REFERENCES" whose
// groups are the reference symbols that the diagram and symbol modules list
// in their dialogs, draw with and place copies of.
//
// The modules share the convention but differ in three things, which the
// caller passes as a SymbolLayerForm:
// - when the default symbol "SYMBOL_1" is made: only in a layer that had to
//   be inserted, in a layer without any art (LayerSuite::LayerHasArt: no
//   child at all, locked and hidden art counting as art), in a layer without
//   a usable symbol, or never (a missing layer is inserted above all layers in every
//   form);
// - which children of the layer's group count as symbols, and so how a
//   position is numbered: groups that are neither locked nor hidden, or every
//   group child (children of other kinds never count);
// - the default symbol's shape and stroke width: a four-segment circle
//   (MakeCirclePath) of a given centre and radius, or the open seven-anchor
//   box with a tick at the document's ruler origin + (10, 10); and whether
//   the layer's own group is selected when the layer existed before.
//
// The default symbol is a group named "SYMBOL_1" made on top inside the
// layer's group, holding one path: fill on, process colour (0.4, 0.1, 0, 0),
// stroke on, process colour (1.0, 0.25, 0, 0), the form's stroke width; the
// other style fields are the host's default style's.
//
// The routines call the host through the module's suite variables
// (shell/suites.hpp): sLayer, sArt, sPath, sPathStyle, sUnicodeString and, for
// the box, sDocument. Placing copies of the symbols: artkit/symbol_occurrence.hpp. Every failing host call ends them with its error; art
// made up to then stays in the document. A locked or hidden layer therefore
// answers the host's kLayerLockedOrHidden when the default must be made in it.
#ifndef CARTO_ARTKIT_SYMBOL_LAYER_HPP
#define CARTO_ARTKIT_SYMBOL_LAYER_HPP

#include <sdk/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace artkit {

inline constexpr const char* kSymbolReferenceLayerTitle = "VRO_SYMBOL_REFERENCES";
inline constexpr const char* kDefaultSymbolName = "SYMBOL_1";
// Listed names are cut to this many characters.
inline constexpr std::size_t kSymbolNameLength = 100;

// When the default symbol is made.
enum class SymbolCreation {
    kWhenLayerMissing,    // only in a layer that had to be inserted
    kWhenLayerWithoutArt, // the layer was missing or holds no art at all (LayerHasArt)
    kWhenNoUsableSymbol,  // the layer was missing or no child counts as a symbol
    kNever                // a missing layer is inserted empty
};

// Which children of the layer's group count as symbols (numbered from 0 in
// art-tree order, topmost first).
enum class SymbolNumbering {
    kUsableGroups,  // groups that are neither locked nor hidden
    kAllGroups      // every group child
};

struct DefaultSymbolShape {
    enum class Kind {
        kCircle,  // MakeCirclePath around centre with radius, closed
        kTickBox  // open: (0,0) (2,0) (2,1) (-2,1) (-2,-1) (2,-1) (2,0) about the ruler origin + (10, 10)
    };
    Kind kind = Kind::kCircle;
    FloatPoint centre{0.0f, 0.0f};  // the circle's
    double radius = 0.0;            // the circle's, points
};

struct SymbolLayerForm {
    SymbolCreation creation = SymbolCreation::kWhenNoUsableSymbol;
    SymbolNumbering numbering = SymbolNumbering::kUsableGroups;
    DefaultSymbolShape shape;
    float strokeWidth = 0.0f;  // points
    // Select the layer's group (when it is neither locked nor hidden) if the
    // layer existed before the call.
    bool selectLayerGroup = false;
};

// The form of the line-pattern and adjust-symbols dialogs: the open box
// with a tick, made when the layer is missing or holds no art at all; every
// group child is a symbol.
inline constexpr SymbolLayerForm kBoxWithTickForm = {
    .creation = SymbolCreation::kWhenLayerWithoutArt,
    .numbering = SymbolNumbering::kAllGroups,
    .shape = {.kind = DefaultSymbolShape::Kind::kTickBox},
    .strokeWidth = 0.25f,
};

// What EnsureSymbolReferenceLayer found and made.
struct SymbolLayerListing {
    LayerHandle layer = nullptr;
    ArtHandle group = nullptr;  // the layer's group
    bool layerInserted = false;
    bool defaultMade = false;  // "SYMBOL_1" was made by this call
    // The names of the symbols in position order: each UTF-16 unit of the art
    // name gives its low 8 bits, at most kSymbolNameLength characters.
    std::vector<std::string> names;
};

// Makes sure the layer exists, makes the default symbol when the form's
// condition holds, and lists the symbols under the form's numbering.
ErrorCode EnsureSymbolReferenceLayer(const SymbolLayerForm& form, SymbolLayerListing& listing);

// What an existing layer holds: the first child of its group, whatever its
// kind (null in an empty layer), and the symbols under numbering in
// position order. kNotFound when the layer is missing; other host errors as
// they come.
struct SymbolLayerContents {
    ArtHandle firstChild = nullptr;
    std::vector<ArtHandle> symbols;
};
ErrorCode ReadSymbolLayerContents(SymbolNumbering numbering, SymbolLayerContents& contents);

// The symbol at position (from 0) under numbering, in an existing layer.
// kNotFound when the layer is missing or has fewer symbols; other host
// errors as they come.
ErrorCode FindReferenceSymbol(SymbolNumbering numbering, int32_t position, ArtHandle* symbol);

}  // namespace artkit

#endif
