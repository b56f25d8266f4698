#include "ostrevel.hpp"

#include <artkit/selection.hpp>
#include <geometry/geometry.hpp>
#include <geometry/ring_index.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ostrevel {
namespace {

constexpr size_t kTitleSize = 101;  // layer titles are compared on their first 100 characters

// One area: its anchors with the first repeated at the end, and their box,
// which lets most points skip the ring test (a point outside the box has an
// angle sum of 0, so the answer is the same).
struct Area {
    std::vector<PathSegment> ring;
    float left, right, bottom, top;
};

// The areas prepared for many points: an index of their boxes, so that a
// point visits only the areas whose box holds it, and each ring with its
// edges in bands, which answers as the angle sum without its trigonometry.
class AreaSet {
public:
    explicit AreaSet(const std::vector<Area>& areas) : boxes_(BoxesOf(areas)) {
        rings_.reserve(areas.size());
        for (const Area& area : areas) rings_.emplace_back(area.ring, AngleSumRule::kSkipVertex);
    }
    bool empty() const { return rings_.empty(); }

    bool InsideAny(float x, float y) const {
        boxes_.Holding(x, y, holding_);
        for (const int32_t id : holding_)
            if (rings_[static_cast<size_t>(id)].Contains(x, y) != 0) return true;
        return false;
    }

private:
    static std::vector<IndexBox> BoxesOf(const std::vector<Area>& areas) {
        std::vector<IndexBox> boxes;
        boxes.reserve(areas.size());
        for (const Area& area : areas) boxes.push_back({area.left, area.bottom, area.right, area.top});
        return boxes;
    }
    BoxContainmentIndex boxes_;
    std::vector<PreparedRing> rings_;
    mutable std::vector<int32_t> holding_;
};

ErrorCode LayerTitleOf(ArtHandle art, char (&title)[kTitleSize]) {
    title[0] = '\0';
    LayerHandle layer = nullptr;
    if (ErrorCode err = sArt->GetLayerOfArt(art, &layer)) return err;
    return sLayer->GetLayerTitle(layer, title, kTitleSize);
}

ErrorCode ReadSegments(ArtHandle art, std::vector<PathSegment>& segments) {
    int16_t count = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(art, &count)) return err;
    segments.resize(static_cast<size_t>(std::max<int16_t>(count, 0)));
    if (count > 0)
        if (ErrorCode err = sPath->GetPathSegments(art, 0, count, segments.data())) return err;
    return kNoErr;
}

ErrorCode CollectAreas(const char* areaLayer, std::vector<Area>& areas) {
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;
    std::vector<PathSegment> segments;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &art)) return err;
        int16_t type = 0;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        char title[kTitleSize];
        if (ErrorCode err = LayerTitleOf(art, title)) return err;
        if (std::strcmp(title, areaLayer) != 0 || type != kPathArt) continue;
        int32_t closed = 0;
        if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
        if (!closed) continue;
        if (ErrorCode err = ReadSegments(art, segments)) return err;
        if (segments.empty()) continue;
        Area area;
        area.ring = segments;
        area.ring.push_back(segments.front());
        area.left = area.right = segments.front().anchor.x;
        area.bottom = area.top = segments.front().anchor.y;
        for (const PathSegment& s : segments) {
            area.left = std::min(area.left, s.anchor.x);
            area.right = std::max(area.right, s.anchor.x);
            area.bottom = std::min(area.bottom, s.anchor.y);
            area.top = std::max(area.top, s.anchor.y);
        }
        areas.push_back(std::move(area));
    }
    return kNoErr;
}

