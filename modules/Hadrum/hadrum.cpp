#include "hadrum.hpp"

#include "assembly.hpp"
#include "generalise.hpp"
#include "smooth.hpp"
#include "work_path.hpp"

#include <artkit/marker_layer.hpp>
#include <artkit/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace hadrum {
namespace {

// The longest path the host keeps.
constexpr std::size_t kMaxPathSegments = 32767;
constexpr float kEdgeStrokeWidth = 0.08f;

// Where the run writes: the output layer and its art group.
struct Output {
    LayerHandle layer = nullptr;
    ArtHandle group = nullptr;
    bool markerLayer = false;
};

// Reads the selected paths: every path with a segment widens the extents,
// every closed one becomes an object (its art kept to be deselected).
ErrorCode ReadObjects(ObjectSet& objects, std::vector<ArtHandle>& used) {
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;
    std::vector<PathSegment> anchors;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type != kPathArt) continue;
        int16_t segments = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(art, &segments)) return err;
        if (segments <= 0) continue;  // no anchor, no place
        int32_t closed = 0;
        if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
        FloatRect bounds{};
        if (ErrorCode err = sArt->GetArtBounds(art, &bounds)) return err;
        anchors.clear();
        if (closed && objects.NeedsAnchors()) {
            anchors.resize(static_cast<std::size_t>(std::min<int16_t>(segments, kMaxObjectSegments)));
            if (ErrorCode err =
                    sPath->GetPathSegments(art, 0, static_cast<int16_t>(anchors.size()), anchors.data()))
                return err;
        } else if (closed) {
            anchors.resize(1);  // type 0 only needs to know there is an anchor
        }
        const std::size_t before = objects.records.size();
        objects.AddPath(bounds, closed != 0, anchors);
        if (objects.records.size() > before) used.push_back(art);
    }
    return kNoErr;
}

// The layer the outlines go to: found by its title, visible and editable.
ErrorCode FindOutput(const char* title, Output& output) {
    if (title[0] == '\0') return kNotFound;  // no layer was offered
    if (ErrorCode err = sLayer->GetLayerByTitle(&output.layer, title)) return err;
    if (!output.layer) return kNotFound;
    int32_t visible = 0, editable = 0;
    if (ErrorCode err = sLayer->GetLayerVisible(output.layer, &visible)) return err;
    if (ErrorCode err = sLayer->GetLayerEditable(output.layer, &editable)) return err;
    if (!visible || !editable) return kLayerLockedOrHidden;
    if (ErrorCode err = sArt->GetFirstArtOfLayer(output.layer, &output.group)) return err;
    output.markerLayer = artkit::IsMarkerLayer(output.layer);
    return kNoErr;
}

// The style of every path the run makes: no fill, a process-black stroke of 0.08 points.
ErrorCode EdgeStyle(PathStyle& style) {
    if (ErrorCode err = sPathStyle->GetDefaultPathStyle(&style)) return err;
    style.fillPaint = 0;
    style.strokePaint = 1;
    style.stroke.color = Color{};
    style.stroke.color.kind = kProcessColor;
    style.stroke.color.cmyk = CMYKColor{0, 0, 0, 1};
    style.stroke.width = kEdgeStrokeWidth;
    return kNoErr;
}

// Writes the paths at the bottom of the output layer, in order, selected.
// A path longer than the host keeps stops the write before anything is made.
ErrorCode WritePaths(const WorkPaths& paths, const Output& output) {
    for (const WorkPath& path : paths)
        if (path.segments.size() > kMaxPathSegments) return kTooManyAnchorPoints;
    PathStyle style{};
    if (ErrorCode err = EdgeStyle(style)) return err;
    for (const WorkPath& path : paths) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArt->NewArt(kPathArt, kPlaceInsideOnBottom, output.group, &art)) return err;
        const auto count = static_cast<int16_t>(path.segments.size());
        if (ErrorCode err = sPath->SetPathSegments(art, 0, count, path.segments.data())) return err;
        if (ErrorCode err = sPath->SetPathClosed(art, path.closed ? 1 : 0)) return err;
        if (ErrorCode err = sPathStyle->SetPathStyle(art, &style)) return err;
        if (ErrorCode err = sArt->SetArtUserAttr(art, kArtSelected, kArtSelected)) return err;
    }
    return kNoErr;
}

