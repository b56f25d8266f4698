// Snap points: the operation on the document, the parameter dialog with
// its warning, and the module's description for the shell.
#include "dellmor.hpp"

#include <artkit/layers.hpp>
#include <artkit/marker_layer.hpp>
#include <artkit/path_io.hpp>
#include <artkit/selection.hpp>
#include <geometry/geometry.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace dellmor {
namespace {

enum : int32_t {
    kItemDistance = 4,
    kItemMarkPoints = 6,
    kItemProtectedLayerOn = 7,
    kItemProtectedLayer = 8,
    kItemEndsOnly = 9,
};
constexpr int32_t kWarningDialogId = 16045;
constexpr int32_t kLayerMenuId = 800;

// The style of the marks: the default style with a light blue fill and a
// thin blue stroke.
ErrorCode MarkStyle(PathStyle& style) {
    if (ErrorCode err = sPathStyle->GetDefaultPathStyle(&style)) return err;
    style.fillPaint = 1;
    style.fill.color.kind = kProcessColor;
    style.fill.color.cmyk = CMYKColor{0.4f, 0.1f, 0.0f, 0.0f};
    style.strokePaint = 1;
    style.stroke.color.kind = kProcessColor;
    style.stroke.color.cmyk = CMYKColor{1.0f, 0.25f, 0.0f, 0.0f};
    style.stroke.width = 0.08f;
    return kNoErr;
}

ErrorCode MarkMovedPoints(const SnapPoints& points, const std::vector<uint8_t>& moved) {
    LayerHandle layer = nullptr;
    if (ErrorCode err = artkit::EnsureMarkerLayer(kMarkerLayerTitle, &layer)) return err;
    PathStyle style{};
    if (ErrorCode err = MarkStyle(style)) return err;
    for (std::size_t i = 0; i < moved.size(); ++i) {
        if (!moved[i]) continue;
        ArtHandle mark = nullptr;
        if (ErrorCode err = artkit::NewMarkerArt(layer, kPathArt, &mark)) return err;
        if (ErrorCode err = sPathStyle->SetPathStyle(mark, &style)) return err;
        const FloatPoint& at = points.points[i].anchor;
        if (ErrorCode err = artkit::MakeCirclePath(*sPath, mark, at.x, at.y, kMarkRadius)) return err;
    }
    return kNoErr;
}

}  // namespace

void WriteDefaults(void* block) {
    SnapParameters defaults{};
    defaults.snapDistance = kDefaultSnapDistance;
    // The title is not written at creation: the block keeps its zeros.
    std::memcpy(block, &defaults, offsetof(SnapParameters, protectedLayerTitle));
}

SnapParameters ClampedParameters(const SnapParameters& block) {
    SnapParameters parameters = block;
    if (std::isnan(parameters.snapDistance))
        parameters.snapDistance = kDefaultSnapDistance;
    else
        parameters.snapDistance = std::clamp(parameters.snapDistance, 0.0f, kMaxSnapDistance);
    parameters.protectedLayerTitle[sizeof parameters.protectedLayerTitle - 1] = '\0';
    return parameters;
}