// Whether the candidate lies inside the areas by the mode.
ErrorCode CandidateInside(ArtHandle art, int16_t mode, const AreaSet& areas,
                          std::vector<PathSegment>& segments, bool& inside) {
    inside = false;
    if (areas.empty()) return kNoErr;
    if (mode == kCentre) {
        FloatRect bounds{};
        if (ErrorCode err = sArt->GetArtBounds(art, &bounds)) return err;
        inside = areas.InsideAny((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
        return kNoErr;
    }
    if (ErrorCode err = ReadSegments(art, segments)) return err;
    if (segments.empty()) return kNoErr;  // a path without anchors lies nowhere
    if (mode == kCompletely) {
        inside = std::all_of(segments.begin(), segments.end(),
                             [&](const PathSegment& s) { return areas.InsideAny(s.anchor.x, s.anchor.y); });
    } else if (mode == kAnyAnchor) {
        inside = std::any_of(segments.begin(), segments.end(),
                             [&](const PathSegment& s) { return areas.InsideAny(s.anchor.x, s.anchor.y); });
    }
    return kNoErr;
}

}  // namespace

ErrorCode SelectInsideAreas(const shell::PopupChoiceParameters& parameters, int32_t* selectedCount) {
    char areaLayer[kTitleSize];
    std::memcpy(areaLayer, parameters.firstText, kTitleSize);
    areaLayer[kTitleSize - 1] = '\0';

    std::vector<Area> collected;
    if (ErrorCode err = CollectAreas(areaLayer, collected)) return err;
    const AreaSet areas(collected);

    artkit::ArtSetGuard all;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectArtByKind(&all.set, artkit::kArtKindPath, &count, 0)) return err;
    int32_t selected = 0;
    std::vector<PathSegment> segments;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(all.set, i, &art)) return err;
        int32_t attrs = 0;
        if (ErrorCode err = sArt->GetArtUserAttr(art, kArtLocked | kArtHidden, &attrs)) return err;
        if (attrs & (kArtLocked | kArtHidden)) continue;
        int16_t type = 0;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        char title[kTitleSize];
        if (ErrorCode err = LayerTitleOf(art, title)) return err;
        if (std::strcmp(title, areaLayer) == 0 || type != kPathArt) continue;
        bool inside = false;
        if (ErrorCode err = CandidateInside(art, parameters.secondEntry, areas, segments, inside)) return err;
        if (inside)
            if (ErrorCode err = sArt->SetArtUserAttr(art, kArtSelected, kArtSelected)) return err;
        int32_t state = 0;
        if (ErrorCode err = sArt->GetArtUserAttr(art, kArtSelected, &state)) return err;
        if (state & kArtSelected) ++selected;
    }

    MessageLogEntry entry("Ostrevel");
    entry.AddLine("Anzahl selektierter Path - Objekte: %d", selected - 1);
    entry.SetLineCount("1");
    AppendMessageLogEntry(entry);
    if (selectedCount) *selectedCount = selected;
    return kNoErr;
}

ErrorCode InitDialog(DialogRef dialog) {
    auto* block = shell::DialogBlock<shell::PopupChoiceParameters>(dialog);
    const int16_t firstEntry = block ? block->firstEntry : 0;
    const int16_t secondEntry = block ? block->secondEntry : 0;

    shell::SetUpPopup(dialog, shell::kSecondChoiceItem, 801, secondEntry);

    // The layer popup: the layers that are editable, visible and hold
    // selected art, in layer order; each entry's number is its position.
    shell::SetUpLayerPopup(dialog, shell::kFirstChoiceItem, 800, shell::LayerChoice::kWithSelectedArt, firstEntry);

    shell::HookItem(dialog, kDialogOK, shell::ReadPopupChoices);
    return kNoErr;
}

namespace {

ErrorCode RunFilter(FilterMessage* message) {
    return SelectInsideAreas(shell::PopupChoicesOf(message));
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Ostrevel",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 100,
    .filterStringBound = 200,
    .filterName = "Ostrevel Filter",
    .parameters = shell::PopupChoiceDialog(InitDialog),
    .hooks = {.runFilter = RunFilter},
};

}  // namespace
}  // namespace ostrevel

SHELL_MODULE(ostrevel::kModule);
