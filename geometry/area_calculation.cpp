#include <geometry/area_calculation.hpp>

#include <geometry/geometry.hpp>
#include <geometry/layers.hpp>
#include <geometry/selection.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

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

bool InsideOutline(const SelectedAreas& selected, std::size_t record, float x, float y) {
    return PointInRingByAngleSum(selected.Outline(record), x, y) == 1;
}

}  // namespace

void FormatAreaLabel(double area, double oneDecimalFrom, char* text, std::size_t size) {
    if (area > 1000.0)
        std::snprintf(text, size, "%8.0f", std::trunc(area));  // the digits of "%8d" of the truncated area
    else if (area >= oneDecimalFrom)
        std::snprintf(text, size, "%8.1f", area);
    else
        std::snprintf(text, size, "%8.2f", area);
}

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
        outline.art = art;
        if (ErrorCode err = CompoundOf(art, &outline.compound)) return err;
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

std::vector<AreaLabel> CombineAreaCompounds(const SelectedAreas& selected, std::span<const double> areas) {
    const std::vector<AreaOutline>& records = selected.outlines;
    std::unordered_map<ArtHandle, std::vector<std::size_t>> members;
    for (std::size_t r = 0; r < records.size(); ++r)
        if (records[r].compound) members[records[r].compound].push_back(r);

    std::vector<AreaLabel> labels;
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!records[r].compound) {
            labels.push_back({r, areas[r], false, {}, {}});
            continue;
        }
        const std::vector<std::size_t>& group = members.at(records[r].compound);
        if (group.front() != r) continue;  // labelled with its first member
        AreaLabel label;
        label.compound = true;
        label.record = group.front();
        for (std::size_t m : group)
            if (areas[m] > areas[label.record]) label.record = m;
        const std::span<const PathSegment> outline = selected.Outline(label.record);
        label.area = areas[label.record];
        for (std::size_t m : group) {
            if (m == label.record) continue;
            const FloatPoint first = selected.points[records[m].firstPoint].anchor;
            if (PointInRingByAngleSum(outline, first.x, first.y) == 1) {
                label.area -= areas[m];
                label.subtracted.push_back(m);
            } else {
                label.area += areas[m];
                label.added.push_back(m);
            }
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

bool InsideAreaLabel(const SelectedAreas& selected, const AreaLabel& label, float x, float y) {
    if (InsideOutline(selected, label.record, x, y)) {
        bool inHole = false;
        for (std::size_t m : label.subtracted)
            if (InsideOutline(selected, m, x, y)) {
                inHole = true;
                break;
            }
        if (!inHole) return true;
    }
    for (std::size_t m : label.added)
        if (InsideOutline(selected, m, x, y)) return true;
    return false;
}

ErrorCode WriteAreaLabel(ArtHandle container, FloatPoint position, const char* text) {
    ArtHandle frame = nullptr;
    if (ErrorCode err = sTextFrame->NewPointText(kPlaceInsideOnTop, container, kHorizontalText, position, &frame))
        return err;
    TextRangeGuard range;
    if (ErrorCode err = sTextFrame->GetTextRange(frame, &range.range)) return err;
    return sTextRange->InsertAfter(range.range, text);
}
