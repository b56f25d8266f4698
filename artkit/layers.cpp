#include <artkit/layers.hpp>

#include <shell/suites.hpp>

namespace artkit {

ErrorCode FindOrInsertLayer(const char* title, LayerHandle reference, int16_t paintOrder, LayerHandle* layer,
                            bool* inserted) {
    if (inserted) *inserted = false;
    if (!layer) return kBadParameter;
    *layer = nullptr;
    if (!sLayer) return kSuiteNotFound;
    LayerHandle found = nullptr;
    if (sLayer->GetLayerByTitle(&found, title) == kNoErr && found) {
        *layer = found;
        return kNoErr;
    }
    LayerHandle fresh = nullptr;
    if (ErrorCode err = sLayer->InsertLayer(reference, paintOrder, &fresh)) return err;
    if (inserted) *inserted = true;
    if (ErrorCode err = sLayer->SetLayerTitle(fresh, title)) return err;
    *layer = fresh;
    return kNoErr;
}

ErrorCode GetLayerTitleOfArt(ArtHandle art, char* title, int32_t size) {
    if (!title || size < 1) return kBadParameter;
    title[0] = '\0';
    if (!sArt || !sLayer) return kSuiteNotFound;
    LayerHandle layer = nullptr;
    if (ErrorCode err = sArt->GetLayerOfArt(art, &layer)) return err;
    const ErrorCode err = sLayer->GetLayerTitle(layer, title, size);
    if (err != kNoErr) title[0] = '\0';
    return err;
}

ErrorCode FindNthLayerWithSelectedArt(int32_t entry, LayerHandle* layer) {
    *layer = nullptr;
    int32_t position = 0;
    LayerHandle current = nullptr;
    ErrorCode err = sLayer->GetFirstLayer(&current);
    for (; err == kNoErr && current != nullptr; err = sLayer->GetNextLayer(current, &current)) {
        int32_t hasSelected = 0;
        if (ErrorCode e = sLayer->LayerHasSelectedArt(current, &hasSelected)) return e;
        if (hasSelected == 0) continue;
        if (position == entry) {
            *layer = current;
            return kNoErr;
        }
        ++position;
    }
    return err;
}

}  // namespace artkit
