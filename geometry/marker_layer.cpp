#include <geometry/geometry.hpp>
#include <geometry/layers.hpp>
#include <geometry/marker_layer.hpp>

#include <shell/suites.hpp>

#include <cstring>

bool IsMarkerLayer(LayerHandle layer) {
    if (!sLayer || !sUnicodeString || !layer) return false;
    UnicodeStringHandle title = nullptr;
    if (sUnicodeString->NewUnicodeString(&title) != kNoErr) return false;
    char prefix[11] = {};
    bool ok = sLayer->GetLayerTitleUnicode(layer, title) == kNoErr;
    if (ok) {
        uint16_t units[16] = {};
        int32_t length = 0;
        ok = sUnicodeString->GetAsUTF16(title, units, 16, &length) == kNoErr;
        for (int32_t i = 0; ok && i < 10 && i < length && i < 16; ++i) {
            if (units[i] == 0) break;
            prefix[i] = static_cast<char>(units[i] & 0xFF);
        }
    }
    sUnicodeString->DisposeUnicodeString(title);
    return ok && std::memcmp(prefix, kMarkerLayerPrefix, 10) == 0;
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
