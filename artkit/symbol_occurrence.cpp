#include <artkit/layers.hpp>
#include <artkit/symbol_occurrence.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>

#include <shell/suites.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace artkit {

namespace {

// A host Unicode string, disposed on every way out.
struct UnicodeName {
    UnicodeStringHandle handle = nullptr;
    UnicodeName() = default;
    UnicodeName(const UnicodeName&) = delete;
    UnicodeName& operator=(const UnicodeName&) = delete;
    ~UnicodeName() {
        if (handle && sUnicodeString) sUnicodeString->DisposeUnicodeString(handle);
    }
};

ErrorCode ReadPathChild(ArtHandle child, ReferenceSymbol::Path& path) {
    path.art = child;
    int16_t count = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(child, &count)) return err;
    path.segments.resize(count > 0 ? static_cast<std::size_t>(count) : 0u);
    if (count > 0)
        if (ErrorCode err = sPath->GetPathSegments(child, 0, count, path.segments.data())) return err;
    if (ErrorCode err = sPathStyle->GetPathStyle(child, &path.style)) return err;
    int32_t closed = 0;
    if (ErrorCode err = sPath->GetPathClosed(child, &closed)) return err;
    path.closed = closed != 0;
    return kNoErr;
}

ErrorCode CopyPath(const ReferenceSymbol::Path& source, FloatPoint origin, const SymbolPlacement& placement,
                   ArtHandle group, ArtHandle* made = nullptr) {
    std::vector<PathSegment> segments = source.segments;
    for (PathSegment& s : segments) {
        s.anchor = PlacedPoint(s.anchor, origin, placement);
        s.in = PlacedPoint(s.in, origin, placement);
        s.out = PlacedPoint(s.out, origin, placement);
    }
    const FloatMatrix matrix = PlacementMatrix(origin, placement);
    return PlaceMemberCopy(source, group, matrix, segments, placement.selectPaths, made);
}

// 8-bit text of a name for a log line: each character below 256 as its
// byte, any other as '?'.
std::string LogText(const std::u16string& name) {
    std::string text;
    for (char16_t c : name) text += c < 256 ? static_cast<char>(c) : '?';
    return text;
}

// How a child that no copy holds is named in the log.
ErrorCode DescribeUncopied(ArtHandle child, int16_t type, std::string& text) {
    switch (type) {
        case kTextFrameArt: text = "Text"; break;
        case kSymbolArt: text = "Symbolinstanz"; break;
        default: text = "Objekt vom Typ " + std::to_string(type); break;
    }
    UnicodeName name;
    if (ErrorCode err = sUnicodeString->NewUnicodeString(&name.handle)) return err;
    int32_t isDefault = 0;
    if (ErrorCode err = sArt->GetArtNameUnicode(child, name.handle, &isDefault)) return err;
    int32_t length = 0;
    if (ErrorCode err = sUnicodeString->GetLength(name.handle, &length)) return err;
    if (length <= 0 || isDefault != 0) return kNoErr;
    std::vector<uint16_t> units(static_cast<std::size_t>(length) + 1u);
    if (ErrorCode err =
            sUnicodeString->GetAsUTF16(name.handle, units.data(), static_cast<int32_t>(units.size()), &length))
        return err;
    text += " \"" + LogText(std::u16string(units.begin(), units.begin() + length)) + "\"";
    return kNoErr;
}

ErrorCode NameArt(ArtHandle art, const std::u16string& text) {
    UnicodeName name;
    if (ErrorCode err = sUnicodeString->NewUnicodeString(&name.handle)) return err;
    const auto* units = reinterpret_cast<const uint16_t*>(text.data());
    if (ErrorCode err = sUnicodeString->SetFromUTF16(name.handle, units, static_cast<int32_t>(text.size())))
        return err;
    return sArt->SetArtNameUnicode(art, name.handle);
}

}  // namespace

ErrorCode FindOrInsertSymbolOccurrenceLayer(ArtHandle* group, bool* inserted) {
    if (inserted) *inserted = false;
    if (!group) return kBadParameter;
    *group = nullptr;
    if (!sLayer || !sArt) return kSuiteNotFound;
    LayerHandle layer = nullptr;
    if (ErrorCode err = FindOrInsertLayer(kSymbolOccurrenceLayerTitle, nullptr, kPlaceAboveAll, &layer, inserted))
        return err;
    return sArt->GetFirstArtOfLayer(layer, group);
}

