// Scaled and class symbols: at every location a copy of a reference symbol
// of the layer "VRO_SYMBOL_REFERENCES", scaled about the centre c of the
// symbol's bounds onto the location's page point P: every anchor and handle
// of the symbol's direct path children becomes P + f x (point - c). A
// compound path or a sub-group among them is copied whole as it is drawn,
// scaled by the same map; texts and other kinds are named in the log, and a
// symbol with nothing to copy is said there too: its diagrams hold the
// marker and the label only and are not counted.
//
// Scaled symbols take the one symbol that "VRO_FigurPosition" names, with f
// the size of the location's total, and leave out symbols not wider than
// the minimum width or not higher than the minimum height. Class symbols
// take for each location the symbol of its class value (values[0], 1 for
// the first usable symbol) with f = "VRO_Factor". A position or a class
// value of 0 or below takes the layer's first object as it is. Every symbol
// is resolved before anything is drawn: a position or class value beyond
// the usable symbols, or a layer without any object, ends the run with
// kNoSuchReferenceSymbol and leaves the document and the table as they were.
#include "diagram_builders.hpp"

#include <artkit/symbol_layer.hpp>
#include <artkit/symbol_occurrence.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace quenlor {

namespace {

constexpr double kSymbolMarkerWidth = 0.05;
// The label's offset from P as a share of the value-scaled size.
constexpr double kScaledLabelShare = 0.4;
constexpr double kClassLabelShare = 0.3;

// A reference symbol read once: its direct children and its bounds.
struct Reference {
    artkit::ReferenceSymbol symbol;
    double centreX = 0.0;
    double centreY = 0.0;
    double width = 0.0;   // right - left
    double height = 0.0;  // top - bottom
};

ErrorCode ReadReference(ArtHandle art, Reference& reference) {
    if (ErrorCode err = artkit::ReadReferenceSymbol(art, reference.symbol)) return err;
    FloatRect bounds{};
    if (ErrorCode err = sArt->GetArtBounds(art, &bounds)) return err;
    reference.centreX = (static_cast<double>(bounds.left) + bounds.right) / 2.0;
    reference.centreY = (static_cast<double>(bounds.top) + bounds.bottom) / 2.0;
    reference.width = static_cast<double>(bounds.right) - bounds.left;
    reference.height = static_cast<double>(bounds.top) - bounds.bottom;
    return kNoErr;
}

// The reference layer's objects as positions and class values name them.
class ReferenceObjects {
public:
    ErrorCode Read() { return artkit::ReadSymbolLayerContents(artkit::SymbolNumbering::kUsableGroups, contents_); }

    // The object for a position counted from 0: the layer's first object
    // as it is below 0, the usable symbol at the position otherwise; null
    // beyond the usable symbols (NaN included) and in a layer without any
    // object.
    ArtHandle At(double position) const {
        if (contents_.firstChild == nullptr) return nullptr;
        if (position < 0.0) return contents_.firstChild;
        if (!(position < static_cast<double>(contents_.symbols.size()))) return nullptr;
        return contents_.symbols[static_cast<std::size_t>(position)];
    }

private:
    artkit::SymbolLayerContents contents_;
};

PathSegment ScaledSegment(PathSegment s, FloatPoint at, const Reference& reference, double f) {
    const auto place = [&](FloatPoint& p) {
        p = FloatPoint{static_cast<float>(at.x + f * (p.x - reference.centreX)),
                       static_cast<float>(at.y + f * (p.y - reference.centreY))};
    };
    place(s.anchor);
    place(s.in);
    place(s.out);
    return s;
}

// The stroke of every visible path that part holds (a compound path's
// members, a sub-group's paths at any depth) times f. A locked part of the
// copy is unlocked for the change and locked again, so that the copy draws
// as one; a hidden one draws nothing and is left as it is.
ErrorCode ScaleStrokesWithin(ArtHandle part, double f) {
    int32_t attrs = 0;
    if (ErrorCode err = sArt->GetArtUserAttr(part, kArtHidden | kArtLocked, &attrs)) return err;
    if (attrs & kArtHidden) return kNoErr;
    const bool locked = (attrs & kArtLocked) != 0;
    if (locked)
        if (ErrorCode err = sArt->SetArtUserAttr(part, kArtLocked, 0)) return err;
    const auto scale = [&]() -> ErrorCode {
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(part, &type)) return err;
        if (type == kPathArt) {
            PathStyle style{};
            if (ErrorCode err = sPathStyle->GetPathStyle(part, &style)) return err;
            style.stroke.width = static_cast<float>(style.stroke.width * f);
            return sPathStyle->SetPathStyle(part, &style);
        }
        if (type != kGroupArt && type != kCompoundPathArt) return kNoErr;
        ArtHandle child = nullptr;
        if (ErrorCode err = sArt->GetArtFirstChild(part, &child)) return err;
        while (child != nullptr) {
            if (ErrorCode err = ScaleStrokesWithin(child, f)) return err;
            ArtHandle next = nullptr;
            if (ErrorCode err = sArt->GetArtSibling(child, &next)) return err;
            child = next;
        }
        return kNoErr;
    };
    const ErrorCode err = scale();
    if (locked)
        if (ErrorCode relock = sArt->SetArtUserAttr(part, kArtLocked, kArtLocked); relock && !err) return relock;
    return err;
}