ErrorCode SnapSelection(const SnapParameters& block, RunSummary* summary) {
    const SnapParameters parameters = ClampedParameters(block);
    double d = parameters.snapDistance;
    if (d == 0) d = 0.0001;
    const bool endsOnly = parameters.endsOnly != 0;
    const bool protectedLayerOn = parameters.protectedLayerOn != 0;

    artkit::MatchGuard matches;
    int32_t matchCount = 0, segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectedPaths(&matches.handle, &matchCount, &segmentTotal, 0)) return err;
    // Found by its entry number among the layers holding selected art.
    LayerHandle protectedLayer = nullptr;
    if (ErrorCode err = artkit::FindNthLayerWithSelectedArt(parameters.protectedLayerEntry, &protectedLayer)) return err;
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;

    SnapPoints points;
    std::vector<ArtHandle> arts;
    SnapResult result;
    std::vector<PathSegment> segments, written;
    // Everything is computed before the first change, so that a failed
    // allocation leaves the document as it was.
    try {
        for (int32_t i = 0; i < count; ++i) {
            ArtHandle art = nullptr;
            if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &art)) return err;
            if (artkit::IsOnMarkerLayer(art)) continue;
            LayerHandle layer = nullptr;
            if (ErrorCode err = sArt->GetLayerOfArt(art, &layer)) return err;
            int16_t n = 0;
            if (ErrorCode err = sPath->GetPathSegmentCount(art, &n)) return err;
            segments.resize(static_cast<std::size_t>(std::max<int16_t>(n, 0)));
            if (n > 0)
                if (ErrorCode err = sPath->GetPathSegments(art, 0, n, segments.data())) return err;
            points.AddPath(segments, protectedLayer != nullptr && layer == protectedLayer);
            arts.push_back(art);
            if (sUser->Cancel()) return kCancelled;
        }
        result = SnapAll(points, d, endsOnly, protectedLayerOn);
        std::size_t longest = 0;
        for (int32_t p = 0; p < points.PathCount(); ++p)
            longest = std::max(longest, static_cast<std::size_t>(points.firstPoint[static_cast<std::size_t>(p) + 1] -
                                                                 points.firstPoint[static_cast<std::size_t>(p)]));
        written.reserve(longest);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }

    for (int32_t p = 0; p < points.PathCount(); ++p) {
        if (result.pairCounts[static_cast<std::size_t>(p)] <= 0) continue;
        const auto first = static_cast<std::size_t>(points.firstPoint[static_cast<std::size_t>(p)]);
        const auto end = static_cast<std::size_t>(points.firstPoint[static_cast<std::size_t>(p) + 1]);
        DropRepeatedSegments(std::span<const PathSegment>(points.points.data() + first, end - first), written);
        ArtHandle art = arts[static_cast<std::size_t>(p)];
        const auto n = static_cast<int16_t>(written.size());
        if (ErrorCode err = sPath->SetPathSegmentCount(art, n)) return err;
        if (ErrorCode err = sPath->SetPathSegments(art, 0, n, written.data())) return err;
    }
    if (parameters.markPoints == 1)
        if (ErrorCode err = MarkMovedPoints(points, result.moved)) return err;

    RunSummary run{points.PathCount(), static_cast<int32_t>(points.points.size()), result.nodeCount,
                   result.movedCount};
    MessageLogEntry entry("Dellmor");
    entry.AddLine("Von %d selektierten Paths", run.paths);
    entry.AddLine("und %d selektierten Punkten", run.points);
    entry.AddLine("und bei %d Knoten", run.nodes);
    entry.AddLine("wurden %d Punkte bewegt.", run.moved);
    AppendMessageLogEntry(entry);
    if (summary) *summary = run;
    return kNoErr;
}

namespace {

int32_t IntValueOf(DialogRef dialog, int32_t itemId) {
    ItemRef item = shell::DialogItem(dialog, itemId);
    return item ? sADMItem->GetIntValue(item) : 0;
}

void ReadSnapDialog(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (item == nullptr || sADMItem == nullptr) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<SnapParameters>(dialog);
    if (block == nullptr) return;
    if (ItemRef distance = shell::DialogItem(dialog, kItemDistance))
        block->snapDistance = sADMItem->GetFloatValue(distance);
    block->markPoints = IntValueOf(dialog, kItemMarkPoints);
    block->endsOnly = IntValueOf(dialog, kItemEndsOnly);
    block->protectedLayerOn = IntValueOf(dialog, kItemProtectedLayerOn);
    ItemRef popup = shell::DialogItem(dialog, kItemProtectedLayer);
    block->protectedLayerEntry = static_cast<int16_t>(shell::ReadActiveEntry(popup));
    shell::ReadActiveEntryText(popup, block->protectedLayerTitle, sizeof block->protectedLayerTitle);
}

void SetCheckbox(DialogRef dialog, int32_t itemId, int32_t flag) {
    if (ItemRef item = shell::DialogItem(dialog, itemId)) sADMItem->SetBooleanValue(item, flag != 0);
}

}  // namespace

