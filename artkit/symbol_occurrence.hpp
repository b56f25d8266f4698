// Placing copies of reference symbols: the symbol-occurrence layer
// "VRO_SYMBOL_OCCURRENCES" that receives them, a reference symbol read once
// from its group in the reference layer (artkit/symbol_layer.hpp), and
// the copy of it at a point, moved and, where a module turns its symbols,
// turned.
//
// A placed symbol is a new group made inside the occurrence layer's group
// on top (a later symbol lies above the earlier ones) and named like its
// reference; it holds one path per direct path child of the reference,
// each made inside the new group at the bottom so that the copies keep the
// reference's stacking order, with the child's segments moved by P - C (C
// the reference point, P the placement), the child's path style and, when
// the child is closed, closed. A child that draws the symbol in another
// form (a compound path, a sub-group with what it holds) is copied whole as
// it is drawn, a duplicate placed by the transform alone (unlocked,
// visible, nameless and selected as a path copy is), in its place among the
// copies. Children of other kinds (texts, symbol instances) are not copied:
// the run names them in its log (UncopiedPartLines). A reference with
// nothing to copy places nothing, and the run says so.
//
// Each such path is a duplicate of its child, placed by a transform: it
// looks like the child wherever the placement does not change it (paint,
// clip, mask, markers, title, class), and the host keeps the transform, so
// that what the child refers to in its own coordinates (gradients and
// patterns in user space, clip paths, masks) lies on the copy as on the
// child. It is unlocked, visible, without a name of its own and selected
// only where the placement says so, whatever the child is.
//
// The routines call the host through the module's suite variables
// (shell/suites.hpp): sLayer, sArt, sPath, sPathStyle and sUnicodeString.
// A failing host call ends them with its error; art made up to then stays.
#ifndef CARTO_ARTKIT_SYMBOL_OCCURRENCE_HPP
#define CARTO_ARTKIT_SYMBOL_OCCURRENCE_HPP

#include <sdk/suites.h>
#include <sdk/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace artkit {

inline constexpr const char* kSymbolOccurrenceLayerTitle = "VRO_SYMBOL_OCCURRENCES";
// The symbol modules that read the selection skip art on layers whose title
// begins with this (the reference and the occurrence layer among them);
// test it with LayerTitleBeginsWith (artkit/marker_layer.hpp).
inline constexpr const char* kSymbolLayerPrefix = "VRO_SYMBOL";

// The occurrence layer's group. The layer is looked up by its title and,
// when missing, inserted above all layers and given the title; the current
// layer stays as it was. inserted, when given, tells whether this call made it.
ErrorCode FindOrInsertSymbolOccurrenceLayer(ArtHandle* group, bool* inserted = nullptr);

// What a placement copies of a reference group, read once before a run
// places anything.
struct ReferenceSymbol {
    struct Path {
        ArtHandle art = nullptr;  // the child itself, which the copies duplicate
        std::vector<PathSegment> segments;
        PathStyle style{};
        bool closed = false;
    };
    std::u16string name;  // the group's art name, whole
    // The reference point C: the centre of the group's bounds. A module
    // whose symbols sit on another point of the reference sets it before
    // placing.
    FloatPoint origin{0.0f, 0.0f};
    std::vector<Path> paths;  // the direct path children, topmost first
    // A child copied whole as it is drawn (a compound path, a group);
    // pathsAbove counts the path children above it, so that the copies keep
    // the reference's stacking order.
    struct Whole {
        ArtHandle art = nullptr;
        std::size_t pathsAbove = 0;
    };
    std::vector<Whole> wholes;  // topmost first
    // The children that no copy holds, each as "<kind> <name>" in 8-bit text
    // (the name left out when the child has none).
    std::vector<std::string> uncopied;

    // Whether a copy of this reference would hold nothing.
    bool CopiesEmpty() const { return paths.empty() && wholes.empty(); }
};

// The lines a run adds to its log about the reference: one per child that
// no copy holds, and one when a copy would hold nothing. None for a
// reference that is copied whole.
std::vector<std::string> UncopiedPartLines(const ReferenceSymbol& symbol);

// Reads group (a reference symbol, as FindReferenceSymbol answers it).
ErrorCode ReadReferenceSymbol(ArtHandle group, ReferenceSymbol& symbol);

// How one copy is placed: at position P; turned about P by turnDegrees with
// RotatePoint when given (not turned at all otherwise: a turn by 0 degrees
// still rounds); its paths selected or not.
struct SymbolPlacement {
    FloatPoint position{0.0f, 0.0f};
    std::optional<double> turnDegrees;
    bool selectPaths = false;
};

// One point of a copy: p + (P - C) in doubles, stored as floats, then turned
// about P when the placement turns.
FloatPoint PlacedPoint(FloatPoint p, FloatPoint origin, const SymbolPlacement& placement);

// The placement of a copy as an affine map (a FloatMatrix as TransformArt
// takes it): p - C + P, turned about P when the placement turns.
FloatMatrix PlacementMatrix(FloatPoint origin, const SymbolPlacement& placement);

// One path of a copy: a duplicate of member made inside group at the bottom,
// made unlocked, visible, unselected and nameless, transformed by placement
// and given segments (the anchors the module computed for it; their count
// may differ from the member's); selected when select is set. made, when
// given, receives the path.
ErrorCode PlaceMemberCopy(const ReferenceSymbol::Path& member, ArtHandle group, const FloatMatrix& placement,
                          std::span<const PathSegment> segments, bool select, ArtHandle* made = nullptr);

// One part of a copy that is copied whole: a duplicate of whole made inside
// group at the bottom, made unlocked, visible, unselected and nameless,
// placed by the transform placement (which may scale it) and selected when
// select is set. made, when given, receives the duplicate.
ErrorCode PlaceWholeCopy(const ReferenceSymbol::Whole& whole, ArtHandle group, const FloatMatrix& placement,
                         bool select, ArtHandle* made = nullptr);

// Makes one copy of symbol into the occurrence layer's group (see the top of
// this file); placed, when given, receives the new group. A reference with
// nothing to copy makes nothing (placed stays null).
ErrorCode PlaceSymbolCopy(const ReferenceSymbol& symbol, ArtHandle occurrenceGroup, const SymbolPlacement& placement,
                          ArtHandle* placed = nullptr);

// As PlaceSymbolCopy, except that a reference of exactly one path (and
// nothing else to copy) is placed as that path alone, made at the bottom
// inside the occurrence layer's group and named like the reference.
ErrorCode PlaceSymbolCopyFlat(const ReferenceSymbol& symbol, ArtHandle occurrenceGroup,
                              const SymbolPlacement& placement, ArtHandle* placed = nullptr);

}  // namespace artkit

#endif
