#include <artkit/layers.hpp>
#include <artkit/marker_layer.hpp>
#include <artkit/path_io.hpp>
#include <geometry/geometry.hpp>

#include <shell/suites.hpp>

#include <cstddef>
#include <cstring>
#include <vector>

namespace artkit {

bool LayerTitleBeginsWith(LayerHandle layer, const char* prefix) {
    if (!sLayer || !sUnicodeString || !layer || !prefix) return false;
    const std::size_t size = std::strlen(prefix);
    UnicodeStringHandle title = nullptr;
    if (sUnicodeString->NewUnicodeString(&title) != kNoErr) return false;
    std::vector<uint16_t> units(size + 1, 0);
    int32_t length = 0;
    bool ok = sLayer->GetLayerTitleUnicode(layer, title) == kNoErr &&
              sUnicodeString->GetAsUTF16(title, units.data(), static_cast<int32_t>(units.size()), &length) == kNoErr;
    sUnicodeString->DisposeUnicodeString(title);
    if (!ok || length < 0 || static_cast<std::size_t>(length) < size) return false;
    for (std::size_t i = 0; i < size; ++i)
        if (static_cast<char>(units[i] & 0xFF) != prefix[i]) return false;
    return true;
}

bool IsMarkerLayer(LayerHandle layer) {
    return LayerTitleBeginsWith(layer, kMarkerLayerPrefix);
}

bool IsOnMarkerLayer(ArtHandle art) {
    if (!sArt) return false;
    LayerHandle layer = nullptr;
    if (sArt->GetLayerOfArt(art, &layer) != kNoErr || !layer) return false;
    return IsMarkerLayer(layer);
}

ErrorCode EnsureMarkerLayer(const char* title, LayerHandle* layer) {
    return FindOrInsertLayer(title, nullptr, kPlaceAboveAll, layer);
}

ErrorCode NewMarkerArt(LayerHandle markerLayer, int16_t type, ArtHandle* art) {
    if (!art) return kBadParameter;
    *art = nullptr;
    if (!sArt) return kSuiteNotFound;
    ArtHandle root = nullptr;
    if (ErrorCode err = sArt->GetFirstArtOfLayer(markerLayer, &root)) return err;
    return sArt->NewArt(type, kPlaceInsideOnTop, root, art);
}

ErrorCode MarkPointsWithCircles(const char* title, const std::vector<FloatPoint>& points,
                                const PointMarkColours& colours, double radius) {
    if (!sPathStyle || !sPath) return kSuiteNotFound;
    LayerHandle layer = nullptr;
    if (ErrorCode err = EnsureMarkerLayer(title, &layer)) return err;
    PathStyle style{};
    if (ErrorCode err = sPathStyle->GetDefaultPathStyle(&style)) return err;
    style.fillPaint = 1;
    style.fill.color.kind = kProcessColor;
    style.fill.color.cmyk = colours.fill;
    style.strokePaint = 1;
    style.stroke.color.kind = kProcessColor;
    style.stroke.color.cmyk = colours.stroke;
    style.stroke.width = 0.08f;
    for (const FloatPoint& point : points) {
        ArtHandle mark = nullptr;
        if (ErrorCode err = NewMarkerArt(layer, kPathArt, &mark)) return err;
        if (ErrorCode err = sPathStyle->SetPathStyle(mark, &style)) return err;
        if (ErrorCode err = MakeCirclePath(*sPath, mark, point.x, point.y, radius)) return err;
    }
    return kNoErr;
}

}  // namespace artkit
