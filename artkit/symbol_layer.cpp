#include <artkit/layers.hpp>
#include <artkit/path_io.hpp>
#include <artkit/symbol_layer.hpp>
#include <geometry/geometry.hpp>

#include <shell/suites.hpp>

#include <cstddef>
#include <cstdint>

namespace artkit {

namespace {

// A host Unicode string for the names, disposed on every way out.
struct NameString {
    UnicodeStringHandle handle = nullptr;
    ~NameString() {
        if (handle && sUnicodeString) sUnicodeString->DisposeUnicodeString(handle);
    }
};

// The layer by its title; a null layer and 0 when there is none.
ErrorCode FindLayer(LayerHandle* layer) {
    *layer = nullptr;
    const ErrorCode err = sLayer->GetLayerByTitle(layer, kSymbolReferenceLayerTitle);
    if (err == kNotFound) {
        *layer = nullptr;
        return kNoErr;
    }
    return err;
}

// Whether a child of the layer's group counts as a symbol.
ErrorCode CountsAsSymbol(ArtHandle child, SymbolNumbering numbering, bool& counts) {
    counts = false;
    int16_t type = kUnknownArt;
    if (ErrorCode err = sArt->GetArtType(child, &type)) return err;
    if (type != kGroupArt) return kNoErr;
    if (numbering == SymbolNumbering::kUsableGroups) {
        int32_t attrs = 0;
        if (ErrorCode err = sArt->GetArtUserAttr(child, kArtLocked | kArtHidden, &attrs)) return err;
        if (attrs != 0) return kNoErr;
    }
    counts = true;
    return kNoErr;
}

// Walks the children of group in art-tree order and calls visit(child,
// position) for each symbol; visit answers true to stop.
template <class Visit>
ErrorCode WalkSymbols(ArtHandle group, SymbolNumbering numbering, Visit visit) {
    ArtHandle child = nullptr;
    if (ErrorCode err = sArt->GetArtFirstChild(group, &child)) return err;
    int32_t position = 0;
    while (child != nullptr) {
        bool counts = false;
        if (ErrorCode err = CountsAsSymbol(child, numbering, counts)) return err;
        if (counts) {
            bool stop = false;
            if (ErrorCode err = visit(child, position, stop)) return err;
            if (stop) return kNoErr;
            ++position;
        }
        ArtHandle next = nullptr;
        if (ErrorCode err = sArt->GetArtSibling(child, &next)) return err;
        child = next;
    }
    return kNoErr;
}

// The art name, each UTF-16 unit narrowed to its low 8 bits, cut to
// kSymbolNameLength characters.
ErrorCode ReadSymbolName(ArtHandle art, NameString& buffer, std::string& name) {
    if (ErrorCode err = sArt->GetArtNameUnicode(art, buffer.handle, nullptr)) return err;
    uint16_t units[kSymbolNameLength + 1] = {};
    int32_t length = 0;
    if (ErrorCode err =
            sUnicodeString->GetAsUTF16(buffer.handle, units, static_cast<int32_t>(std::size(units)), &length))
        return err;
    name.clear();
    for (std::size_t i = 0; i < kSymbolNameLength && i < static_cast<std::size_t>(length); ++i)
        name += static_cast<char>(units[i] & 0xFF);
    return kNoErr;
}

PathSegment Corner(float x, float y) {
    return PathSegment{{x, y}, {x, y}, {x, y}, 1};
}

ErrorCode MakeTickBox(ArtHandle path) {
    FloatPoint origin{0.0f, 0.0f};
    if (ErrorCode err = sDocument->GetDocumentRulerOrigin(&origin)) return err;
    const float x = origin.x + 10.0f;
    const float y = origin.y + 10.0f;
    const PathSegment segments[7] = {Corner(x, y),         Corner(x + 2, y),     Corner(x + 2, y + 1),
                                     Corner(x - 2, y + 1), Corner(x - 2, y - 1), Corner(x + 2, y - 1),
                                     Corner(x + 2, y)};
    if (ErrorCode err = sPath->SetPathSegments(path, 0, 7, segments)) return err;
    return sPath->SetPathClosed(path, 0);
}

ErrorCode MakeDefaultSymbol(const SymbolLayerForm& form, ArtHandle layerGroup) {
    ArtHandle group = nullptr;
    if (ErrorCode err = sArt->NewArt(kGroupArt, kPlaceInsideOnTop, layerGroup, &group)) return err;
    if (ErrorCode err = sArt->SetArtName(group, kDefaultSymbolName)) return err;
    ArtHandle path = nullptr;
    if (ErrorCode err = sArt->NewArt(kPathArt, kPlaceInsideOnTop, group, &path)) return err;
    if (ErrorCode err = sPath->SetPathSegmentCount(path, 0)) return err;

    PathStyle style{};
    if (ErrorCode err = sPathStyle->GetDefaultPathStyle(&style)) return err;
    style.fillPaint = 1;
    style.fill.color = Color{};
    style.fill.color.kind = kProcessColor;
    style.fill.color.cmyk = CMYKColor{0.4f, 0.1f, 0.0f, 0.0f};
    style.strokePaint = 1;
    style.stroke.color = Color{};
    style.stroke.color.kind = kProcessColor;
    style.stroke.color.cmyk = CMYKColor{1.0f, 0.25f, 0.0f, 0.0f};
    style.stroke.width = form.strokeWidth;
    if (ErrorCode err = sPathStyle->SetPathStyle(path, &style)) return err;

    if (form.shape.kind == DefaultSymbolShape::Kind::kTickBox) return MakeTickBox(path);
    return MakeCirclePath(*sPath, path, form.shape.centre.x, form.shape.centre.y, form.shape.radius);
}

bool SuitesHeld() {
    return sLayer && sArt && sPath && sPathStyle && sUnicodeString && sDocument;
}

}  // namespace

ErrorCode EnsureSymbolReferenceLayer(const SymbolLayerForm& form, SymbolLayerListing& listing) {
    listing = SymbolLayerListing{};
    if (!SuitesHeld()) return kSuiteNotFound;

    if (ErrorCode err = FindOrInsertLayer(kSymbolReferenceLayerTitle, nullptr, kPlaceAboveAll, &listing.layer,
                                          &listing.layerInserted))
        return err;
    if (ErrorCode err = sArt->GetFirstArtOfLayer(listing.layer, &listing.group)) return err;

    if (form.selectLayerGroup && !listing.layerInserted) {
        int32_t attrs = 0;
        if (ErrorCode err = sArt->GetArtUserAttr(listing.group, kArtLocked | kArtHidden, &attrs)) return err;
        if (attrs == 0) {
            if (ErrorCode err = sArt->SetArtUserAttr(listing.group, kArtSelected, kArtSelected)) return err;
        }
    }

    bool makeDefault = false;
    switch (form.creation) {
        case SymbolCreation::kWhenLayerMissing:
            makeDefault = listing.layerInserted;
            break;
        case SymbolCreation::kWhenLayerWithoutArt: {
            int32_t hasArt = 0;
            if (ErrorCode err = sLayer->LayerHasArt(listing.layer, &hasArt)) return err;
            makeDefault = hasArt == 0;
            break;
        }
        case SymbolCreation::kWhenNoUsableSymbol: {
            bool found = false;
            if (ErrorCode err =
                    WalkSymbols(listing.group, form.numbering, [&](ArtHandle, int32_t, bool& stop) -> ErrorCode {
                        found = stop = true;
                        return kNoErr;
                    }))
                return err;
            makeDefault = !found;
            break;
        }
        case SymbolCreation::kNever:
            break;
    }
    if (makeDefault) {
        if (ErrorCode err = MakeDefaultSymbol(form, listing.group)) return err;
        listing.defaultMade = true;
    }

    NameString name;
    if (ErrorCode err = sUnicodeString->NewUnicodeString(&name.handle)) return err;
    std::string text;
    return WalkSymbols(listing.group, form.numbering, [&](ArtHandle child, int32_t, bool&) -> ErrorCode {
        if (ErrorCode err = ReadSymbolName(child, name, text)) return err;
        listing.names.push_back(text);
        return kNoErr;
    });
}

ErrorCode FindReferenceSymbol(SymbolNumbering numbering, int32_t position, ArtHandle* symbol) {
    if (!symbol) return kBadParameter;
    *symbol = nullptr;
    if (!sLayer || !sArt) return kSuiteNotFound;
    LayerHandle layer = nullptr;
    if (ErrorCode err = FindLayer(&layer)) return err;
    if (layer == nullptr || position < 0) return kNotFound;
    ArtHandle group = nullptr;
    if (ErrorCode err = sArt->GetFirstArtOfLayer(layer, &group)) return err;
    if (ErrorCode err = WalkSymbols(group, numbering, [&](ArtHandle child, int32_t at, bool& stop) -> ErrorCode {
            if (at == position) {
                *symbol = child;
                stop = true;
            }
            return kNoErr;
        }))
        return err;
    return *symbol ? kNoErr : kNotFound;
}

ErrorCode ReadSymbolLayerContents(SymbolNumbering numbering, SymbolLayerContents& contents) {
    contents = SymbolLayerContents{};
    if (!sLayer || !sArt) return kSuiteNotFound;
    LayerHandle layer = nullptr;
    if (ErrorCode err = FindLayer(&layer)) return err;
    if (layer == nullptr) return kNotFound;
    ArtHandle group = nullptr;
    if (ErrorCode err = sArt->GetFirstArtOfLayer(layer, &group)) return err;
    if (ErrorCode err = sArt->GetArtFirstChild(group, &contents.firstChild)) return err;
    return WalkSymbols(group, numbering, [&](ArtHandle child, int32_t, bool&) -> ErrorCode {
        contents.symbols.push_back(child);
        return kNoErr;
    });
}

}  // namespace artkit