// The copies of the reference's path children, each a duplicate of its
// child made at the bottom of the diagram group (so that they keep the
// reference's stacking order) and placed by the scaling, with the source's
// style, its stroke width times f when strokes scale. A compound path or a
// sub-group among the children is copied whole as it is drawn, in its place
// among the paths: a duplicate placed by the same scaling as a transform,
// the strokes it holds scaled with it when strokes scale.
ErrorCode CopyScaled(const Reference& reference, ArtHandle group, FloatPoint at, double f, bool scaleStrokes) {
    const FloatMatrix placement{static_cast<float>(f),
                                0.0f,
                                0.0f,
                                static_cast<float>(f),
                                static_cast<float>(at.x - f * reference.centreX),
                                static_cast<float>(at.y - f * reference.centreY)};
    const artkit::ReferenceSymbol& symbol = reference.symbol;
    std::vector<PathSegment> segments;
    auto whole = symbol.wholes.begin();
    for (std::size_t k = 0; k <= symbol.paths.size(); ++k) {
        for (; whole != symbol.wholes.end() && whole->pathsAbove == k; ++whole) {
            ArtHandle copy = nullptr;
            if (ErrorCode err = artkit::PlaceWholeCopy(*whole, group, placement, false, &copy)) return err;
            if (scaleStrokes)
                if (ErrorCode err = ScaleStrokesWithin(copy, f)) return err;
        }
        if (k == symbol.paths.size()) break;
        const artkit::ReferenceSymbol::Path& source = symbol.paths[k];
        segments.clear();
        for (const PathSegment& s : source.segments) segments.push_back(ScaledSegment(s, at, reference, f));
        ArtHandle path = nullptr;
        if (ErrorCode err = artkit::PlaceMemberCopy(source, group, placement, segments, false, &path)) return err;
        if (scaleStrokes) {
            PathStyle style = source.style;
            style.stroke.width = static_cast<float>(style.stroke.width * f);
            sPathStyle->SetPathStyle(path, &style);
        }
    }
    return kNoErr;
}

// One location's diagram: the named group, the copies, the marker on P and,
// when labels are on, the name at P + labelShare x (w', h').
ErrorCode DrawSymbol(const DiagramCanvas& canvas, const DiagramParameters& p, const LocationRecord& location,
                     int32_t index, FloatPoint at, const Reference& reference, double f, double labelScale,
                     double labelShare) {
    ArtHandle group = nullptr;
    if (ErrorCode err = canvas.NewDiagramGroup(GroupName(location, ColonNumber(location.total)), group)) return err;
    if (ErrorCode err = CopyScaled(reference, group, at, f, p.strokeScaling != 0)) return err;
    const FloatPoint labelAt{static_cast<float>(at.x + labelShare * reference.width * labelScale),
                             static_cast<float>(at.y + labelShare * reference.height * labelScale)};
    return canvas.FinishDiagram(group, kPlaceInsideOnBottom, at, kSymbolMarkerWidth, index, p.labels != 0, labelAt,
                                location.name);
}