ErrorCode ReadReferenceSymbol(ArtHandle group, ReferenceSymbol& symbol) {
    symbol = ReferenceSymbol{};
    if (!sArt || !sPath || !sPathStyle || !sUnicodeString) return kSuiteNotFound;

    UnicodeName name;
    if (ErrorCode err = sUnicodeString->NewUnicodeString(&name.handle)) return err;
    if (ErrorCode err = sArt->GetArtNameUnicode(group, name.handle, nullptr)) return err;
    int32_t length = 0;
    if (ErrorCode err = sUnicodeString->GetLength(name.handle, &length)) return err;
    std::vector<uint16_t> units(static_cast<std::size_t>(length) + 1u);
    if (ErrorCode err =
            sUnicodeString->GetAsUTF16(name.handle, units.data(), static_cast<int32_t>(units.size()), &length))
        return err;
    symbol.name.assign(units.begin(), units.begin() + length);

    FloatRect bounds{};
    if (ErrorCode err = sArt->GetArtBounds(group, &bounds)) return err;
    symbol.origin = FloatPoint{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};

    ArtHandle child = nullptr;
    if (ErrorCode err = sArt->GetArtFirstChild(group, &child)) return err;
    while (child != nullptr) {
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(child, &type)) return err;
        if (type == kPathArt) {
            symbol.paths.emplace_back();
            if (ErrorCode err = ReadPathChild(child, symbol.paths.back())) return err;
        } else if (type == kCompoundPathArt || type == kGroupArt) {
            symbol.wholes.push_back(ReferenceSymbol::Whole{child, symbol.paths.size()});
        } else {
            std::string text;
            if (ErrorCode err = DescribeUncopied(child, type, text)) return err;
            symbol.uncopied.push_back(std::move(text));
        }
        ArtHandle next = nullptr;
        if (ErrorCode err = sArt->GetArtSibling(child, &next)) return err;
        child = next;
    }
    return kNoErr;
}

ErrorCode PlaceWholeCopy(const ReferenceSymbol::Whole& whole, ArtHandle group, const FloatMatrix& placement,
                         bool select, ArtHandle* made) {
    if (made) *made = nullptr;
    if (!sArt || !sUnicodeString) return kSuiteNotFound;
    ArtHandle copy = nullptr;
    if (ErrorCode err = sArt->DuplicateArt(whole.art, kPlaceInsideOnBottom, group, &copy)) return err;
    if (made) *made = copy;
    if (ErrorCode err = sArt->SetArtUserAttr(copy, kArtLocked | kArtHidden | kArtSelected, 0)) return err;
    if (ErrorCode err = NameArt(copy, std::u16string())) return err;
    if (ErrorCode err = sArt->TransformArt(copy, &placement)) return err;
    if (select)
        if (ErrorCode err = sArt->SetArtUserAttr(copy, kArtSelected, kArtSelected)) return err;
    return kNoErr;
}

ErrorCode PlaceMemberCopy(const ReferenceSymbol::Path& member, ArtHandle group, const FloatMatrix& placement,
                          std::span<const PathSegment> segments, bool select, ArtHandle* made) {
    if (made) *made = nullptr;
    if (!sArt || !sPath || !sUnicodeString) return kSuiteNotFound;
    ArtHandle path = nullptr;
    if (ErrorCode err = sArt->DuplicateArt(member.art, kPlaceInsideOnBottom, group, &path)) return err;
    if (made) *made = path;
    // A placed path is unlocked, visible, unselected and without a name of
    // its own, whatever its member is.
    if (ErrorCode err = sArt->SetArtUserAttr(path, kArtLocked | kArtHidden | kArtSelected, 0)) return err;
    if (ErrorCode err = NameArt(path, std::u16string())) return err;
    if (ErrorCode err = sArt->TransformArt(path, &placement)) return err;
    // The anchors as the module computes them (the transform's float
    // arithmetic may differ from them in the last bit).
    if (segments.size() != member.segments.size()) {
        if (ErrorCode err = sPath->SetPathSegmentCount(path, static_cast<int16_t>(segments.size()))) return err;
    }
    const auto count = static_cast<int16_t>(segments.size());
    if (count > 0)
        if (ErrorCode err = sPath->SetPathSegments(path, 0, count, segments.data())) return err;
    if (select)
        if (ErrorCode err = sArt->SetArtUserAttr(path, kArtSelected, kArtSelected)) return err;
    return kNoErr;
}

