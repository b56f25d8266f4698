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