ErrorCode InitSnapDialog(DialogRef dialog) {
    if (sADMItem == nullptr) return kNoErr;
    SnapParameters parameters{};
    if (const auto* block = shell::DialogBlock<SnapParameters>(dialog))
        parameters = ClampedParameters(*block);
    else
        WriteDefaults(&parameters);

    shell::SetUpLayerPopup(dialog, kItemProtectedLayer, kLayerMenuId, shell::LayerChoice::kWithSelectedArtAnyState,
                           parameters.protectedLayerEntry);
    if (ItemRef distance = shell::DialogItem(dialog, kItemDistance)) {
        sADMItem->SetUnits(distance, kUnitsMillimetres);
        sADMItem->SetPrecision(distance, 3);
        sADMItem->SetMinFloatValue(distance, 0.0f);
        sADMItem->SetMaxFloatValue(distance, kMaxSnapDistance);
        sADMItem->SetFloatValue(distance, parameters.snapDistance);
    }
    SetCheckbox(dialog, kItemMarkPoints, parameters.markPoints);
    SetCheckbox(dialog, kItemEndsOnly, parameters.endsOnly);
    SetCheckbox(dialog, kItemProtectedLayerOn, parameters.protectedLayerOn);
    if (ItemRef popup = shell::DialogItem(dialog, kItemProtectedLayer))
        sADMItem->Enable(popup, parameters.protectedLayerOn != 0);
    shell::HookItem(dialog, kItemProtectedLayerOn, shell::OnCheckboxEnableItem8);
    shell::HookItem(dialog, kDialogOK, ReadSnapDialog);
    return kNoErr;
}

namespace {

// The shortest distance between consecutive anchors of the selected paths,
// marker layers included; 1e15 when there is none.
ErrorCode ShortestSegment(double* shortest) {
    *shortest = 1e15;
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;
    std::vector<PathSegment> segments;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &art)) return err;
        int16_t n = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(art, &n)) return err;
        if (n < 2) continue;
        segments.resize(static_cast<std::size_t>(n));
        if (ErrorCode err = sPath->GetPathSegments(art, 0, n, segments.data())) return err;
        for (std::size_t k = 1; k < segments.size(); ++k)
            *shortest = std::min(*shortest, ComputeDistance(segments[k - 1].anchor.x, segments[k - 1].anchor.y,
                                                            segments[k].anchor.x, segments[k].anchor.y));
    }
    return kNoErr;
}

// The common dialog; after OK a warning when the distance exceeds the
// selection's shortest segment. The filter runs either way.
ErrorCode RunDialog(FilterMessage* message) {
    if (ErrorCode err = shell::RunParameterDialog(message)) return err;
    const auto* block = shell::ParameterBlockAs<SnapParameters>(message);
    if (block == nullptr) return kNoErr;
    const SnapParameters parameters = ClampedParameters(*block);
    double shortest = 0;
    if (ErrorCode err = ShortestSegment(&shortest)) return err;
    if (static_cast<double>(parameters.snapDistance) > shortest && sADMDialog)
        sADMDialog->Modal(message->d.plugin, "", kWarningDialogId, kDialogModal, shell::InitNoticeDialog<16051>,
                          nullptr, 0);
    return kNoErr;
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Snap Points",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 100,
    .filterStringBound = 200,
    .filterName = "Dellmor Filter",
    .parameters = {.blockSize = sizeof(SnapParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Dellmor Plug-in Dialog",
                   .init = InitSnapDialog},
    .hooks = {.runParameterDialog = RunDialog,
              .runFilter = shell::RunOnParametersOrDefaults<
                  SnapParameters, WriteDefaults,
                  [](const SnapParameters& p) { return SnapSelection(p); }>},
};

}  // namespace
}  // namespace dellmor

SHELL_MODULE(dellmor::kModule);