// The entry counts the diagrams that hold a copy of their symbol; a line
// follows for each part of a used symbol that no copy holds and for each
// used symbol with nothing to copy (whose diagrams hold the marker and the
// label only), in the order the symbols were first used.
ErrorCode AppendSymbolEntry(int32_t diagrams, const std::vector<const Reference*>& used) {
    MessageLogEntry entry("VRO: Skalierte Symbole", kDiagramMessageLogBufferSize);
    entry.AddLine("Anzahl Diagramme: %d", diagrams);
    for (const Reference* reference : used)
        for (const std::string& line : artkit::UncopiedPartLines(reference->symbol)) entry.AddLineText(line.c_str());
    AppendMessageLogEntry(entry);
    return kNoErr;
}

}  // namespace

ErrorCode BuildScaledSymbolDiagrams(const DiagramRequest& request) {
    const DiagramParameters& p = request.parameters;
    if (!sArt || !sPath || !sPathStyle) return kSuiteNotFound;
    ReferenceObjects objects;
    if (ErrorCode err = objects.Read()) return err;
    const ArtHandle chosen = objects.At(p.symbolPosition);
    if (chosen == nullptr) return kNoSuchReferenceSymbol;
    Reference reference;
    if (ErrorCode err = ReadReference(chosen, reference)) return err;

    DrawingRun drawing;
    if (ErrorCode err = BeginDrawing(request, drawing)) return err;
    const SizeLaw& law = drawing.law;
    // The smallest width and height in points, each bounding its own side.
    const double leastWidth = law.Size(p.minSymbolWidth) * kPointsPerMillimetre;
    const double leastHeight = law.Size(p.minSymbolHeight) * kPointsPerMillimetre;
    const int32_t locations = request.table.LocationCount();
    int32_t diagrams = 0;
    for (int32_t i = 1; i <= locations; ++i) {
        const LocationRecord& location = request.table.records[static_cast<std::size_t>(i)];
        const double f = law.Size(location.total);
        if (!(leastWidth < reference.width * f && leastHeight < reference.height * f)) continue;
        if (ErrorCode err = DrawSymbol(drawing.canvas, p, location, i, drawing.mapping.Map(location), reference, f,
                                       f, kScaledLabelShare))
            return err;
        if (!reference.symbol.CopiesEmpty()) ++diagrams;
    }
    return AppendSymbolEntry(diagrams, {&reference});
}

ErrorCode BuildClassSymbolDiagrams(const DiagramRequest& request) {
    const DiagramParameters& p = request.parameters;
    if (!sArt || !sPath || !sPathStyle) return kSuiteNotFound;
    ReferenceObjects objects;
    if (ErrorCode err = objects.Read()) return err;
    // Every location's symbol first, each read once.
    const int32_t locations = request.table.LocationCount();
    std::vector<const Reference*> chosen(static_cast<std::size_t>(locations) + 1, nullptr);
    std::map<ArtHandle, Reference> references;
    std::vector<const Reference*> used;  // in the order of first use
    for (int32_t i = 1; i <= locations; ++i) {
        const double classValue = std::trunc(request.table.records[static_cast<std::size_t>(i)].values[0]);
        const ArtHandle art = objects.At(classValue - 1.0);
        if (art == nullptr) return kNoSuchReferenceSymbol;
        auto [at, added] = references.try_emplace(art);
        if (added) {
            if (ErrorCode err = ReadReference(art, at->second)) return err;
            used.push_back(&at->second);
        }
        chosen[static_cast<std::size_t>(i)] = &at->second;
    }

    DrawingRun drawing;
    if (ErrorCode err = BeginDrawing(request, drawing)) return err;
    int32_t diagrams = 0;
    for (int32_t i = 1; i <= locations; ++i) {
        const LocationRecord& location = request.table.records[static_cast<std::size_t>(i)];
        if (ErrorCode err = DrawSymbol(drawing.canvas, p, location, i, drawing.mapping.Map(location),
                                       *chosen[static_cast<std::size_t>(i)], p.factor,
                                       drawing.law.Size(location.total), kClassLabelShare))
            return err;
        if (!chosen[static_cast<std::size_t>(i)]->symbol.CopiesEmpty()) ++diagrams;
    }
    return AppendSymbolEntry(diagrams, used);
}

}  // namespace quenlor