WorkPaths EdgesAsPaths(std::span<const Edge> edges) {
    WorkPaths paths(edges.size());
    for (std::size_t e = 0; e < edges.size(); ++e) {
        paths[e].segments = {CornerAt(edges[e].from), CornerAt(edges[e].to)};
        paths[e].slot = static_cast<uint32_t>(e);
    }
    return paths;
}

bool CancelRequested() { return sUser->Cancel() != 0; }

// A stop between stages: what was made so far goes into the document.
ErrorCode StopWith(ErrorCode reason, const WorkPaths& made, const Output& output) {
    if (ErrorCode err = WritePaths(made, output)) return err;
    return reason;
}

}  // namespace

void WriteDefaults(void* block) {
    auto* p = static_cast<ClusterParameters*>(block);
    p->maxDistance = kDefaultDistance;
    p->outputLayerIndex = 0;
    p->objectType = kPointObjects;
    p->minPoints = 2;
    p->vertexDensity = 1;
    p->interpolation = 2;
    p->smoothing = 2;
}

ErrorCode RunPointCluster(const ClusterParameters& parameters, RunSummary* summary) {
    RunSummary done;
    if (summary) *summary = done;
    char title[sizeof parameters.outputLayerTitle];
    std::memcpy(title, parameters.outputLayerTitle, sizeof title);
    title[sizeof title - 1] = '\0';

    // Rasterisation: read and check everything before the document changes.
    ObjectSet objects;
    objects.distance = parameters.maxDistance;
    objects.type = parameters.objectType;
    std::vector<ArtHandle> used;
    if (ErrorCode err = ReadObjects(objects, used)) return err;
    if (objects.records.empty()) return kNoClosedPaths;
    GridFrame frame;
    if (!FrameFor(objects, frame)) {
        // Nothing changes; the log says why, with the span the grid allows.
        MessageLogEntry entry(kLogTitle);
        entry.AddLine("Keine Paths erzeugt: Ausdehnung %.1f mm, bei diesem Abstand hoechstens %.1f mm",
                      std::max(frame.spanX, frame.spanY) / kPointsPerMillimetre,
                      kGridLimit / frame.h / kPointsPerMillimetre);
        AppendMessageLogEntry(entry);
        return kGridTooLarge;
    }
    Output output;
    if (ErrorCode err = FindOutput(title, output)) return err;

    for (ArtHandle art : used)
        if (ErrorCode err = sArt->SetArtUserAttr(art, kArtSelected, 0)) return err;
    if (ErrorCode err = sLayer->SetCurrentLayer(output.layer)) return err;
    done.objects = static_cast<int32_t>(objects.records.size());

    std::vector<Edge> edges;
    {
        ClusterGrid grid(frame);
        DrawObjects(objects, grid);
        CloseDiagonals(grid);
        FillGaps(grid);
        edges = TraceEdges(grid);
    }
    done.edges = static_cast<int32_t>(edges.size());
    if (summary) *summary = done;

    // Assembly: the edges are read one by one, each a chance to cancel.
    for (std::size_t e = 0; e < edges.size(); ++e)
        if (CancelRequested()) return StopWith(kCancelled, EdgesAsPaths(edges), output);
    Assembly assembly = AssembleOutlines(edges, objects.records, parameters.minPoints);
    WorkPaths paths = assembly.capacityReached ? EdgesAsPaths(edges) : std::move(assembly.outlines);
    done.capacityReached = assembly.capacityReached;
    edges.clear();
    edges.shrink_to_fit();
    if (summary) *summary = done;
    if (paths.empty()) return kSelectionInvalid;  // nothing left to generalise

    // Generalisation.
    for (std::size_t p = 0; p < paths.size(); ++p)
        if (CancelRequested()) return StopWith(kCancelled, paths, output);
    GeneraliseOutlines(paths, RemovalThreshold(parameters.maxDistance, parameters.vertexDensity), output.markerLayer);
    if (paths.empty()) return kSelectionInvalid;  // (generalisation keeps every ring of four or more)

    // Smoothing, with the progress of its reading pass.
    int64_t total = 0, read = 0;
    for (const WorkPath& path : paths) total += static_cast<int64_t>(path.segments.size());
    for (const WorkPath& path : paths) {
        read += static_cast<int64_t>(path.segments.size());
        sUser->UpdateProgress(static_cast<int32_t>(std::min<int64_t>(read, INT32_MAX)),
                              static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
        if (CancelRequested()) return StopWith(kCancelled, paths, output);
    }
    const double ki = ChoiceFactor(parameters.interpolation), ks = ChoiceFactor(parameters.smoothing);
    for (WorkPath& path : paths) SmoothOutline(path, ki, ks);
    if (ErrorCode err = WritePaths(paths, output)) return err;

    done.outlines = static_cast<int32_t>(paths.size());
    if (summary) *summary = done;
    MessageLogEntry entry(kLogTitle);
    entry.SetLineCount("1");
    entry.AddLine("Anzahl erzeugter Paths: %d", done.outlines);
    AppendMessageLogEntry(entry);
    return kNoErr;
}

ErrorCode InitClusterDialog(DialogRef dialog) {
    const auto p = shell::DialogBlockOrDefaults<ClusterParameters>(dialog, WriteDefaults);

    shell::SetUpLayerPopup(dialog, kLayerItem, kLayerMenu, shell::LayerChoice::kWithoutSelectedArt,
                           p.outputLayerIndex);
    if (ItemRef field = shell::DialogItem(dialog, kDistanceItem); field && sADMItem) {
        sADMItem->SetUnits(field, kUnitsMillimetres);
        sADMItem->SetMinFloatValue(field, kSmallestDistance);
        sADMItem->SetMaxFloatValue(field, kLargestDistance);
    }
    shell::SetUpEditValue(dialog, kDistanceItem, static_cast<float>(p.maxDistance));
    if (ItemRef field = shell::DialogItem(dialog, kMinPointsItem); field && sADMItem) {
        sADMItem->SetUnits(field, kUnitsNone);
        sADMItem->SetPrecision(field, 0);
        sADMItem->SetMinFloatValue(field, static_cast<float>(kFewestPoints));
        sADMItem->SetMaxFloatValue(field, static_cast<float>(kMostPoints));
        sADMItem->SetIntValue(field, p.minPoints);
    }
    // The menus' entries are numbered from 1; the block keeps positions.
    shell::SetUpPopup(dialog, kObjectTypeItem, kObjectTypeMenu, p.objectType + 1);
    shell::SetUpPopup(dialog, kDensityItem, kDensityMenu, p.vertexDensity + 1);
    shell::SetUpPopup(dialog, kInterpolationItem, kInterpolationMenu, p.interpolation + 1);
    shell::SetUpPopup(dialog, kSmoothingItem, kSmoothingMenu, p.smoothing + 1);
    shell::HookItem(dialog, kDialogOK, ReadClusterDialog);
    return kNoErr;
}

void ReadClusterDialog(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (!item || !sADMItem) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<ClusterParameters>(dialog);
    if (!block) return;
    if (ItemRef field = shell::DialogItem(dialog, kDistanceItem)) block->maxDistance = sADMItem->GetFloatValue(field);
    if (ItemRef field = shell::DialogItem(dialog, kMinPointsItem))
        block->minPoints = static_cast<int16_t>(sADMItem->GetIntValue(field));
    ItemRef layers = shell::DialogItem(dialog, kLayerItem);
    block->outputLayerIndex = static_cast<int16_t>(shell::ReadActiveEntryPosition(layers));
    shell::ReadActiveEntryText(layers, block->outputLayerTitle, sizeof block->outputLayerTitle);
    const auto position = [&](int32_t id) {
        return static_cast<int16_t>(shell::ReadActiveEntryPosition(shell::DialogItem(dialog, id)));
    };
    block->objectType = position(kObjectTypeItem);
    block->vertexDensity = position(kDensityItem);
    block->interpolation = position(kInterpolationItem);
    block->smoothing = position(kSmoothingItem);
}

namespace {

ErrorCode RunFilter(FilterMessage* message) {
    const auto* block = shell::ParameterBlockAs<ClusterParameters>(message);
    if (!block) return kBadParameter;
    return RunPointCluster(*block);
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Hadrum",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 111,
    .filterStringBound = 222,
    .filterName = "Hadrum Filter",
    .parameters = {.blockSize = sizeof(ClusterParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Hadrum Plug-in Dialog",
                   .init = InitClusterDialog},
    .hooks = {.runFilter = RunFilter},
};

}  // namespace
}  // namespace hadrum

SHELL_MODULE(hadrum::kModule);
