// Keep paths selected by geometry: the operation on the document, the
// parameter dialog and the module's description for the shell.
#include "lomvard.hpp"

#include <artkit/marker_layer.hpp>
#include <artkit/selected_paths_dialog.hpp>
#include <artkit/selection.hpp>
#include <geometry/geometry.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cstring>

namespace lomvard {
namespace {

enum : int32_t {
    kItemKeepClosed = 7,
    kItemKeepSinglePoint = 8,
    kItemKeepCopies = 9,
    kItemCompareTangents = 10,
    kItemKeepFragments = 11,
    kItemKeepTooSmall = 12,
    kItemMinimumSide = 13,
    kItemDeleteCoincident = 14,
    kItemMarkDeleted = 15,
};

constexpr float kMinimumSideLow = 1e-6f;
constexpr float kMinimumSideHigh = 100.0f;

// Deletes the given segments (ascending indices) from the path, from the
// last one down, each run of neighbours in one request.
ErrorCode DeleteSegments(ArtHandle art, const std::vector<int32_t>& indices) {
    size_t end = indices.size();
    while (end > 0) {
        size_t begin = end - 1;
        while (begin > 0 && indices[begin - 1] + 1 == indices[begin]) --begin;
        const auto first = static_cast<int16_t>(indices[begin]);
        const auto count = static_cast<int16_t>(end - begin);
        if (ErrorCode err = sPath->DeletePathSegments(art, first, count)) return err;
        end = begin;
    }
    return kNoErr;
}

// Reads one selected path into its working copy, cleaned like the document
// when the parameters ask for it; the deleted anchors go to deleted.
ErrorCode ExaminePath(ArtHandle art, LayerHandle layer, const GeometryKeepParameters& parameters,
                      ExaminedPath& path, std::vector<FloatPoint>& deleted) {
    int16_t count = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(art, &count)) return err;
    int32_t closed = 0;
    if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
    path.segments.resize(static_cast<size_t>(std::max<int16_t>(count, 0)));
    if (count > 0)
        if (ErrorCode err = sPath->GetPathSegments(art, 0, count, path.segments.data())) return err;
    path.closed = closed != 0;
    path.layer = layer;

    if (parameters.deleteCoincidentPoints) {
        const std::vector<int32_t> indices = CoincidentAnchorsToDelete(path.segments, path.closed);
        if (!indices.empty()) {
            if (ErrorCode err = DeleteSegments(art, indices)) return err;
            for (int32_t k : indices) deleted.push_back(path.segments[static_cast<size_t>(k)].anchor);
            for (auto k = indices.rbegin(); k != indices.rend(); ++k)
                path.segments.erase(path.segments.begin() + *k);
        }
    }
    return kNoErr;
}

// Marks where points went: small circles on the marker layer.
ErrorCode MarkDeletedPoints(const std::vector<FloatPoint>& points) {
    const artkit::PointMarkColours colours{CMYKColor{0.0f, 0.6f, 0.0f, 0.4f}, CMYKColor{1.0f, 0.0f, 0.5f, 0.0f}};
    return artkit::MarkPointsWithCircles(kMarkerLayerTitle, points, colours, kMarkRadius);
}

}  // namespace

void WriteDefaults(void* block) {
    GeometryKeepParameters defaults{};
    defaults.minimumSide = kDefaultMinimumSide;
    defaults.deleteCoincidentPoints = 1;
    defaults.markDeletedPoints = 1;
    std::memcpy(block, &defaults, sizeof defaults);
}

ErrorCode KeepPathsSelectedByGeometry(const GeometryKeepParameters& parameters, RunSummary* summary) {
    // The selection must hold paths; its segment total is not needed
    // beyond that, since the work data grows with the paths.
    artkit::MatchGuard matches;
    int32_t matchCount = 0, segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectedPaths(&matches.handle, &matchCount, &segmentTotal, 0)) return err;
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;

    std::vector<ExaminedPath> paths;
    std::vector<ArtHandle> arts;
    std::vector<FloatPoint> deleted;
    paths.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &art)) return err;
        int16_t type = 0;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        LayerHandle layer = nullptr;
        if (ErrorCode err = sArt->GetLayerOfArt(art, &layer)) return err;
        if (artkit::IsOnMarkerLayer(art)) continue;
        if (type != kPathArt) {
            if (sUser->Cancel()) return kCancelled;
            continue;
        }
        ExaminedPath path;
        if (ErrorCode err = ExaminePath(art, layer, parameters, path, deleted)) return err;
        paths.push_back(std::move(path));
        arts.push_back(art);
        if (sUser->Cancel()) return kCancelled;
    }

    RunTests(paths, parameters);

    int32_t kept = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (ErrorCode err = sArt->SetArtUserAttr(arts[i], kArtSelected, paths[i].keep ? kArtSelected : 0))
            return err;
        kept += paths[i].keep ? 1 : 0;
    }

    if (parameters.markDeletedPoints)
        if (ErrorCode err = MarkDeletedPoints(deleted)) return err;

    const auto deletedCount = static_cast<int32_t>(deleted.size());
    if (summary) {
        summary->examined = static_cast<int32_t>(paths.size());
        summary->kept = kept;
        summary->deletedPoints = std::move(deleted);
    }
    paths.clear();
    paths.shrink_to_fit();

    MessageLogEntry entry("Lomvard");
    if (parameters.deleteCoincidentPoints) {
        entry.AddLine("Anzahl geloeschter Punkte: %d", deletedCount);
        entry.SetLineCount("1");
    } else {
        entry.SetLineCount("0");
    }
    AppendMessageLogEntry(entry);
    return kNoErr;
}