FloatMatrix PlacementMatrix(FloatPoint origin, const SymbolPlacement& placement) {
    const FloatPoint& at = placement.position;
    const double dx = static_cast<double>(at.x) - origin.x, dy = static_cast<double>(at.y) - origin.y;
    if (!placement.turnDegrees)
        return FloatMatrix{1.0f, 0.0f, 0.0f, 1.0f, static_cast<float>(dx), static_cast<float>(dy)};
    // Moved by P - C, then turned about P: P + R (p - C).
    double c = 1.0, s = 0.0;
    RotationOf(*placement.turnDegrees, c, s);
    return FloatMatrix{static_cast<float>(c),
                       static_cast<float>(s),
                       static_cast<float>(-s),
                       static_cast<float>(c),
                       static_cast<float>(at.x - c * origin.x + s * origin.y),
                       static_cast<float>(at.y - s * origin.x - c * origin.y)};
}

FloatPoint PlacedPoint(FloatPoint p, FloatPoint origin, const SymbolPlacement& placement) {
    const FloatPoint& at = placement.position;
    FloatPoint moved{RoundToFloat(p.x + (static_cast<double>(at.x) - origin.x)),
                     RoundToFloat(p.y + (static_cast<double>(at.y) - origin.y))};
    if (placement.turnDegrees) RotatePoint(moved.x, moved.y, moved.x, moved.y, at.x, at.y, *placement.turnDegrees);
    return moved;
}

ErrorCode PlaceSymbolCopy(const ReferenceSymbol& symbol, ArtHandle occurrenceGroup, const SymbolPlacement& placement,
                          ArtHandle* placed) {
    if (placed) *placed = nullptr;
    if (!sArt || !sPath || !sPathStyle || !sUnicodeString) return kSuiteNotFound;
    if (symbol.CopiesEmpty()) return kNoErr;
    ArtHandle group = nullptr;
    if (ErrorCode err = sArt->NewArt(kGroupArt, kPlaceInsideOnTop, occurrenceGroup, &group)) return err;
    if (placed) *placed = group;
    const FloatMatrix matrix = PlacementMatrix(symbol.origin, placement);
    auto whole = symbol.wholes.begin();
    for (std::size_t k = 0; k <= symbol.paths.size(); ++k) {
        for (; whole != symbol.wholes.end() && whole->pathsAbove == k; ++whole)
            if (ErrorCode err = PlaceWholeCopy(*whole, group, matrix, placement.selectPaths)) return err;
        if (k < symbol.paths.size())
            if (ErrorCode err = CopyPath(symbol.paths[k], symbol.origin, placement, group)) return err;
    }
    return NameArt(group, symbol.name);
}

std::vector<std::string> UncopiedPartLines(const ReferenceSymbol& symbol) {
    std::vector<std::string> lines;
    const std::string name = LogText(symbol.name);
    for (const std::string& part : symbol.uncopied)
        lines.push_back("Nicht kopiert aus Symbol \"" + name + "\": " + part);
    if (symbol.CopiesEmpty())
        lines.push_back("Symbol \"" + name + "\" enthaelt nichts, was kopiert wird: keine Symbole plaziert");
    return lines;
}

ErrorCode PlaceSymbolCopyFlat(const ReferenceSymbol& symbol, ArtHandle occurrenceGroup,
                              const SymbolPlacement& placement, ArtHandle* placed) {
    if (symbol.paths.size() != 1 || !symbol.wholes.empty())
        return PlaceSymbolCopy(symbol, occurrenceGroup, placement, placed);
    if (placed) *placed = nullptr;
    if (!sArt || !sPath || !sPathStyle || !sUnicodeString) return kSuiteNotFound;
    ArtHandle path = nullptr;
    if (ErrorCode err = CopyPath(symbol.paths.front(), symbol.origin, placement, occurrenceGroup, &path)) return err;
    if (placed) *placed = path;
    return NameArt(path, symbol.name);
}

}  // namespace artkit
