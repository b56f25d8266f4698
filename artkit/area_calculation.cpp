#include <artkit/area_calculation.hpp>

#include <artkit/layers.hpp>
#include <artkit/selection.hpp>
#include <shell/suites.hpp>

#include <algorithm>

namespace artkit {

namespace {

// Releases a text range on every way out.
struct TextRangeGuard {
    TextRangeHandle range = nullptr;
    TextRangeGuard() = default;
    TextRangeGuard(const TextRangeGuard&) = delete;
    TextRangeGuard& operator=(const TextRangeGuard&) = delete;
    ~TextRangeGuard() {
        if (range && sTextRange) sTextRange->Release(range);
    }
};

// The compound path that art is a member of, or null.
ErrorCode CompoundOf(ArtHandle art, ArtHandle* compound) {
    *compound = nullptr;
    ArtHandle parent = nullptr;
    if (ErrorCode err = sArt->GetArtParent(art, &parent)) return err;
    if (parent == nullptr) return kNoErr;
    int16_t type = 0;
    if (ErrorCode err = sArt->GetArtType(parent, &type)) return err;
    if (type == kCompoundPathArt) *compound = parent;
    return kNoErr;
}

}  // namespace

ErrorCode PrepareCalculatedAreasLayer(ArtHandle* container) {
    LayerHandle layer = nullptr;
    if (ErrorCode err = FindOrInsertLayer(kCalculatedAreasLayer, nullptr, kPlaceAboveAll, &layer)) return err;
    if (ErrorCode err = sLayer->SetCurrentLayer(layer)) return err;
    LayerHandle current = nullptr;
    if (ErrorCode err = sLayer->GetCurrentLayer(&current)) return err;
    return sArt->GetFirstArtOfLayer(current, container);
}

ErrorCode CollectSelectedAreas(SelectedAreas& selected) {
    ArtSetGuard set;
    int32_t count = 0, segmentTotal = 0;
    if (ErrorCode err = CollectSelectionForRun(&set.set, kArtKindPathsGroupsCompounds, &count, &segmentTotal))
        return err;
    selected.points.reserve(static_cast<std::size_t>(std::max(segmentTotal, 0)) + static_cast<std::size_t>(count) + 1);
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(set.set, i, &art)) return err;
        int16_t type = 0;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type == kCompoundPathArt) {
            ++selected.compoundCount;
            continue;
        }
        if (type != kPathArt) continue;
        AreaOutline outline;
        ArtHandle compound = nullptr;
        if (ErrorCode err = CompoundOf(art, &compound)) return err;
        outline.art = art;
        outline.compound = compound;
        int16_t segments = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(art, &segments)) return err;
        int32_t closed = 0;
        if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
        if (!closed || segments <= 0) continue;  // no outline, no area
        outline.firstPoint = selected.points.size();
        outline.pointCount = static_cast<std::size_t>(segments) + 1;
        selected.points.resize(selected.points.size() + outline.pointCount);
        if (ErrorCode err = sPath->GetPathSegments(art, 0, segments, &selected.points[outline.firstPoint]))
            return err;
        selected.points.back() = selected.points[outline.firstPoint];
        selected.outlines.push_back(outline);
    }
    return kNoErr;
}

ErrorCode WriteAreaLabel(ArtHandle container, FloatPoint position, const char* text) {
    ArtHandle frame = nullptr;
    if (ErrorCode err = sTextFrame->NewPointText(kPlaceInsideOnTop, container, kHorizontalText, position, &frame))
        return err;
    TextRangeGuard range;
    if (ErrorCode err = sTextFrame->GetTextRange(frame, &range.range)) return err;
    return sTextRange->InsertAfter(range.range, text);
}

}  // namespace artkit