namespace {

// A check box that enables another item of its dialog while it is on.
void EnableWithCheckbox(ItemRef item, NotifierRef notifier, int32_t target) {
    if (!shell::IsUserChanged(notifier) || item == nullptr || sADMItem == nullptr) return;
    const int32_t on = sADMItem->GetBooleanValue(item);
    if (ItemRef other = shell::DialogItem(sADMItem->GetDialog(item), target)) sADMItem->Enable(other, on != 0);
}

void OnCheckboxEnableItem10(ItemRef item, NotifierRef notifier) {
    EnableWithCheckbox(item, notifier, kItemCompareTangents);
}

void OnCheckboxEnableItem13(ItemRef item, NotifierRef notifier) {
    EnableWithCheckbox(item, notifier, kItemMinimumSide);
}

int32_t IntValueOf(DialogRef dialog, int32_t itemId) {
    ItemRef item = shell::DialogItem(dialog, itemId);
    return item ? sADMItem->GetIntValue(item) : 0;
}

void OnOK(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (item == nullptr || sADMItem == nullptr) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<GeometryKeepParameters>(dialog);
    if (block == nullptr) return;
    block->keepClosed = IntValueOf(dialog, kItemKeepClosed);
    block->keepSinglePoint = IntValueOf(dialog, kItemKeepSinglePoint);
    block->keepCopies = IntValueOf(dialog, kItemKeepCopies);
    block->compareTangents = IntValueOf(dialog, kItemCompareTangents);
    block->keepFragments = IntValueOf(dialog, kItemKeepFragments);
    block->keepTooSmall = IntValueOf(dialog, kItemKeepTooSmall);
    if (ItemRef side = shell::DialogItem(dialog, kItemMinimumSide)) block->minimumSide = sADMItem->GetFloatValue(side);
    block->deleteCoincidentPoints = IntValueOf(dialog, kItemDeleteCoincident);
    block->markDeletedPoints = IntValueOf(dialog, kItemMarkDeleted);
}

void SetCheckbox(DialogRef dialog, int32_t itemId, int32_t flag) {
    if (ItemRef item = shell::DialogItem(dialog, itemId)) sADMItem->SetBooleanValue(item, flag != 0);
}

void EnableItem(DialogRef dialog, int32_t itemId, int32_t enable) {
    if (ItemRef item = shell::DialogItem(dialog, itemId)) sADMItem->Enable(item, enable != 0);
}

}  // namespace

ErrorCode InitDialog(DialogRef dialog) {
    if (sADMItem == nullptr) return kNoErr;
    const auto parameters = shell::DialogBlockOrDefaults<GeometryKeepParameters>(dialog, WriteDefaults);

    SetCheckbox(dialog, kItemKeepClosed, parameters.keepClosed);
    SetCheckbox(dialog, kItemKeepSinglePoint, parameters.keepSinglePoint);
    SetCheckbox(dialog, kItemKeepCopies, parameters.keepCopies);
    SetCheckbox(dialog, kItemCompareTangents, parameters.compareTangents);
    SetCheckbox(dialog, kItemKeepFragments, parameters.keepFragments);
    SetCheckbox(dialog, kItemKeepTooSmall, parameters.keepTooSmall);
    SetCheckbox(dialog, kItemDeleteCoincident, parameters.deleteCoincidentPoints);
    SetCheckbox(dialog, kItemMarkDeleted, parameters.markDeletedPoints);
    EnableItem(dialog, kItemCompareTangents, parameters.keepCopies);
    EnableItem(dialog, kItemMinimumSide, parameters.keepTooSmall);
    shell::HookItem(dialog, kItemKeepCopies, OnCheckboxEnableItem10);
    shell::HookItem(dialog, kItemKeepTooSmall, OnCheckboxEnableItem13);
    if (ItemRef side = shell::DialogItem(dialog, kItemMinimumSide)) {
        sADMItem->SetUnits(side, kUnitsMillimetres);
        sADMItem->SetMinFloatValue(side, kMinimumSideLow);
        sADMItem->SetMaxFloatValue(side, kMinimumSideHigh);
        sADMItem->SetFloatValue(side, parameters.minimumSide);
    }
    shell::HookItem(dialog, kDialogOK, OnOK);
    return kNoErr;
}

namespace {

constexpr shell::ModuleDescription kModule{
    .pluginName = "Lomvard",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 16394,
    .filterStringBound = 16402,
    .filterName = "Lomvard Filter",
    .parameters = {.blockSize = sizeof(GeometryKeepParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Dellmor Plug-in Dialog",
                   .init = InitDialog},
    .hooks = {.runParameterDialog = artkit::RunParameterDialogForSelectedPaths,
              .runFilter = shell::RunOnParametersOrDefaults<
                  GeometryKeepParameters, WriteDefaults,
                  [](const GeometryKeepParameters& p) { return KeepPathsSelectedByGeometry(p); }>},
};

}  // namespace
}  // namespace lomvard

SHELL_MODULE(lomvard::kModule);
